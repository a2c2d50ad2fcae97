#include "containers/background_extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/window_helpers.h"
#include "containers/cached_page_name.h"
#include "containers/container_kind.h"
#include "containers/page_order.h"
#include "containers/ace_backend.h"
#include "containers/rar_backend.h"
#include "containers/zip_backend.h"
#include "platform/ending_signals.h"
#include "platform/file_kind.h"
#include "platform/folder_contents.h"
#include "platform/free_space.h"
#include "platform/path_parts.h"
#include "platform/unique_fd.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetFileNamePart;
using platform::IsFolder;
using platform::RemoveTrailingSeparator;

namespace {

using Fd = platform::UniqueFd;

// The folder that holds `relative` (a "/"-separated path below the folder
// open as `folder_fd`), as a path descriptor, entered level by level without
// following a symbolic link; `file` receives the last part.
Fd OpenHoldingFolder(int folder_fd, std::string_view relative, std::string& file) {
  Fd dir(::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0));
  std::size_t start = 0;
  for (std::size_t slash = relative.find('/'); dir.ok() && slash != std::string_view::npos;
       slash = relative.find('/', start)) {
    const std::string level(relative.substr(start, slash - start));
    dir = Fd(::openat(dir.get(), level.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    start = slash + 1;
  }
  file = std::string(relative.substr(start));
  return dir;
}

// The path that names the folder open as `folder_fd` (a trailing "/"),
// whatever holds its name meanwhile: its descriptor's /proc entry. What a
// back-end writes through it lands in that folder or nowhere, never in a
// folder made anew under the folder's name.
std::string ThroughDescriptor(int folder_fd) { return "/proc/self/fd/" + std::to_string(folder_fd) + "/"; }

// Gives the owner back read, write and search permission on the cache
// folder `path` (no trailing "/") when it lacks any, as its owner may, so
// that a folder locked since it was made can still take a marker and be
// deleted; a link under the name is neither followed nor changed. Only a
// folder named as the viewer names its cache folders ("FLCACHE_<n>_<pid>")
// is changed: the child takes its folder from its command line, and a
// folder of any other name is never the program's own.
void OpenUpLockedCacheFolder(const std::string& path) {
  if (!GetFileNamePart(path).starts_with("FLCACHE_")) return;
  platform::OpenUpLockedFolder(AT_FDCWD, path);
}

// The start page as the viewer wrote it: a 16-bit whole number in decimal.
std::optional<int> ParsePageNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return value;
}

// The back-end by the container's first bytes; the extension plays no
// part. nullopt for 7z, which the child leaves alone.
std::optional<ContainerFormat> FormatBySignature(const std::string& archive) {
  if (HasZipSignature(archive)) return ContainerFormat::Zip;
  if (HasAceSignature(archive)) return ContainerFormat::Ace;
  if (Has7zSignature(archive)) return std::nullopt;
  return ContainerFormat::Rar;
}

// The pages of `archive` in reading order; empty when the listing failed or
// found none.
PageEntries ListInReadingOrder(const std::string& archive, ContainerBackend& backend) {
  PageEntries listed;
  ListRequest request;
  request.allow_prompt = false;
  request.report_errors = false;
  request.want_info = false;
  try {
    if (!backend.List(archive, listed, request)) return {};
  } catch (...) {
    return {};
  }
  std::vector<std::string> sorting_aid;
  PageEntries ordered;
  OrderPageList(listed, sorting_aid, ordered);
  return ordered;
}

// The folder a run works in, held from the run's start. Everything the run
// writes or removes goes through the held descriptor: once the viewer has
// taken the folder away, a folder made anew under its name (by another run
// that was given the same process number and run count) is never touched.
struct RunFolder {
  std::string path;
  Fd held;
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the folder the run began in has been deleted. The viewer takes it
// away when it ends before the run does (a read of the container that
// waits on its file system holds the run). The folder is told by its
// descriptor, not by its name or inode number: a folder made anew may be
// given the number the deleted one had.
bool FolderTakenAway(const RunFolder& folder) {
  struct stat held {};
  return ::fstat(folder.held.get(), &held) == 0 && held.st_nlink == 0;
}

// Whether the run's name leads to the folder it holds: false once it was
// taken away, renamed, or replaced by something else.
bool NameLeadsToHeldFolder(const RunFolder& folder) {
  struct stat held {};
  struct stat named {};
  return ::fstat(folder.held.get(), &held) == 0 && ::stat(folder.path.c_str(), &named) == 0 &&
         SameFile(held, named);
}

// Whether the held folder can be reached through ThroughDescriptor, which
// the back-ends' writes need (/proc mounted).
bool ReachableThroughDescriptor(const RunFolder& folder) {
  struct stat held {};
  struct stat through {};
  return ::fstat(folder.held.get(), &held) == 0 &&
         ::stat(ThroughDescriptor(folder.held.get()).c_str(), &through) == 0 && SameFile(held, through);
}

// Gives the owner of the held folder back read, write and search permission
// when it lacks any, as OpenUpLockedCacheFolder does, on the folder held
// rather than on whatever holds its name.
void OpenUpHeldFolder(const RunFolder& folder) {
  if (!GetFileNamePart(RemoveTrailingSeparator(folder.path)).starts_with("FLCACHE_")) return;
  struct stat st {};
  if (::fstat(folder.held.get(), &st) != 0 || (st.st_mode & S_IRWXU) == S_IRWXU) return;
  // chmod takes no path descriptor: its /proc entry names the folder held.
  ::chmod(ThroughDescriptor(folder.held.get()).c_str(), (st.st_mode & 07777) | S_IRWXU);
}

// CreateMarker into the held folder; nothing is made once it is deleted.
bool CreateMarkerInHeldFolder(const RunFolder& folder, const char* name) {
  OpenUpHeldFolder(folder);
  const Fd file(
      ::openat(folder.held.get(), name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  return file.ok();
}

// DeleteCacheFolder for the held folder: its contents go, and the folder
// itself while its name still leads to it; a folder made anew under its
// name keeps whatever it holds.
bool DeleteHeldFolder(const RunFolder& folder) {
  OpenUpHeldFolder(folder);
  const Fd contents(::openat(folder.held.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!contents.ok() || !platform::RemoveFolderContents(contents.get(), folder.path)) return false;
  if (FolderTakenAway(folder)) return true;
  const std::string path = RemoveTrailingSeparator(folder.path);
  const std::string parent_path = RemoveTrailingSeparator(platform::GetFolderPart(path));
  const std::string name = GetFileNamePart(path);
  const Fd parent(::open(parent_path.empty() ? "." : parent_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat held {};
  struct stat named {};
  if (!parent.ok() || ::fstat(folder.held.get(), &held) != 0 ||
      ::fstatat(parent.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(held, named)) {
    return false;
  }
  return ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0;
}

// Whether the run is to stop and delete its folder: the viewer's marker, its
// folder taken away, or the end of the process.
bool Cancelled(const RunFolder& folder, const BackgroundExtractionEnvironment& env) {
  struct stat marker {};
  return (env.ending && env.ending()) || ::fstatat(folder.held.get(), kCancelMarker, &marker, 0) == 0 ||
         FolderTakenAway(folder);
}

// PreExtractPage into the folder open as `folder_fd`.
bool PreExtractPageInto(int page, const PageEntries& pages, const std::string& archive, int folder_fd,
                        ContainerBackend& backend, ContainerFormat format, std::uint64_t* written) {
  if (page < 1 || static_cast<std::size_t>(page) > pages.size()) return false;
  const std::string& entry = pages[static_cast<std::size_t>(page) - 1];
  const std::optional<std::string> name = CachedPageName(entry, format);
  if (!name) return false;
  const std::string partial = PartialPageName(*name);

  std::string partial_file;
  {
    // Whatever an earlier run or anyone else left under the partial name
    // goes first, so the back-end always makes the file anew.
    const Fd dir = OpenHoldingFolder(folder_fd, partial, partial_file);
    if (dir.ok()) ::unlinkat(dir.get(), partial_file.c_str(), 0);
  }
  bool extracted = false;
  try {
    extracted = backend.Extract(archive, entry, ThroughDescriptor(folder_fd), partial, false);
  } catch (...) {
    extracted = false;
  }

  // Only a regular file of our own making gets the final name: never a link
  // that took the partial name meanwhile. The rename replaces whatever holds
  // the final name (a link itself, never its target).
  const Fd dir = OpenHoldingFolder(folder_fd, partial, partial_file);
  if (!dir.ok()) return false;
  struct stat st;
  if (::fstatat(dir.get(), partial_file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
    return false;
  }
  if (written != nullptr) *written = static_cast<std::uint64_t>(st.st_size);
  if (!extracted) return false;
  const std::string final_file = GetFileNamePart(*name);
  return ::renameat(dir.get(), partial_file.c_str(), dir.get(), final_file.c_str()) == 0;
}

// Extracts s, s - 1, s + 1, ... until cancelled or the limit; false when the
// folder vanished, which ends the child with no marker.
bool ExtractAroundStart(int start_page, const PageEntries& pages, const std::string& archive,
                        const RunFolder& run_folder, ContainerBackend& backend, ContainerFormat format,
                        const BackgroundExtractionEnvironment& env) {
  const std::string& folder = run_folder.path;
  const int count = static_cast<int>(pages.size());
  const std::uint64_t budget =
      env.byte_budget ? *env.byte_budget : PreExtractByteBudget(platform::FreeBytes(folder));
  std::uint64_t written = 0;
  int forward = start_page;
  int backward = start_page - 1;
  int done = 0;
  while (!Cancelled(run_folder, env) && (forward <= count || backward > 0)) {
    if (!NameLeadsToHeldFolder(run_folder)) return false;
    // The viewer extracts what is missing itself; the child never fills
    // the disk for pages that may never be read.
    if (written >= budget) break;
    if (!platform::HasFreeBytes(folder, platform::kFreeSpaceFloorBytes)) break;
    if (forward <= count) {
      std::uint64_t bytes = 0;
      PreExtractPageInto(forward, pages, archive, run_folder.held.get(), backend, format, &bytes);
      written += bytes;
      ++forward;
      ++done;
    }
    if (backward > 0 && written < budget) {
      std::uint64_t bytes = 0;
      PreExtractPageInto(backward, pages, archive, run_folder.held.get(), backend, format, &bytes);
      written += bytes;
      --backward;
      ++done;
    }
    if (done % kPreExtractBurst == 0) {
      if (env.pause) env.pause(kPreExtractPauseSeconds);
    } else if (done > kPreExtractLimit) {
      break;
    }
  }
  return true;
}

}  // namespace

std::uint64_t PreExtractByteBudget(std::optional<std::uint64_t> free_bytes) {
  if (!free_bytes) return kPreExtractByteCap;
  return std::min(kPreExtractByteCap, *free_bytes / 10);
}

BackgroundExtractionEnvironment ProgramBackgroundExtractionEnvironment() {
  // No prompt: an encrypted page ends the listing, as a cancelled prompt
  // would. The back-ends of the other formats join here as they are written.
  struct Backends {
    ZipBackend zip{nullptr};
    RarBackend rar{nullptr};
    AceBackend ace{nullptr};
  };
  // Owned by the environment rather than kept in statics: the RAR and ACE
  // back-ends keep their reading handle open after the last page, and the
  // RAR handle must be freed while libarchive's module is loaded. A static
  // back-end made before the module's own static would be destroyed after
  // it at exit, calling into the unloaded module.
  auto backends = std::make_shared<Backends>();
  BackgroundExtractionEnvironment env;
  env.backend = [backends](ContainerFormat format) -> ContainerBackend* {
    if (format == ContainerFormat::Zip) return &backends->zip;
    if (format == ContainerFormat::Rar) return &backends->rar;
    if (format == ContainerFormat::Ace) return &backends->ace;
    return nullptr;
  };
  env.pause = [](float seconds) { PauseWithEvents(seconds); };
  env.ending = platform::EndingSignals::Received;
  return env;
}

int RunBackgroundExtraction(const PreExtractArguments& arguments) {
  // The back-ends, and the archives they hold open, end with this run.
  const BackgroundExtractionEnvironment env = ProgramBackgroundExtractionEnvironment();
  return RunBackgroundExtraction(arguments, env);
}

int RunBackgroundExtraction(const PreExtractArguments& arguments, const BackgroundExtractionEnvironment& env) {
  const std::optional<int> start_page = ParsePageNumber(arguments.page);
  if (!start_page) return 1;
  const std::string folder = AddTrailingBackslash(arguments.folder);
  if (folder.empty() || !IsFolder(folder)) return 0;
  // Held as a path only: a folder the viewer has locked (no read or search
  // right) is still the run's, and its markers still go into it.
  const RunFolder run_folder{folder, Fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))};
  if (!run_folder.held.ok()) return 0;

  // Without /proc nothing can be written into the held folder alone: the
  // run ends at once, and the viewer extracts every page itself.
  if (!Cancelled(run_folder, env) && ReachableThroughDescriptor(run_folder)) {
    const std::optional<ContainerFormat> format = FormatBySignature(arguments.archive);
    if (!format) return 0;
    ContainerBackend* backend = env.backend ? env.backend(*format) : nullptr;
    if (!backend) return 0;
    const PageEntries pages = ListInReadingOrder(arguments.archive, *backend);
    if (pages.empty()) return 0;
    if (!ExtractAroundStart(*start_page, pages, arguments.archive, run_folder, *backend, *format, env)) return 0;
  }

  if (Cancelled(run_folder, env)) {
    DeleteHeldFolder(run_folder);
  } else {
    CreateMarkerInHeldFolder(run_folder, kEndMarker);
  }
  return 0;
}

bool PreExtractPage(int page, const PageEntries& pages, const std::string& archive,
                    const std::string& cache_folder, ContainerBackend& backend, ContainerFormat format,
                    std::uint64_t* written) {
  const Fd folder(::open(cache_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.ok()) return false;
  return PreExtractPageInto(page, pages, archive, folder.get(), backend, format, written);
}

bool DeleteCacheFolder(const std::string& folder) {
  const std::string path = RemoveTrailingSeparator(folder);
  if (path.empty()) return false;
  // Its own entries can only go from a folder its owner may write.
  OpenUpLockedCacheFolder(path);
  const Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.ok()) return false;
  if (!platform::RemoveFolderContents(dir.get(), AddTrailingBackslash(path))) return false;
  return ::rmdir(path.c_str()) == 0;
}

bool CreateMarker(const std::string& folder, const char* name) {
  // A marker that cannot be written leaves the folder behind: the child
  // never learns of the cancel, or the viewer of the end.
  OpenUpLockedCacheFolder(RemoveTrailingSeparator(folder));
  const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return false;
  const Fd file(::openat(dir.get(), name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  return file.ok();
}

}  // namespace folivant
