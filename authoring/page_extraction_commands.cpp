/*
 * Turns an extract command into a stored job and then runs that job behind a modal window. The
 * dialog and the quick extract both leave their result in the shared ExtractionJobState, and the
 * progress window opens only when ExtractRequestPending is set there. The flag is cleared once the
 * window is gone, so a job never carries over into the next command. The environment built here
 * mixes copied values with pointers and callbacks into the running program, which must outlive the
 * run.
 */
#include "authoring/page_extraction_commands.h"

#include <QPointer>

#include "app/manage_files.h"
#include "app/work_folders.h"
#include "authoring/extract_job_worker.h"
#include "authoring/frm_extract_progress.h"
#include "authoring/page_extraction_folders.h"
#include "containers/opening_state.h"
#include "containers/pre_extraction.h"
#include "containers/zip_backend.h"
#include "imaging/page_loading.h"
#include "platform/answering/asked_with_escape.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/xdg_folders.h"
#include "text/language.h"

namespace folivant {

ExtractionEnvironment ProgramExtractionEnvironment(PageLoadEnvironment& viewer_loading,
                                                   bool pages_from_different_folders,
                                                   std::function<void(const std::string&)> add_recent) {
  ExtractionEnvironment env;
  env.document_kind = DocumentKind;
  env.container_format = GetOpenedDocumentDetails().ContainerFormat;
  env.open_pdf_path = OpenPdfPath;
  env.pages_from_different_folders = pages_from_different_folders;
  env.store = &GetConfigStore();
  env.usage = &GetRunUsage();
  env.backends = viewer_loading.backends;
  // The cache is looked up at each call instead of being captured while the environment is built.
  env.find_cached_page = [](const std::string& entry, std::string& path) {
    return ProgramPreExtraction().FindCachedPage(entry, path);
  };
  env.zip_display_name = ZipPageDisplayName;
  env.page_loading = &viewer_loading;
  env.add_recent = std::move(add_recent);
  env.work_folder = [] {
    // Held by reference, so a folder made here is kept and reused by later calls; it is made anew
    // when it has vanished from disk, and tried again when the last attempt gave an empty path.
    std::string& folder = GetRunFolders().RunWorkFolder;
    if (folder.empty() || !PathExists(folder)) folder = GetTempWorkFolder("FL", false);
    return folder;
  };
  return env;
}

bool StoreQuickExtractJob(QWidget* owner, ExtractDialogParts& parts) {
  if (parts.store == nullptr || parts.job == nullptr) return false;
  // The folder is found, made and checked off the interface thread: one on
  // a mount that does not answer holds no window.
  const std::string line = parts.store->Line(CfgDirectExtractFolder);
  // Unlike DefaultExtractFolder, this does not check that the pictures folder exists, so it can
  // differ from the folder finally used; the job takes its target from the answer.
  std::string asked = line.empty() ? PicturesFolderFromEnvironment() : line;
  if (asked.empty()) asked = HomeFolderFromEnvironment();
  struct FolderHad {
    std::string folder;
    platform::MissingFoldersMade made;
  };
  const platform::Answer<FolderHad> answer =
      platform::AskedWithEscape<FolderHad>(owner, LanguageCatalogue().GetString("ERROR"), asked, [line] {
        const std::string folder = line.empty() ? DefaultExtractFolder() : line;
        return FolderHad{folder, platform::IsFolder(folder) ? platform::MissingFoldersMade{} : MakeExtractFolder(folder)};
      });
  // No answer means no folder is known, so nothing is stored and no message is shown here.
  if (!answer.value) return false;
  if (answer.value->made.error != 0) {
    platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), FolderNotHadText(answer.value->made),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, owner);
    return false;
  }
  const std::string& folder = answer.value->folder;
  parts.job->ExtractTargetFolder = folder;
  StoreCurrentPageJob(*parts.job, parts.view, true);
  return parts.job->ExtractRequestPending;
}

void ShowExtractProgressIfPending(QWidget* owner, ExtractionJobState& job, ExtractionEnvironment& env,
                                  bool always_on_top) {
  if (!job.ExtractRequestPending) return;
  ExtractionJobState* job_ptr = &job;
  ExtractionEnvironment* env_ptr = &env;
  // The owner deletes its child windows, and exec() runs an event loop in which that can happen;
  // the QPointer then turns null and the delete below does nothing.
  QPointer<frmProgressExtract> window = new frmProgressExtract(
      [job_ptr, env_ptr](frmProgressExtract& progress) { StartExtractJob(progress, *job_ptr, *env_ptr); },
      job.ExtractRequestCloseWhenDone, always_on_top, owner);
  // Closing must not delete the window, as it is deleted by hand after exec() returns.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->exec();
  delete window.data();
  // A job that could not start (the window closed first) is not run later.
  job.ExtractRequestPending = false;
}

void ExtractPages(QWidget* owner, bool direct, ExtractCommandParts& parts) {
  if (parts.dialog.job == nullptr) return;
  if (direct) {
    StoreQuickExtractJob(owner, parts.dialog);
  } else {
    frmExtract dialog(parts.dialog, owner);
    dialog.exec();
  }
  ShowExtractProgressIfPending(owner, *parts.dialog.job, parts.engine, parts.dialog.view.always_on_top);
}

}  // namespace folivant
