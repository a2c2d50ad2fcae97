#pragma once
// The create-container command: from the pages of the open document, in
// page-list order, a new ".cbz" (our own ZIP writer) or ".cbr" (the outside
// rar program). It asks for the target in a save dialog (start folder,
// filter and proposed name from the open document), completes the name,
// asks before replacing an existing file (which is then written under its
// temporary name and renamed over it only when complete), runs the
// password and description windows, finds the rar program for a ".cbr",
// and hands the stored job to the progress window, which has it written on
// a worker (create_job_worker.h). What the target, the open
// container and the rar program are is asked off the interface thread, the
// window answering meanwhile: one on a mount that does not answer holds no
// window, and a window that goes meanwhile ends the command.
//
// The caller wraps the command in the main window's modal-dialog protocol.
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "authoring/create_progress.h"
#include "authoring/frm_file_info.h"
#include "authoring/frm_progress_create_cb.h"
#include "authoring/new_container_choices.h"
#include "containers/container_backend.h"
#include "containers/member_text.h"
#include "containers/page_list_control.h"
#include "settings/slideshow_edit_state.h"

namespace folivant {

struct CreateContainerParts {
  // frmMain: owns every dialog of the command.
  QWidget* owner = nullptr;
  ConfigStore* store = nullptr;
  ConfigGlobals* globals = nullptr;
  SlideshowEditGlobals* edit = nullptr;
  NewContainerChoices* choices = nullptr;
  // DocumentKind, PageList (its Tag is the open container's path) and
  // OpenPdfPath.
  int document_kind = 0;
  const PageListControl* pages = nullptr;
  std::string open_pdf_path;
  // OpenContainerComment and OpenContainerInfo: read as the description of
  // a container open now, and given the new container's description.
  std::string* open_container_comment = nullptr;
  ContainerInfo* open_container_info = nullptr;
  // After each file dialog: the main window is disabled, yields once and
  // is enabled again.
  std::function<void()> after_file_dialog;
  // One yield to the event loop.
  std::function<void()> yield;
  // The slide-show time editor the description window opens.
  SlideshowTimesEditor editor;
  // Runs the stored job with the progress window, at its first activation
  // (StartCreateArchiveJob).
  std::function<void(frmProgressCreateCb& window)> run_job;
  ProgressCreateHooks progress;
};

// frmMain.menuCrearComprimido_Click.
void menuCrearComprimido_Click(CreateContainerParts& parts);

// The parts of the running program: the store, run globals, choices and the
// open document's state, the slide-show time editor over `pages`, and the
// stored job run through StartCreateArchiveJob with the back-ends in
// `backends` (by ContainerFormat, not owned). Build it right before the
// command runs: it copies the document's state.
CreateContainerParts ProgramCreateContainerParts(QWidget* owner, ConfigStore& store, const PageListControl& pages,
                                                 const std::array<ContainerBackend*, 4>& backends,
                                                 ProgressCreateHooks progress);

// The target the save dialog's answer names: the returned name up to its
// first NUL; a name whose extension is neither "cbz" nor "cbr" (case
// ignored) loses its trailing blanks and gets ".cbr" (filter 2) or ".cbz".
// A file name that the added extension makes too long for the file system
// is fitted (FitFileName), keeping that extension.
std::string CompleteTargetName(const std::string& returned, int filter);

// The same for the dialog asked again after "No" to the overwrite
// question: a name whose extension (case ignored) is not the chosen
// filter's gets that extension appended, blanks and all, and is fitted.
std::string CompleteRepeatedTargetName(const std::string& returned, int filter);

// True when the save dialog's answer (up to its first NUL; for the first
// dialog without the trailing blanks its completion drops) holds a file or
// folder name longer than the file system takes, before any extension is
// added. The command then says so and writes nothing: a name the user
// typed is not cut.
bool IsTargetNameTooLong(const std::string& returned, bool repeated);

}  // namespace folivant
