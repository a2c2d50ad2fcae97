#include "containers/pre_extraction.h"

#include <QFile>
#include <optional>

#include "app/document_state.h"
#include "app/manage_files.h"
#include "app/work_folders.h"
#include "containers/archive_password.h"
#include "containers/cached_page_name.h"
#include "containers/opening_state.h"
#include "platform/detached_start.h"
#include "platform/file_kind.h"
#include "platform/path_parts.h"
#include "platform/program_start.h"

namespace folivant {
namespace {

// This process's executable; /proc/self/exe itself when it cannot be read.
std::string OwnExecutable() {
  std::string own = platform::OwnExecutablePath();
  return own.empty() ? std::string("/proc/self/exe") : own;
}

}  // namespace

PreExtractionEnvironment ProgramPreExtractionEnvironment() {
  PreExtractionEnvironment env;
  env.document_kind = [] { return DocumentKind; };
  env.container_format = [] { return GetOpenedDocumentDetails().ContainerFormat; };
  env.archive_password = [] { return GetArchivePasswordState().ArchivePassword; };
  env.make_work_folder = [](const std::string& prefix) { return GetTempWorkFolder(prefix, true); };
  env.program = OwnExecutable();
  env.start_child = StartDetachedChild;
  return env;
}

bool StartDetachedChild(const std::string& program, const std::vector<std::string>& arguments) {
  return platform::StartDetachedProgram(program, arguments, platform::DetachedOutput::kDiscarded);
}

void PreExtraction::StartBackgroundExtraction(int start_page, const std::string& archive_path) {
  StopBackgroundExtraction();
  if (!env_.archive_password || !env_.archive_password().empty()) return;
  if (!env_.document_kind || env_.document_kind() != kDocumentContainer) return;
  if (!env_.container_format || env_.container_format() == ContainerFormat::SevenZip) return;
  if (!env_.make_work_folder || !env_.start_child) return;

  ++run_count_;
  const std::string folder =
      platform::AbsolutePath(env_.make_work_folder("FLCACHE_" + std::to_string(run_count_) + "_"));
  if (folder.empty() || !PathExists(folder)) return;
  folder_ = folder;
  const std::string archive = platform::AbsolutePath(archive_path);
  if (!archive.empty()) {
    std::vector<std::string> arguments = {"-ext", archive, "-fol", folder_, "-pag", std::to_string(start_page)};
    const std::uint64_t ticket = ++ticket_;
    child_pending_ = true;
    if (defer_) {
      defer_([this, ticket, arguments = std::move(arguments)] { StartPendingChild(ticket, arguments); });
    } else {
      StartPendingChild(ticket, arguments);
    }
    return;
  }
  // No child will ever use or delete the folder.
  DeleteCacheFolder(folder_);
  folder_.clear();
}

void PreExtraction::StartPendingChild(std::uint64_t ticket, const std::vector<std::string>& arguments) {
  if (!child_pending_ || ticket != ticket_) return;
  child_pending_ = false;
  if (env_.start_child(env_.program, arguments)) return;
  // No child will ever use or delete the folder.
  DeleteCacheFolder(folder_);
  folder_.clear();
}

void PreExtraction::StopBackgroundExtraction() {
  if (child_pending_) {
    // The child was never started: nobody else knows the folder.
    child_pending_ = false;
    if (!folder_.empty()) DeleteCacheFolder(folder_);
    folder_.clear();
    return;
  }
  if (!folder_.empty() && PathExists(folder_)) {
    // A folder that lost its owner's search permission hides its "end"
    // until the cancel has opened it up: it is looked for once more then.
    if (!PathExists(folder_ + kEndMarker)) CreateMarker(folder_, kCancelMarker);
    if (PathExists(folder_ + kEndMarker)) DeleteCacheFolder(folder_);
  }
  folder_.clear();
}

void PreExtraction::EndBackgroundExtraction() {
  const std::string folder = folder_;
  StopBackgroundExtraction();
  if (folder.empty() || !PathExists(folder)) return;
  // A child still at work may put a page there while the folder goes: the
  // folder then stays, and the cancel is written again for that child.
  if (!DeleteCacheFolder(folder) && PathExists(folder)) CreateMarker(folder, kCancelMarker);
}

std::function<bool(std::string& cached_path)> PreExtraction::CachedPageCheck(const std::string& entry) const {
  if (folder_.empty() || !env_.container_format) return {};
  const ContainerFormat format = env_.container_format();
  if (format == ContainerFormat::SevenZip) return {};
  std::optional<std::string> name = CachedPageName(entry, format);
  if (!name) return {};
  // The folder and the name are copied: the check may run on another
  // thread while this run ends and another begins.
  return [folder = folder_, name = std::move(*name)](std::string& cached_path) {
    cached_path = folder + name;
    // Every level below the folder must be a real folder and the page a
    // regular file: a link planted there never leads the viewer elsewhere.
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      if (!platform::IsFolderNoFollow(folder + name.substr(0, slash))) return false;
    }
    return platform::IsRegularFileNoFollow(cached_path);
  };
}

bool PreExtraction::FindCachedPage(const std::string& entry, std::string& cached_path) const {
  const std::function<bool(std::string&)> check = CachedPageCheck(entry);
  return check && check(cached_path);
}

PreExtraction& ProgramPreExtraction() {
  static PreExtraction instance(ProgramPreExtractionEnvironment());
  return instance;
}

}  // namespace folivant
