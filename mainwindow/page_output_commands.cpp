#include "mainwindow/page_output_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "app/config_writer.h"
#include "app/document_state.h"
#include "authoring/page_extraction_commands.h"
#include "imaging/viewing_state.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "mainwindow/modal_dialog_protocol.h"
#include "printing/print_command.h"
#include "printing/print_job.h"
#include "printing/print_settings.h"
#include "settings/resources_window.h"
#include "viewer/page_view.h"

namespace folivant {

PageOutputCommands::PageOutputCommands(frmMain& window, MainWindowOpening& opening, ModalDialogProtocol& dialogs)
    : window_(&window), opening_(opening), dialogs_(dialogs) {}

// ---- Extraction ------------------------------------------------------------------

void PageOutputCommands::menuExtraerACarpeta_Click() {
  dialogs_.RunFull("ExtractDialog", RepublishRule::Strict, /*pause_show=*/true);
}

void PageOutputCommands::ExtractDirect() {
  dialogs_.RunFull("QuickExtractJob", RepublishRule::Strict, /*pause_show=*/true);
}

void PageOutputCommands::RunExtraction(bool direct) {
  if (!window_) return;
  frmMain* window = window_;
  const MainWindowContext& context = window->Context();

  ExtractCommandParts parts;
  ExtractViewState& view = parts.dialog.view;
  view.pages = &opening_.Pages();
  view.document_kind = DocumentKind;
  view.open_pdf_path = OpenPdfPath;
  view.current_page = CurrentPage;
  view.second_page = SecondPage;
  view.double_page_ticked = window->ItemChecked("menuDoublePage");
  view.from_previews = ExtractFromPreviews;
  view.preview_selected_page = PreviewSelectedPage;
  view.always_on_top = window->ItemChecked("mnuSiempreEncima");
  parts.dialog.store = context.store;
  parts.dialog.settings_file = context.settings_file;
  // The folder history reaches the file at once, so another running viewer
  // sees it.
  parts.dialog.write_config_now = [window = QPointer<frmMain>(window)] {
    if (!window) return;
    const MainWindowContext& c = window->Context();
    ConfigWriter* writer = c.writer ? c.writer : (c.resources ? c.resources->GetConfigWriter() : nullptr);
    if (writer) writer->tmrReWriteCfg_Timer();
  };
  parts.dialog.job = &GetExtractionJobState();
  parts.dialog.set_quick_extract_caption = [window = QPointer<frmMain>(window)](const std::string&) {
    if (window) window->CaptionDirectExtractItem();
  };

  parts.engine = ProgramExtractionEnvironment(opening_.PageLoading(), window->b_show_last_folder,
                                              [window = QPointer<frmMain>(window)](const std::string& path) {
                                                if (window) window->AñadirReciente(path);
                                              });
  // The window's own configuration and counters, which the dialog reads
  // and writes too.
  if (context.store) parts.engine.store = context.store;
  if (context.usage) parts.engine.usage = context.usage;

  ExtractPages(window, direct, parts);
}

// ---- Printing --------------------------------------------------------------------

void PageOutputCommands::menuImprimir_Click() {
  if (!dialogs_.RunFull("PrintDialog", RepublishRule::Strict, /*pause_show=*/true)) return;
  // Printing does not put back the pointer the page had before.
  opening_.SetPagePointer(MousePointer::Arrow);
}

void PageOutputCommands::RunPrintDialog() {
  if (!window_) return;
  frmMain& window = *window_;
  MainWindowPageView& view = opening_.ViewerSide().PageDisplay();
  const std::unique_ptr<PrinterChoice> choice = printers ? printers() : SystemPrinters();

  PrintDialogParts parts;
  parts.pages = &opening_.Pages();
  parts.current_page = CurrentPage;
  parts.shown_first = view.FirstPicture();
  parts.shown_second = view.SecondPicture();
  parts.second_shown = SecondPage != -1 && !parts.shown_second.isNull();
  parts.always_on_top = window.ItemChecked("mnuSiempreEncima");
  parts.improvement_on = window.ItemChecked("mnuNormColor");
  if (window.Context().store) parts.first_page_alone = window.Context().store->ConfigLines[CfgFirstPageAlone];
  parts.engine =
      ProgramPrintEnvironment(opening_.PageLoading(), view.PairArrangement(), window.ItemChecked("menuDoublePage"));
  parts.load_thumbnail = ProgramPreviewLoading(opening_.PageLoading());
  parts.printers = choice.get();
  parts.settings = &GetRememberedPrintSettings();
  parts.job = &GetPrintJobState();
  ShowPrintDialog(window, parts, window.Context().usage);
  // Choices kept by the dialog are partly reset when the next document
  // opens.
  if (parts.settings->PrintSettingsSaved) GetViewerGlobals().PrintSettingsSaved = true;
}

// ---- The clipboard ---------------------------------------------------------------

QImage PageOutputCommands::ClipboardPicture() const {
  if (!window_) return {};
  MainWindowPageView& view = opening_.ViewerSide().PageDisplay();
  if (!window_->ItemChecked("menuDoublePage")) return view.FirstPicture();
  PageView* page = window_->ImageVisible;
  if (page == nullptr || page->width() <= 0 || page->height() <= 0 || view.FirstPicture().isNull()) return {};
  QImage composed(page->size(), QImage::Format_RGB32);
  QPainter painter(&composed);
  page->PaintArea(painter, composed.rect());
  painter.end();
  return composed;
}

void PageOutputCommands::CopyToClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  const QImage picture = ClipboardPicture();
  if (!picture.isNull()) clipboard->setImage(picture);
}

}  // namespace folivant
