#pragma once
// The folder-browse dialog (PickFolder). Tests install an answerer that sees
// each request and returns a scripted choice, so the dialog never blocks a
// test run.
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace folivant::platform {

struct PickFolderRequest {
  std::string title;
  // The folder selected first; empty for the dialog's own choice.
  std::string start_folder;
  // Shows the include-subfolders check box (chkRecursive) with this caption
  // and state.
  bool with_recursive_option = false;
  std::string recursive_caption;
  bool recursive = false;
};

struct PickFolderResult {
  // The chosen folder; empty when the dialog was cancelled.
  std::string folder;
  // The check box's state when the dialog closed, confirmed or not (the
  // request's state without the box).
  bool recursive = false;
};

PickFolderResult PickFolder(const PickFolderRequest& request, QWidget* parent = nullptr);

// For tests: while alive, the dialog is not shown; each request is recorded
// and answered from the script in order (the last answer repeats; a cancel
// keeping the box's state when none given).
class ScopedPickFolderAnswerer {
 public:
  explicit ScopedPickFolderAnswerer(std::vector<PickFolderResult> answers = {});
  ~ScopedPickFolderAnswerer();
  ScopedPickFolderAnswerer(const ScopedPickFolderAnswerer&) = delete;
  ScopedPickFolderAnswerer& operator=(const ScopedPickFolderAnswerer&) = delete;

  const std::vector<PickFolderRequest>& shown() const { return shown_; }

 private:
  std::vector<PickFolderResult> answers_;
  std::vector<PickFolderRequest> shown_;
  std::function<PickFolderResult(const PickFolderRequest&)> previous_;
};

}  // namespace folivant::platform
