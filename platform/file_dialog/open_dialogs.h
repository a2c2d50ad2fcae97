#pragma once
// Every open-file dialog of the program is shown through ShowOpenFileDialog
// (one file, one filter) or ShowOpenFilesDialog (the open commands' dialog:
// several filters, and any number of files when asked). Tests install an
// answerer that sees the dialog and returns a scripted result, so dialogs
// never block a test run.
#include <functional>
#include <string>
#include <utility>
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

// The open commands' dialog: several filters, a filter index that the
// reader may change, and, when asked, any number of files.
struct OpenFilesDialogRequest {
  std::string title;
  // Each filter: its description and its patterns ("*.cbz;*.cbr").
  std::vector<std::pair<std::string, std::string>> filters;
  // The filter selected first, from 1; 0 or out of range selects the first.
  int filter_index = 1;
  // The folder shown first, and the folders to try in order when it is no
  // folder; the current directory when none is one. The dialog tries them
  // itself, off the interface thread (a remembered folder may be on a mount
  // that does not answer).
  std::string start_folder;
  std::vector<std::string> fallback_folders;
  bool multiple = false;
};

struct OpenFilesDialogResult {
  // The chosen files in the order the dialog gives them; empty when the
  // dialog was cancelled.
  std::vector<std::string> paths;
  // The folder the dialog was showing when it closed (no trailing "/").
  std::string folder;
  // The filter selected when the dialog closed, from 1.
  int filter_index = 0;
};

OpenFilesDialogResult ShowOpenFilesDialog(const OpenFilesDialogRequest& request, QWidget* parent = nullptr);

// For tests: while alive, the dialogs are not shown; each is recorded and
// answered from the script in order (the last answer repeats; a cancel
// when none given).
class ScopedOpenFilesDialogAnswerer {
 public:
  explicit ScopedOpenFilesDialogAnswerer(std::vector<OpenFilesDialogResult> answers = {});
  ~ScopedOpenFilesDialogAnswerer();
  ScopedOpenFilesDialogAnswerer(const ScopedOpenFilesDialogAnswerer&) = delete;
  ScopedOpenFilesDialogAnswerer& operator=(const ScopedOpenFilesDialogAnswerer&) = delete;

  const std::vector<OpenFilesDialogRequest>& shown() const { return shown_; }

  // Runs while each dialog is up, before it answers (what the reader does
  // meanwhile: a drop on the window, say).
  std::function<void()> while_shown;

 private:
  std::vector<OpenFilesDialogResult> answers_;
  std::vector<OpenFilesDialogRequest> shown_;
  std::function<OpenFilesDialogResult(const OpenFilesDialogRequest&)> previous_;
};

}  // namespace folivant::platform
