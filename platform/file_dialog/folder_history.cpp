/*
 * Keeps a stack of paths on either side of the current one; a step pushes the current path onto
 * one stack and pops its successor from the other.
 */
#include "platform/file_dialog/folder_history.h"

#include <algorithm>
#include <utility>

namespace folivant::platform {

void FolderHistory::Visit(const std::string& path) {
  if (path == current_) return;
  // The first visit leaves no folder behind, so it adds no step back.
  if (!current_.empty()) back_.push_back(current_);
  forward_.clear();
  Show(path);
}

const std::string& FolderHistory::Back() {
  if (back_.empty()) return current_;
  forward_.push_back(current_);
  std::string to = std::move(back_.back());
  back_.pop_back();
  Show(std::move(to));
  return current_;
}

const std::string& FolderHistory::Forward() {
  if (forward_.empty()) return current_;
  back_.push_back(current_);
  std::string to = std::move(forward_.back());
  forward_.pop_back();
  Show(std::move(to));
  return current_;
}

void FolderHistory::Show(std::string path) {
  current_ = std::move(path);
  // The old entry goes first: with A, B, C listed, showing C gives C, A, B.
  const auto seen = std::find(recent_.begin(), recent_.end(), current_);
  if (seen != recent_.end()) recent_.erase(seen);
  recent_.insert(recent_.begin(), current_);
}

}  // namespace folivant::platform
