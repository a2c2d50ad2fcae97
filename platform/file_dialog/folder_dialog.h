#pragma once
// The folder picker (PickFolder): a modal dialog with the folder tree and,
// on request, a path line (txtBrowseInfo) and an include-subfolders check
// box (chkRecursive); the dialog itself is folder_picker.h. Tests install
// an answerer that sees each request and returns a scripted choice, so the
// dialog never blocks a test run.
//
// The path line follows the tree's selection, and a typed existing folder
// of more than two characters moves the selection there ("~" stands for the
// home folder; a relative path starts at the process's current folder).
// Return in the line selects a typed folder the selection is not yet, says
// a typed path that is no folder (the line keeping it), and otherwise acts
// as OK. The line keeps the bytes of the path it was given
// (a folder's name need not be UTF-8): an edit keeps the bytes of the parts
// the reader left alone and adds the reader's text as UTF-8. With the
// option, OK returns the path the line stands for whenever the reader's
// last act was typing, even a folder that does not exist: callers given the
// option test the result before they use it. Without the option the result
// is the tree's selection, an existing folder.
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace folivant::platform {

struct PickFolderRequest {
  std::string title;
  // The folder selected first, and the folders to try in order when it is
  // no folder; none of them one (or empty), the process's current
  // directory. The picker tries them itself, off the interface thread.
  std::string start_folder;
  std::vector<std::string> fallback_folders;
  // Adds the path line and the include-subfolders check box (chkRecursive)
  // with this caption and state.
  bool with_recursive_option = false;
  std::string recursive_caption;
  bool recursive = false;
  // A resizable dialog rather than a fixed one.
  bool new_style = false;
  // Told every state the check box takes, the first one included when the
  // box starts ticked, at once and whatever the dialog's end.
  std::function<void(bool)> recursive_changed;
};

struct PickFolderResult {
  // The chosen folder; empty when the dialog was cancelled.
  std::string folder;
  // The check box's state when the dialog closed, confirmed or not (the
  // request's state without the box).
  bool recursive = false;
};

PickFolderResult PickFolder(const PickFolderRequest& request, QWidget* parent = nullptr);

// The folder of the latest selection in the tree, or the text last typed
// into the path line. It outlives a call: the next dialog's path line
// starts with it.
const std::string& BrowseCurrentPath();

// For tests: while alive, the dialog is not shown; each request is recorded
// and answered from the script in order (the last answer repeats; a cancel
// keeping the box's state when none given). The request's recursive_changed
// hears the box open ticked and move to the answer's state, as it would in
// the dialog.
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
