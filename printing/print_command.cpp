#include "printing/print_command.h"

#include "app/product.h"
#include "platform/message_box.h"
#include "printing/frm_progress_print.h"
#include "printing/qt_printer.h"

namespace folivant {

void ReportPrintFailure(QWidget* owner, const PrintOutcome& outcome) {
  if (!outcome.failed) return;
  platform::ShowMessageBox(kProductTitle, outcome.error, platform::MsgIcon::Critical, platform::MsgButtons::Ok,
                           owner);
}

void ShowPrintDialog(QWidget& owner, PrintDialogParts& parts, RunUsage* usage) {
  PrintJobState local_job;
  if (parts.job == nullptr) parts.job = &local_job;
  parts.job->PrintRequestPending = false;
  if (!parts.printed_current_page)
    parts.printed_current_page = [&owner](const PrintOutcome& outcome) { ReportPrintFailure(&owner, outcome); };
  {
    frmPrint dialog(parts, &owner);
    dialog.exec();
  }
  if (!parts.job->PrintRequestPending || parts.printers == nullptr) return;
  // The pairing the dialog chose for this job.
  if (parts.settings) parts.engine.parity = parts.settings->PrintPairParity;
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
