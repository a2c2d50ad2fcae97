// The main window's PDF import: frmPDF over the main window, handing the
// converted pages to the viewer.
#include <QAction>
#include <unordered_set>

#include "app/config_writer.h"
#include "app/instance_handoff.h"
#include "containers/backends/pdf_import.h"
#include "containers/page_order.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_pdf.h"
#include "mainwindow/main_window_opening.h"
#include "platform/file_dialog/open_dialogs.h"
#include "settings/resources_window.h"

namespace folivant {

bool MainWindowOpening::ShowPdfImport() {
  if (AutoShowChecked()) menuAutoShow_Click();
  PdfImportSettings settings;
  settings.pdf_path = *state_.OpenPdfPath;
  settings.start_page = state_.details->PdfStartPage;
  settings.program_folder = CurrentProgramLocation().folder;

  FrmPdfServices services;
  services.image_folder = [this] { return PdfImageFolder(*state_.folders); };
  services.show_pages = [this](const std::vector<std::string>& pages, const std::string& folder) {
    SaveRememberedPage();
    UpdateAutomaticRating();
    // The folder's picture list, and from it the raw page list: the pictures
    // the import listed, at most 9999 of them.
    frmResources& resources = Resources();
    FileListBox& pictures = resources.FileSourceFolderCommand();
    pictures.SetPath(folder);
    const std::unordered_set<std::string> listed(pages.begin(), pages.end());
    ListBox& raw = resources.ListInputAux();
    raw.Clear();
    for (int i = 0; i < pictures.ListCount() && raw.ListCount() < static_cast<int>(kMaxPdfPages); ++i) {
      const std::string page = folder + pictures.List(i);
      if (listed.count(page) != 0) raw.AddItem(page);
    }
    std::vector<std::string> sorting_aid;
    std::vector<std::string> ordered;
    OrderPageList(raw.Items(), sorting_aid, ordered);
    pages_.SetItems(ordered);
    // Launches with a path run as viewers of their own while a PDF is shown.
    WithdrawActiveWindowHandleIfOwn(engine_.Handle());
    *state_.DocumentKind = kDocumentPdf;
    // Starting to view deletes the pages of the PDF shown before, so the
    // new folder is named only afterwards.
    OpenViewingSession(state_.details->PdfStartPage, false);
    state_.folders->PdfPageFolder = folder;
    AddRecent(*state_.OpenPdfPath);
  };
  services.browse = [](QWidget* owner, const std::string& title, const std::string& start_folder) {
    platform::OpenFilesDialogRequest request;
    request.title = title;
    request.filters = {{"pdftohtml", "pdftohtml"}, {"All files", "*"}};
    request.start_folder = start_folder;
    const platform::OpenFilesDialogResult chosen = platform::ShowOpenFilesDialog(request, owner);
    return chosen.paths.empty() ? std::string() : chosen.paths.front();
  };
  const QAction* always_on_top = window_ ? window_->Item("mnuSiempreEncima") : nullptr;
  services.always_on_top = always_on_top != nullptr && always_on_top->isChecked();
  frmPDF dialog(*state_.store, std::move(settings), std::move(services), window_);
  dialog.exec();
  return dialog.Shown();
}

}  // namespace folivant
