// The main window's PDF import: frmPDF over the main window, handing the
// converted pages to the viewer.
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "containers/backends/pdf_import.h"
#include "containers/page_order.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_pdf.h"
#include "mainwindow/main_window_opening.h"

namespace folivant {

bool MainWindowOpening::ShowPdfImport() {
  if (AutoShowChecked()) menuAutoShow_Click();
  PdfImportSettings settings;
  settings.pdf_path = *state_.OpenPdfPath;
  settings.start_page = state_.details->PdfStartPage;
  settings.converter_on_path = QStandardPaths::findExecutable("pdftohtml").toStdString();

  FrmPdfServices services;
  services.image_folder = [this] { return PdfImageFolder(*state_.folders); };
  services.show_pages = [this](const std::vector<std::string>& pages, const std::string& folder) {
    SaveRememberedPage();
    UpdateAutomaticRating();
    std::vector<std::string> sorting_aid;
    std::vector<std::string> ordered;
    OrderPageList(pages, sorting_aid, ordered);
    pages_.SetItems(ordered);
    *state_.DocumentKind = kDocumentPdf;
    // Starting to view deletes the pages of the PDF shown before, so the
    // new folder is named only afterwards.
    OpenViewingSession(state_.details->PdfStartPage, false);
    state_.folders->PdfPageFolder = folder;
    AddRecent(*state_.OpenPdfPath);
  };
  services.browse = [](QWidget* owner, const std::string& title) {
    return QFileDialog::getOpenFileName(owner, QString::fromStdString(title), QString(),
                                        "pdftohtml (pdftohtml);;All files(*)")
        .toStdString();
  };
  frmPDF dialog(*state_.store, std::move(settings), std::move(services), window_);
  dialog.exec();
  return dialog.Shown();
}

}  // namespace folivant
