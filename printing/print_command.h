#pragma once
// The print command as the main window runs it: the print dialog, then,
// when the dialog stored a job, the modal progress window that runs it.
// A printer failure is reported once, with the printer's description. The
// main window's own steps around a modal dialog (pointer, dropping, the
// hand-off handle, the focus afterwards) stay with the caller.
#include <QWidget>

#include "app/document_state.h"
#include "printing/frm_print.h"

namespace folivant {

// frmMain.menuImprimir_Click's dialog and job. `usage` receives the printed
// pages (RunImagesPrinted); null counts nothing.
void ShowPrintDialog(QWidget& owner, PrintDialogParts& parts, RunUsage* usage);

// Shows the one message of a failed print.
void ReportPrintFailure(QWidget* owner, const PrintOutcome& outcome);

}  // namespace folivant
