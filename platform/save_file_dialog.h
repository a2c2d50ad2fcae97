#pragma once
// Every save-file dialog of the program is shown through ShowSaveFileDialog.
// Tests install an answerer that sees the dialog (title, filter, start
// folder) and returns a scripted path, so dialogs never block a test run.
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace folivant::platform {

struct SaveFileDialogRequest {
  std::string title;
  // One filter: its description and its pattern ("*.flr").
  std::string filter_description;
  std::string filter_pattern;
  // The folder shown first; empty for the dialog's own choice.
  std::string start_folder;
  // Ask before a chosen existing file is replaced.
  bool confirm_overwrite = true;
};

// Shows a modal dialog (owned by `parent` when given) for naming a file to
// write, in an existing folder; returns the path as chosen (no extension is
// added), or "" when the dialog was cancelled.
std::string ShowSaveFileDialog(const SaveFileDialogRequest& request, QWidget* parent = nullptr);

using SaveFileDialogAnswerer = std::function<std::string(const SaveFileDialogRequest&)>;

// For tests: while alive, dialogs are not shown; each is recorded and
// answered from the script in order (the last answer repeats; "", that is
// cancel, when none given).
class ScopedSaveFileDialogAnswerer {
 public:
  explicit ScopedSaveFileDialogAnswerer(std::vector<std::string> answers = {});
  ~ScopedSaveFileDialogAnswerer();
  ScopedSaveFileDialogAnswerer(const ScopedSaveFileDialogAnswerer&) = delete;
  ScopedSaveFileDialogAnswerer& operator=(const ScopedSaveFileDialogAnswerer&) = delete;

  const std::vector<SaveFileDialogRequest>& shown() const { return shown_; }

 private:
  std::vector<std::string> answers_;
  std::vector<SaveFileDialogRequest> shown_;
  SaveFileDialogAnswerer previous_;
};

}  // namespace folivant::platform
