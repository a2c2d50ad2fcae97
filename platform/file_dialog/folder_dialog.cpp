/*
 * Runs the folder picker modally and packs its outcome into a result, unless an installed answerer
 * takes the request instead. Two function-local statics carry state between calls: the answerer,
 * empty by default, and the path handed to each new picker.
 */
#include "platform/file_dialog/folder_dialog.h"

#include <algorithm>
#include <utility>

#include "platform/file_dialog/folder_picker.h"

namespace folivant::platform {
namespace {

using Answerer = std::function<PickFolderResult(const PickFolderRequest&)>;

Answerer& AnswererSlot() {
  static Answerer answerer;
  return answerer;
}

// One picker is open at a time; the path is kept between calls.
std::string& CurrentPathSlot() {
  static std::string path;
  return path;
}

PickFolderResult ShowReal(const PickFolderRequest& request, QWidget* parent) {
  FolderPicker dialog(request, CurrentPathSlot(), parent);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  PickFolderResult result;
  result.recursive = dialog.Recursive(request.recursive);
  if (accepted) result.folder = dialog.Chosen();
  return result;
}

}  // namespace

PickFolderResult PickFolder(const PickFolderRequest& request, QWidget* parent) {
  return AnswererSlot() ? AnswererSlot()(request) : ShowReal(request, parent);
}

const std::string& BrowseCurrentPath() { return CurrentPathSlot(); }

// The answerer found in the slot is kept in previous_ and the new one captures this, so nested
// scopes must end in the reverse order of their start.
ScopedPickFolderAnswerer::ScopedPickFolderAnswerer(std::vector<PickFolderResult> answers)
    : answers_(std::move(answers)), previous_(std::move(AnswererSlot())) {
  AnswererSlot() = [this](const PickFolderRequest& request) {
    // Taken before the request is recorded, so the first request gets answer 0; with two answers,
    // a third request has i = 2, cut to 1.
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    const PickFolderResult answer =
        answers_.empty() ? PickFolderResult{{}, request.recursive} : answers_[std::min(i, answers_.size() - 1)];
    // The box as the reader would have moved it.
    if (request.with_recursive_option && request.recursive_changed) {
      // A box that starts ticked and is answered unticked reports true, then false.
      if (request.recursive) request.recursive_changed(true);
      if (answer.recursive != request.recursive) request.recursive_changed(answer.recursive);
    }
    return answer;
  };
}

ScopedPickFolderAnswerer::~ScopedPickFolderAnswerer() { AnswererSlot() = std::move(previous_); }

}  // namespace folivant::platform
