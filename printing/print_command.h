#pragma once
// The print command as the main window runs it: the print dialog, then,
// when the dialog stored a job, the modal progress window that runs it.
// A printer failure is reported once, with the printer's description. The
// main window's own steps around a modal dialog (pointer, dropping, the
// hand-off handle, the focus afterwards) stay with the caller.
#include <QWidget>

#include "app/document_state.h"
#include "imaging/page_loading.h"
#include "printing/frm_print.h"

namespace folivant {

// The engine's view of the running program: pages loaded through the
// viewer's page loading (full size, image improvements applied, EXIF turn
// as configured; a page over the decode limit loads as the placeholder),
// shown names as the progress window writes them, the pair joined as the
// double-page view shows it. `viewer_loading` must outlive the print.
PrintEnvironment ProgramPrintEnvironment(PageLoadEnvironment& viewer_loading, const BlitArrangement& arrangement,
                                         bool double_page_view);

// The preview's page loading: a page fitted into `edge` pixels.
std::function<bool(QImage&, const std::string&, const std::string&, int)> ProgramPreviewLoading(
    PageLoadEnvironment& viewer_loading);

// frmMain.menuImprimir_Click's dialog and job. `usage` receives the printed
// pages (RunImagesPrinted); null counts nothing.
void ShowPrintDialog(QWidget& owner, PrintDialogParts& parts, RunUsage* usage);

// Shows the one message of a failed print.
void ReportPrintFailure(QWidget* owner, const PrintOutcome& outcome);

}  // namespace folivant
