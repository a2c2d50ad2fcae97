#pragma once
// The extract commands as the main window runs them: through the extract
// dialog, or straight into the quick-extract folder (configuration line
// 65); then, whenever a job was stored, the modal progress window that runs
// it. The main window's own steps around a modal dialog (pausing the slide
// show, the pointer, dropping, the hand-off handle, the focus afterwards)
// stay with the caller.
#include <QWidget>

#include "authoring/frm_extract.h"
#include "authoring/page_extraction_engine.h"

namespace folivant {

struct ExtractCommandParts {
  // The dialog's parts; the view state, store and job serve the quick
  // extract too.
  ExtractDialogParts dialog;
  // The engine's view of the program, for the progress window's run.
  ExtractionEnvironment engine;
};

// The engine's view of the running program: DocumentKind, the open
// container's format, OpenPdfPath, the configuration store, the run
// counters, the pre-extraction cache, ZIP names as shown, and the viewer's
// page loading (its back-ends and page filters), which must outlive the
// run. Build it right before the command runs: it copies the document's
// state. `pages_from_different_folders` is frmMain.b_show_last_folder and
// `add_recent` frmMain.AñadirReciente.
ExtractionEnvironment ProgramExtractionEnvironment(PageLoadEnvironment& viewer_loading,
                                                   bool pages_from_different_folders,
                                                   std::function<void(const std::string&)> add_recent);

// Stores the quick extract's job: the quick folder is created when missing
// (every missing level); when it still does not exist no job is stored and
// "Check the folder selected" is shown with the reason (FolderNotHadText).
// True when a job was stored.
bool StoreQuickExtractJob(QWidget* owner, ExtractDialogParts& parts);

// When a job is pending, shows frmProgressExtract modally over `owner`; its
// first activation starts the job on a worker (StartExtractJob), with a
// copy of `env`.
void ShowExtractProgressIfPending(QWidget* owner, ExtractionJobState& job, ExtractionEnvironment& env,
                                  bool always_on_top);

// frmMain.ExtractPages(direct): the dialog (direct false) or the quick
// extract's job (direct true), then the progress window when a job waits.
void ExtractPages(QWidget* owner, bool direct, ExtractCommandParts& parts);

}  // namespace folivant
