#pragma once
// Every open-file dialog of the program is shown through ShowOpenFileDialog.
// Tests install an answerer that sees the dialog (title, filter, start
// folder) and returns a scripted path, so dialogs never block a test run.
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace folivant::platform {

struct OpenFileDialogRequest {
  std::string title;
  // One filter: its description and its pattern ("*.pdf", "7z*").
  std::string filter_description;
  std::string filter_pattern;
  // The folder shown first; empty for the dialog's own choice.
  std::string start_folder;
};

// Shows a modal dialog (owned by `parent` when given) for choosing one
// existing file; returns its path, or "" when the dialog was cancelled.
std::string ShowOpenFileDialog(const OpenFileDialogRequest& request, QWidget* parent = nullptr);

using OpenFileDialogAnswerer = std::function<std::string(const OpenFileDialogRequest&)>;

// For tests: while alive, dialogs are not shown; each is recorded and
// answered from the script in order (the last answer repeats; "", that is
// cancel, when none given).
class ScopedOpenFileDialogAnswerer {
 public:
  explicit ScopedOpenFileDialogAnswerer(std::vector<std::string> answers = {});
  ~ScopedOpenFileDialogAnswerer();
  ScopedOpenFileDialogAnswerer(const ScopedOpenFileDialogAnswerer&) = delete;
  ScopedOpenFileDialogAnswerer& operator=(const ScopedOpenFileDialogAnswerer&) = delete;

  const std::vector<OpenFileDialogRequest>& shown() const { return shown_; }

 private:
  std::vector<std::string> answers_;
  std::vector<OpenFileDialogRequest> shown_;
  OpenFileDialogAnswerer previous_;
};

}  // namespace folivant::platform
