#pragma once
// The main window's commands that hand the open document's pages on:
// extracting them into a folder (through the extract dialog, or straight
// into the quick-extract folder), printing them, and copying the page on
// view to the clipboard. The work proper is the extraction and print code's
// (authoring/page_extraction_commands.h, printing/print_command.h); here the
// window's state is gathered for it.
//
// The dialogs with their progress windows are steps of the command table
// (ExtractDialog, QuickExtractJob, PrintDialog), each run inside the
// window's modal-dialog protocol under the strict rule, a running slide
// show paused meanwhile.
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

namespace folivant {

class MainWindowOpening;
class ModalDialogProtocol;
class PrinterChoice;
class frmMain;

class PageOutputCommands {
 public:
  PageOutputCommands(frmMain& window, MainWindowOpening& opening, ModalDialogProtocol& dialogs);
  PageOutputCommands(const PageOutputCommands&) = delete;
  PageOutputCommands& operator=(const PageOutputCommands&) = delete;

  // menuExtraerACarpeta: the extract dialog, then the progress window of
  // the job it stored.
  void menuExtraerACarpeta_Click();
  // The quick extract (the ExtractDirect command): the page or pair on view
  // into the folder of configuration line 65, created when missing.
  void ExtractDirect();
  // The steps run inside the protocol: the extract dialog (direct false) or
  // the quick extract's job (direct true), then the progress window when a
  // job waits.
  void RunExtraction(bool direct);

  // menuImprimir: the print dialog, then the progress window of the job it
  // stored. The pointer over the page is the arrow afterwards, whatever it
  // was before.
  void menuImprimir_Click();
  // The PrintDialog step.
  void RunPrintDialog();

  // mnuCopiarPortapapeles: the clipboard is emptied, then holds one
  // picture: ClipboardPicture().
  void CopyToClipboard();
  // With double page on, the page area as drawn on the screen (both pages
  // at the display scale, on the back colour); otherwise the first shown
  // page as decoded, unscaled. Null when no page is shown.
  QImage ClipboardPicture() const;

  // Set by the thumbnail window around its own extract commands: the quick
  // extract then takes the thumbnail's page, also while a pair is shown.
  bool ExtractFromPreviews = false;
  int PreviewSelectedPage = 0;

  // The printers the print dialog offers; empty: the desktop's.
  std::function<std::unique_ptr<PrinterChoice>()> printers;

 private:
  QPointer<frmMain> window_;
  MainWindowOpening& opening_;
  ModalDialogProtocol& dialogs_;
};

}  // namespace folivant
