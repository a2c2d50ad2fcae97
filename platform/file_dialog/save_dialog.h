#pragma once
// Every save-file dialog of the program is shown through ShowSaveFileDialog.
// Tests install an answerer that sees the dialog (title, filters, start
// folder, proposed name) and returns a scripted result, so dialogs never
// block a test run.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace folivant::platform {

struct SaveFileDialogRequest {
  std::string title;
  // Each filter: its description and its pattern ("*.cbz").
  std::vector<std::pair<std::string, std::string>> filters;
  // The filter selected first, from 1; 0 or out of range selects the first.
  int filter_index = 1;
  // The name the file-name field starts with (may be a whole path).
  std::string proposed_name;
  // The folder shown first, and the folders to try in order when it is no
  // folder; none of them one (or empty), the dialog's own choice. The
  // dialog tries them itself, off the interface thread.
  std::string start_folder;
  std::vector<std::string> fallback_folders;
};

struct SaveFileDialogResult {
  // The chosen path as typed (no extension is added); empty when cancelled.
  std::string path;
  // The filter selected when the dialog closed, from 1.
  int filter_index = 0;
};

// Shows a modal dialog (owned by `parent` when given) for naming a file to
// write. The dialog asks nothing about a file that exists already: the
// caller decides that.
SaveFileDialogResult ShowSaveFileDialog(const SaveFileDialogRequest& request, QWidget* parent = nullptr);

using SaveFileDialogAnswerer = std::function<SaveFileDialogResult(const SaveFileDialogRequest&)>;

// For tests: while alive, dialogs are not shown; each is recorded and
// answered from the script in order (the last answer repeats; a cancel
// with the request's filter when none given).
class ScopedSaveFileDialogAnswerer {
 public:
  explicit ScopedSaveFileDialogAnswerer(std::vector<SaveFileDialogResult> answers = {});
  ~ScopedSaveFileDialogAnswerer();
  ScopedSaveFileDialogAnswerer(const ScopedSaveFileDialogAnswerer&) = delete;
  ScopedSaveFileDialogAnswerer& operator=(const ScopedSaveFileDialogAnswerer&) = delete;

  const std::vector<SaveFileDialogRequest>& shown() const { return shown_; }

 private:
  std::vector<SaveFileDialogResult> answers_;
  std::vector<SaveFileDialogRequest> shown_;
  SaveFileDialogAnswerer previous_;
};

}  // namespace folivant::platform
