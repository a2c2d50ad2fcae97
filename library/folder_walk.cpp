#include "library/folder_walk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "containers/container_kind.h"
#include "platform/answering/mount_queue.h"
#include "platform/folder_entries.h"
#include "platform/fs_fault.h"
#include "platform/path_parts.h"
#include "platform/unique_fd.h"

namespace folivant {

using platform::CheckFsFault;
using platform::FsOp;

FolderWalk::FolderWalk(SearchPatterns patterns, std::unordered_set<std::string> closed_folders,
                       SearchListener& listener, const std::atomic<bool>& stop)
    : patterns_(std::move(patterns)), closed_(std::move(closed_folders)), listener_(listener), stop_(stop) {}

void FolderWalk::Begin(const std::string& folder) {
  pending_ = {folder};
  current_.active = false;
  first_ = true;
  held_at_.clear();
  root_error_ = 0;
  root_tried_ = false;
}

void FolderWalk::Walk(const std::string& folder) {
  Begin(folder);
  Go();
}

bool FolderWalk::Go() {
  held_at_.clear();
  while (!stop_.load(std::memory_order_relaxed)) {
    if (!current_.active) {
      if (pending_.empty()) return true;
      current_ = Current{};
      current_.active = true;
      current_.folder = std::move(pending_.back());
      pending_.pop_back();
      current_.follow_link = first_;
      first_ = false;
    }
    if (!WalkOne()) return false;
    current_.active = false;
  }
  return true;
}

bool FolderWalk::Held(const std::string& path) {
  if (!platform::AskingWouldWait(path)) return false;
  held_at_ = path;
  return true;
}

bool FolderWalk::List() {
  Current& c = current_;
  const std::string own = c.prefix.size() > 1 ? c.prefix.substr(0, c.prefix.size() - 1) : c.prefix;
  // Why the folder could not be read, kept for the root (RootError).
  const auto unread = [&c, this](int error) {
    if (c.follow_link && !stop_.load(std::memory_order_relaxed)) root_error_ = error != 0 ? error : EIO;
    return false;
  };
  if (const int fault = CheckFsFault(FsOp::Open, own)) return unread(fault);
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (c.follow_link ? 0 : O_NOFOLLOW);
  const platform::UniqueFd fd(::open(c.prefix.c_str(), flags));
  // The open may have waited long on a mount that did not answer.
  if (!fd.ok()) return unread(errno);
  if (stop_.load(std::memory_order_relaxed)) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return unread(errno);
  if (!visited_.insert({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}).second) {
    return false;
  }
  if (const int fault = CheckFsFault(FsOp::Read, own)) return unread(fault);
  return platform::ReadFolderEntries(fd.get(), c.entries) || unread(errno);
}

bool FolderWalk::WalkOne() {
  Current& c = current_;
  if (!c.listed) {
    listener_.EnterFolder(c.folder);
    if (stop_.load(std::memory_order_relaxed)) return true;
    c.prefix = platform::AddTrailingBackslash(c.folder);
    const std::string own = c.prefix.size() > 1 ? c.prefix.substr(0, c.prefix.size() - 1) : c.prefix;
    if (Held(own)) return false;
    // Run in a mount's turn, the walk tells the queue where it is, so that
    // what it waits on holds back only the questions that would wait there
    // too.
    platform::AskingNow(own);
    c.listed = true;
    root_tried_ = root_tried_ || c.follow_link;
    if (!List()) return true;
  }

  for (; c.pattern < patterns_.size(); ++c.pattern, c.entry = 0) {
    for (; c.entry < c.entries.size(); ++c.entry) {
      if (stop_.load(std::memory_order_relaxed)) return true;
      const platform::FolderEntry& e = c.entries[c.entry];
      if (e.is_folder || !MatchesSearchPattern(e.name, patterns_[c.pattern])) continue;
      const std::string path = c.prefix + e.name;
      if (Held(path)) return false;
      platform::AskingNow(path);
      if (!HasArchiveSignature(path)) continue;
      // The file may have gone or become unreadable since its first bytes
      // were read: then it is no hit.
      const std::optional<double> key = GetFileFingerprint(path);
      if (key) listener_.Hit({path, *key, {}});
    }
  }
  // Pushed in reverse, so that they are taken in directory order.
  for (auto it = c.entries.rbegin(); it != c.entries.rend(); ++it) {
    if (!it->is_folder) continue;
    std::string child = c.prefix + it->name;
    if (!closed_.contains(child)) pending_.push_back(std::move(child));
  }
  return true;
}

}  // namespace folivant
