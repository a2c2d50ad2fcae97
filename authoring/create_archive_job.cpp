/*
 * Keeps one create request for the whole process and runs it later against the open document.
 * StoreCreateArchiveJob must come first: RunCreateArchiveJob reads the stored request, hands it to
 * the ZIP or RAR writer and then wipes the password. ProgramCreateArchiveEnvironment supplies what
 * the writer needs from the running program: page extraction, cache lookup, work folder, message
 * boxes and the user's choices.
 */
#include "authoring/create_archive_job.h"

#include <QCoreApplication>

#include "app/config_validation.h"
#include "app/document_state.h"
#include "app/manage_files.h"
#include "app/product.h"
#include "app/window_helpers.h"
#include "app/work_folders.h"
#include "containers/opening_state.h"
#include "containers/pre_extraction.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

CreateArchiveJob& StoredJob() {
  static CreateArchiveJob job;
  return job;
}

// The shortest list of skipped pages shown in full.
constexpr std::size_t kSkippedPagesShown = 20;

}  // namespace

const CreateArchiveJob& PendingCreateArchiveJob() { return StoredJob(); }

// Replaces the previous request whole. Only the address of `list` is kept, and a run does not
// clear it, so the list must outlive the last run that may use it.
void StoreCreateArchiveJob(const PageListControl& list, const std::string& archive, const std::string& final_path,
                           bool is_zip, const std::string& rar_program) {
  CreateArchiveJob& job = StoredJob();
  job.PendingRequestList = &list;
  job.CreateJobArchive = archive;
  job.CreateJobFinalPath = final_path;
  job.CreateJobIsZip = is_zip;
  job.CreateJobRarProgram = rar_program;
}

std::string CreateJobTarget(const CreateArchiveJob& job) {
  return job.CreateJobFinalPath.empty() ? job.CreateJobArchive : job.CreateJobFinalPath;
}

// Without a stored list or choices nothing is written and the result stays kNotRun. The password
// is wiped even when no list was stored, so it has to be set anew before each run.
CreateArchiveResult RunCreateArchiveJob(CreateProgressWindow& window, CreateArchiveEnvironment& env) {
  const CreateArchiveJob& job = StoredJob();
  CreateArchiveResult result = CreateArchiveResult::kNotRun;
  if (job.PendingRequestList != nullptr && env.choices != nullptr) {
    result = job.CreateJobIsZip
                 ? CreateZipArchive(*job.PendingRequestList, CreateJobTarget(job), env, window)
                 : CreateRarArchive(*job.PendingRequestList, CreateJobTarget(job), job.CreateJobRarProgram, env,
                                    window);
  }
  // The writer turns every failure into a result, so this always runs.
  if (env.choices != nullptr) WipeText(env.choices->NewContainerPassword);
  return result;
}

CreateArchiveEnvironment ProgramCreateArchiveEnvironment(const std::array<ContainerBackend*, 4>& backends) {
  CreateArchiveEnvironment env;
  env.document_kind = DocumentKind;
  env.container_format = GetOpenedDocumentDetails().ContainerFormat;
  // The format's numeric value is the index here, so it must stay within 0 to 3 and match the
  // order of `backends`.
  ContainerBackend* backend = backends[static_cast<std::size_t>(env.container_format)];
  env.extract_entry = [backend](const std::string& archive, const std::string& entry, const std::string& folder,
                                const std::string& name) {
    // A missing backend counts as a failed extraction, so the writer leaves that page out and goes
    // on.
    return backend != nullptr && backend->Extract(archive, entry, folder, name, false);
  };
  env.find_cached_page = [](const std::string& entry, std::string& path) {
    return ProgramPreExtraction().FindCachedPage(entry, path);
  };
  env.work_folder = [] {
    // Taken by reference so that a folder made anew, after the old one vanished, is remembered for
    // later calls.
    std::string& folder = GetRunFolders().RunWorkFolder;
    if (folder.empty() || !PathExists(folder)) folder = GetTempWorkFolder("FL", false);
    return folder;
  };
  env.pause = [](double seconds) { PauseWithEvents(static_cast<float>(seconds)); };
  env.yield = [] { QCoreApplication::processEvents(); };
  env.show_failure = [](const std::string& text) {
    platform::ShowMessageBox(kProductTitle, text, platform::MsgIcon::Exclamation);
  };
  env.report_skipped_pages = [](const std::vector<std::string>& pages) {
    std::string text = LanguageCatalogue().GetString("MSGBOX_PAGESNOTADDED");
    // With 23 pages left out, the first 20 are named and "(23)" follows; with exactly 20, all are
    // named and no count is added.
    for (std::size_t i = 0; i < pages.size() && i < kSkippedPagesShown; ++i) text += "\n" + pages[i];
    if (pages.size() > kSkippedPagesShown) text += "\n(" + std::to_string(pages.size()) + ")";
    platform::ShowMessageBox(kProductTitle, text, platform::MsgIcon::Exclamation);
  };
  const ConfigGlobals& globals = GetConfigGlobals();
  env.with_slideshow = globals.NewContainerWithSlideshow;
  env.loop_pages = globals.EditedLoopPages;
  // Points at the program's own choices, so the wipe after a run reaches the original password.
  env.choices = &GetNewContainerChoices();
  return env;
}

}  // namespace folivant
