#pragma once
// The PDF import window's behaviour without widgets: the runs, their retry
// in the other mode or with another converter, cancel, and the hand-over of
// the pages. The window forwards its clicks here and implements
// PdfImportWindow; the flags set by clicks are read by the running wait, so
// a click never acts on the converter directly.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "containers/backends/pdf_import.h"

namespace folivant {

// The window's controls that the flow enables and disables, as flags.
enum PdfControls : unsigned {
  kPdfConverterButtons = 1,  // both converter buttons
  kPdfModeBox = 2,           // the mode check box
  kPdfCancel = 4,            // Cancel / Close
  kPdfAllControls = 7,
};

class PdfImportWindow : public PdfImportReport {
 public:
  // Empties the report.
  virtual void ClearOutput() = 0;
  // Enables or disables the `controls` (PdfControls flags).
  virtual void SetControlsEnabled(unsigned controls, bool enabled) = 0;
  virtual void SetCancelCaption(const std::string& caption) = 0;
  // Gives the window and its controls the arrow pointer again.
  virtual void ResetPointers() = 0;
  // Shows the converter paths (lines 43 and 220).
  virtual void ShowConverterPaths(const std::string& standard, const std::string& complex_converter) = 0;
  // Tells the reader that no converter was found.
  virtual void ShowConverterMissing() = 0;
  // Asks for a converter file: 0 standard, 1 complex, 2 either; the file
  // dialog starts in `start_folder` (empty: where it likes). Empty when none
  // was chosen or what was chosen is no regular file (asked by the window,
  // which can ask without holding its events).
  virtual std::string BrowseForConverter(int kind, const std::string& start_folder) = 0;
  // Which of `paths` name a regular file (after symbolic links), in their
  // order; an empty path names none. Nothing when the answer did not come:
  // the run was stopped or the window closed first. The window may ask
  // without holding its events, so a converter remembered on a mount that
  // does not answer holds neither the window nor its Cancel.
  virtual std::optional<std::vector<bool>> RegularFiles(const std::vector<std::string>& paths) = 0;
  // The program `name` found on PATH, "" when it is on none of its folders
  // that answered; asked as RegularFiles asks. Nothing when the answer did
  // not come (stopped, closed, Escape).
  virtual std::optional<std::string> FindOnPath(const std::string& name) = 0;
  // Lets events run for about `ms` milliseconds.
  virtual void Pause(int ms) = 0;
  virtual void CloseWindow() = 0;
  // Runs `work` from the event loop shortly after the current handler.
  virtual void RunLater(std::function<void()> work) = 0;
  // The pages are ready: the document being left is let go and the PDF
  // shown from them (they are in page order).
  virtual void ShowPages(const std::vector<std::string>& pages, const std::string& image_folder) = 0;
  // The image folder of this import (see PdfImageFolder).
  virtual std::string ImageFolder() = 0;
};

struct PdfImportSettings {
  std::string pdf_path;
  int start_page = 1;
  // The folder of the program file (without a trailing "/").
  std::string program_folder;
};

class PdfImportFlow {
 public:
  // Reads and writes the converter lines (43, 220) and the mode (219) of `config`.
  PdfImportFlow(PdfImportWindow& window, ConfigStore& config, PdfImportSettings settings);

  // The first activation: runs the import, again while a retry is asked.
  void Activate();
  // The mode check box was clicked into `ticked`.
  void CheckBoxCommonDialog_Click(bool ticked);
  // A converter button: 0 standard, 1 complex.
  void Command1_Click(int index);
  void cmdCancelar_Click();
  // Lets the reader choose a converter of `kind` (0, 1 or 2) in the file
  // dialog, and keeps a chosen file in its line; the file kept, or empty.
  std::string BrowseForPdftohtml(int kind);
  // Where that file dialog starts: the program folder when line 78 asks for
  // it, else the folder of the converter of that kind (for kind 2 the
  // complex one when set, else the standard one).
  std::string BrowseStartFolder(int kind) const;

  bool Converting() const { return converting_; }
  // Cancel, or a retry in the other mode or with another converter, was
  // asked: the running conversion ends.
  bool StopRequested() const { return close_requested_ || retry_requested_; }
  // The PDF is now the document on view.
  bool Shown() const { return shown_; }

 private:
  void RunPdfImport();
  void ConvertPdfWithPdftohtml();
  void Cancelling();

  PdfImportWindow& window_;
  ConfigStore& config_;
  PdfImportSettings settings_;
  bool activated_ = false;
  bool converting_ = false;
  bool close_requested_ = false;
  bool retry_requested_ = false;
  bool converter_change_requested_ = false;
  int chosen_converter_ = 0;
  bool shown_ = false;
  bool running_ = false;
  // The converter found on PATH ("" none), once searched for.
  std::optional<std::string> converter_on_path_;
};

}  // namespace folivant
