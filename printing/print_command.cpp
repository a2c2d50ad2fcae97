/*
 * Joins the print dialog and the print engine to the running program. The engine gets callbacks
 * that load pages through the viewer's own loading, so the environment behind them must stay alive
 * while printing runs. ShowPrintDialog goes in two stages: the dialog leaves its request in the
 * shared job state, and once it has closed the job runs from the progress window's callback. The
 * outcome comes back by reference and is reported after that window has closed.
 */
#include "printing/print_command.h"

#include "app/code_page.h"
#include "app/product.h"
#include "containers/opening_state.h"
#include "containers/zip_backend.h"
#include "platform/path_parts.h"
#include "platform/twips.h"
#include "platform/message_box.h"
#include "printing/frm_progress_print.h"
#include "printing/qt_printer.h"

namespace folivant {
using platform::GetFileNamePart;


PrintEnvironment ProgramPrintEnvironment(PageLoadEnvironment& viewer_loading, const BlitArrangement& arrangement,
                                         bool double_page_view) {
  PrintEnvironment env;
  env.load_page = [&viewer_loading](QImage& picture, const std::string& item, const std::string& tag) {
    return LoadPageImage(picture, item, tag, false, 0, true, false, viewer_loading);
  };
  // Kind and format are copied now, so the names keep the form that suits the document open at
  // this call.
  const int kind = DocumentKind;
  const ContainerFormat format = GetOpenedDocumentDetails().ContainerFormat;
  env.shown_name = [kind, format](const std::string& item) {
    const std::string name = GetFileNamePart(item);
    if (kind != kDocumentContainer) return name;
    // Names stored in code page 850 are shown in their readable form.
    if (format == ContainerFormat::Rar) return Oem850ToAnsi(name);
    if (format == ContainerFormat::Zip) return ZipPageDisplayName(name);
    return name;
  };
  env.double_page_view = double_page_view;
  env.arrangement = arrangement;
  env.twips_per_pixel = platform::ScreenTwipsPerPixel(nullptr, true);
  return env;
}

std::function<bool(QImage&, const std::string&, const std::string&, int)> ProgramPreviewLoading(
    PageLoadEnvironment& viewer_loading) {
  return [&viewer_loading](QImage& picture, const std::string& item, const std::string& tag, int edge) {
    return LoadPageImage(picture, item, tag, false, edge, true, false, viewer_loading);
  };
}

void ReportPrintFailure(QWidget* owner, const PrintOutcome& outcome) {
  if (!outcome.failed) return;
  platform::ShowMessageBox(kProductTitle, outcome.error, platform::MsgIcon::Critical, platform::MsgButtons::Ok,
                           owner);
}

void ShowPrintDialog(QWidget& owner, PrintDialogParts& parts, RunUsage* usage) {
  PrintJobState local_job;
  if (parts.job == nullptr) parts.job = &local_job;
  // Clears a request left by an earlier run, which would otherwise start a job even when this
  // dialog asks for none.
  parts.job->PrintRequestPending = false;
  if (!parts.printed_current_page)
    parts.printed_current_page = [&owner](const PrintOutcome& outcome) { ReportPrintFailure(&owner, outcome); };
  {
    // The inner block destroys the dialog before the progress window is created.
    frmPrint dialog(parts, &owner);
    dialog.exec();
  }
  if (!parts.job->PrintRequestPending || parts.printers == nullptr) return;
  // The pairing the dialog chose for this job.
  if (parts.settings) parts.engine.parity = parts.settings->PrintPairParity;
  // Declared ahead of the window because its callback writes here by reference.
  PrintOutcome outcome;
  frmProgressPrint progress(
      [&](frmProgressPrint& window) {
        QtPrinter printer(parts.printers->Current());
        outcome = RunPrintJob(*parts.job, printer, window, parts.engine, usage);
      },
      parts.always_on_top, &owner);
  progress.exec();
  ReportPrintFailure(&owner, outcome);
}

}  // namespace folivant
