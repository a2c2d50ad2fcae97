#include "app/work_folders.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include "app/instance_handoff.h"
#include "app/manage_files.h"
#include "platform/file_kind.h"
#include "platform/folder_contents.h"
#include "platform/folder_entries.h"
#include "platform/folder_tree_walk.h"
#include "platform/fs_fault.h"
#include "platform/missing_folders.h"
#include "platform/path_parts.h"
#include "platform/rename_into_place.h"
#include "platform/temp_root.h"
#include "platform/xdg_folders.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::RemoveTrailingSeparators;

namespace {

using platform::CheckFsFault;
using platform::FsOp;

using platform::FolderEntry;

// Opens `name` (relative to `parent_fd`, or a full path) as a folder, refusing
// a symbolic link. -1 when it is not a real folder or cannot be opened.
int OpenFolderNoFollow(int parent_fd, const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return -1;
  return ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The entries of an open folder in directory order, without "." and "..",
// and without hidden names. `fd` stays open.
std::vector<FolderEntry> ReadVisibleEntries(int fd) {
  std::vector<FolderEntry> entries;
  platform::ReadFolderEntries(fd, entries, {.hidden = false});
  return entries;
}

void AppendFile(std::vector<std::string>& files, std::string path) {
  if (files.size() == 1 && files.front().empty()) {
    files.front() = std::move(path);
  } else {
    files.push_back(std::move(path));
  }
}

// What DeleteFolderTree and DeleteFilesInFolder leave: hidden entries and
// read-only files.
platform::RemovalRules VisibleWritable(bool recurse) {
  platform::RemovalRules rules;
  rules.keep_hidden = true;
  rules.keep_read_only = true;
  rules.recurse = recurse;
  return rules;
}

// Removes what `rules` allow inside the real folder `path` (no trailing
// "/"); false when it is not one or cannot be opened.
bool RemoveInsideFolder(const std::string& path, const platform::RemovalRules& rules) {
  const int fd = OpenFolderNoFollow(AT_FDCWD, path);
  if (fd < 0) return false;
  platform::RemoveFolderTreeContents(fd, AddTrailingBackslash(path), rules);
  ::close(fd);
  return true;
}

std::string InstanceTag() { return std::to_string(::getpid()); }

// Work folders made or emptied by this process; a later request for one of
// them must not empty it again.
std::mutex& PreparedMutex() {
  static std::mutex m;
  return m;
}
std::set<std::string>& PreparedFolders() {
  static std::set<std::string> folders;
  return folders;
}

// The process id written by std::to_string at the end of a name: digits
// only, no sign, no leading zero, within pid_t. 0 when `digits` is not that.
pid_t PidFromDigits(std::string_view digits) {
  if (digits.empty() || digits.size() > 10 || digits.front() == '0') return 0;
  long long value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value > INT_MAX ? 0 : static_cast<pid_t>(value);
}

// What a process leaves in the private root under a name that ends with its
// process id.
enum class LeftoverKind { kNone, kWorkFolder, kHandoffSocket };

struct Leftover {
  LeftoverKind kind = LeftoverKind::kNone;
  pid_t owner = 0;
};

// The prefix of a folder taken out of use and waiting for its deletion.
constexpr std::string_view kDiscardedPrefix = "FLGONE_";

// Recognises the names of work folders ("FL<pid>", "FL7Z<pid>",
// "FLPDF<pid>", "FLPDFb<pid>", "FLCACHE_<n>_<pid>", "FLGONE_<n>_<pid>") and
// hand-off sockets ("handoff-<pid>"); kNone for any other name.
Leftover LeftoverOf(std::string_view name) {
  std::string_view digits;
  LeftoverKind kind = LeftoverKind::kWorkFolder;
  if (name.starts_with("FLCACHE") || name.starts_with(kDiscardedPrefix)) {
    const size_t last = name.rfind('_');
    if (last == std::string_view::npos) return {};
    digits = name.substr(last + 1);
  } else if (name.starts_with("FLPDF")) {
    digits = name.substr(5);
    if (digits.starts_with("b")) digits.remove_prefix(1);
  } else if (name.starts_with("FL7Z")) {
    digits = name.substr(4);
  } else if (name.starts_with("FL")) {
    digits = name.substr(2);
  } else if (name.starts_with(kHandoffSocketPrefix)) {
    digits = name.substr(std::string_view(kHandoffSocketPrefix).size());
    kind = LeftoverKind::kHandoffSocket;
  } else {
    return {};
  }
  const pid_t owner = PidFromDigits(digits);
  if (owner <= 0) return {};
  return {kind, owner};
}

bool ProcessIsAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The installed runner of background removals, and the removals running on
// threads of their own. Never destroyed: a removal still running while the
// process ends must find it whole.
struct InstalledRunner {
  std::mutex mutex;
  BackgroundRemovalRunner runner;
  std::condition_variable ended;
  // Removals started and not yet ended, and the process that started them
  // (a child made by fork() inherits the count, not the threads).
  int running = 0;
  pid_t owner = 0;
  bool waits_at_exit = false;
};

InstalledRunner& Runner() {
  static InstalledRunner* installed = new InstalledRunner;
  return *installed;
}

void WaitAtExit() { WaitForBackgroundRemovals(); }

// Counts a removal as started; the first one also makes exit() wait for
// them, so that a process ending through exit() from elsewhere than the end
// of main finishes them too.
void CountStarted() {
  InstalledRunner& installed = Runner();
  bool register_exit_wait = false;
  {
    const std::lock_guard<std::mutex> lock(installed.mutex);
    if (installed.owner != ::getpid()) {
      installed.owner = ::getpid();
      installed.running = 0;
    }
    ++installed.running;
    register_exit_wait = !std::exchange(installed.waits_at_exit, true);
  }
  if (register_exit_wait) std::atexit(WaitAtExit);
}

void CountEnded() {
  InstalledRunner& installed = Runner();
  const std::lock_guard<std::mutex> lock(installed.mutex);
  if (--installed.running == 0) installed.ended.notify_all();
}

}  // namespace

std::string GetTempFolder() {
  const std::string root = platform::PrivateCacheRoot();
  return root.empty() ? std::string() : AddTrailingBackslash(root);
}

std::string GetTempWorkFolder(std::string_view prefix, bool /*temp_only*/) {
  if (prefix.find('/') != std::string_view::npos || prefix.find('\0') != std::string_view::npos) return {};
  const std::string root = GetTempFolder();
  if (root.empty()) return {};
  const std::string folder = root + std::string(prefix) + InstanceTag();

  std::lock_guard<std::mutex> lock(PreparedMutex());
  const bool first_use = PreparedFolders().count(folder) == 0;
  const bool existed = PathExists(folder);
  if (!MakeFolderIfMissing(folder)) return {};
  const int fd = OpenFolderNoFollow(AT_FDCWD, folder);
  if (fd < 0) return {};  // something that is not a real folder holds the name
  const bool usable = !(first_use && existed) || platform::RemoveFolderContents(fd, AddTrailingBackslash(folder));
  ::close(fd);
  if (!usable) return {};
  PreparedFolders().insert(folder);
  return AddTrailingBackslash(folder);
}

std::string GetUserDataFolder() {
  const std::string base = XdgFoldersFromEnvironment().config_home;
  if (base.empty()) return {};
  const std::string folder = AddTrailingBackslash(base) + "folivant";
  CreateFolderPath(folder);
  return platform::IsFolder(folder) ? folder : std::string();
}

void ListFilesRecursive(const std::string& folder, std::vector<std::string>& files, bool recurse) {
  const int fd = OpenFolderNoFollow(AT_FDCWD, RemoveTrailingSeparators(folder));
  if (fd < 0) return;
  platform::FolderCursor cursor(fd);
  ::close(fd);
  // One folder open at a time, whatever the depth: the folder's own files,
  // then each subfolder in turn, going back up through ".." and on in the
  // folder's reading from the subfolder just listed.
  std::string prefix = AddTrailingBackslash(folder);
  std::vector<long> resume;  // per level above: where the reading goes on
  bool arrived = true;
  long resume_at = 0;
  while (cursor.ok()) {
    platform::FolderEntryReader reader(cursor.fd(), {.hidden = false});
    FolderEntry e;
    if (arrived) {
      while (reader.Next(e)) {
        if (!e.is_folder) AppendFile(files, prefix + e.name);
      }
      if (!recurse) return;
      reader.Rewind();
    } else {
      reader.Seek(resume_at);
    }
    arrived = false;
    while (reader.Next(e)) {
      if (!e.is_folder || !cursor.Descend(e.name)) continue;
      resume.push_back(reader.Tell());
      prefix += e.name + "/";
      arrived = true;
      break;
    }
    if (arrived) continue;
    if (!cursor.Ascend()) return;
    resume_at = resume.back();
    resume.pop_back();
    prefix.pop_back();
    prefix.erase(prefix.rfind('/') + 1);
  }
}

void DeleteFolderTree(const std::string& folder, bool recurse) {
  const std::string path = RemoveTrailingSeparators(folder);
  if (!RemoveInsideFolder(path, VisibleWritable(recurse))) return;
  if (!CheckFsFault(FsOp::Remove, path)) ::rmdir(path.c_str());
}

bool DeleteWorkFolderTree(const std::string& folder) {
  const std::string path = RemoveTrailingSeparators(folder);
  if (path.empty() || path == "/" || path.find('\0') != std::string::npos) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return !CheckFsFault(FsOp::Remove, path) && ::unlink(path.c_str()) == 0;
  // A folder stored locked is opened up before it is read, as each folder
  // below it is on the way down.
  if ((st.st_mode & S_IRWXU) != S_IRWXU) platform::OpenUpLockedFolder(AT_FDCWD, path);
  RemoveInsideFolder(path, platform::EverythingRules());
  if (CheckFsFault(FsOp::Remove, path)) return false;
  return ::rmdir(path.c_str()) == 0 || errno == ENOENT;
}

void DeleteFilesInWorkFolder(const std::string& folder) {
  platform::RemovalRules files_only;
  files_only.recurse = false;
  RemoveInsideFolder(RemoveTrailingSeparators(folder), files_only);
}

void DiscardFolderTree(const std::string& folder) {
  const std::string path = RemoveTrailingSeparators(folder);
  if (path.empty() || path == "/" || path.find('\0') != std::string::npos) return;
  // Only a real folder is taken away; anything else under the name (a link
  // among them) is left alone.
  if (!platform::IsFolderNoFollow(path)) return;
  const std::string parent = platform::GetFolderPart(path);
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string discarded =
        parent + std::string(kDiscardedPrefix) + std::to_string(counter++) + "_" + InstanceTag();
    if (CheckFsFault(FsOp::Rename, path)) break;
    if (platform::RenameNoReplace(path, discarded)) {
      RunBackgroundRemoval([discarded] { DeleteWorkFolderTree(discarded); });
      return;
    }
    if (errno != EEXIST) break;
  }
  DeleteWorkFolderTree(path);
}

void RunBackgroundRemoval(std::function<void()> work) {
  BackgroundRemovalRunner runner;
  {
    InstalledRunner& installed = Runner();
    const std::lock_guard<std::mutex> lock(installed.mutex);
    runner = installed.runner;
  }
  if (runner) {
    runner(std::move(work));
    return;
  }
  CountStarted();
  try {
    std::thread([work] {
      work();
      CountEnded();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the work is done here, late rather than never.
    CountEnded();
    work();
  }
}

void WaitForBackgroundRemovals() {
  InstalledRunner& installed = Runner();
  std::unique_lock<std::mutex> lock(installed.mutex);
  if (installed.owner != ::getpid()) return;
  installed.ended.wait(lock, [&] { return installed.running == 0; });
}

ScopedBackgroundRemoval::ScopedBackgroundRemoval(BackgroundRemovalRunner runner) {
  InstalledRunner& installed = Runner();
  const std::lock_guard<std::mutex> lock(installed.mutex);
  previous_ = std::exchange(installed.runner, std::move(runner));
}

ScopedBackgroundRemoval::~ScopedBackgroundRemoval() {
  InstalledRunner& installed = Runner();
  const std::lock_guard<std::mutex> lock(installed.mutex);
  installed.runner = std::move(previous_);
}

void DeleteFilesInFolder(const std::string& folder) {
  RemoveInsideFolder(RemoveTrailingSeparators(folder), VisibleWritable(false));
}

void CreateFolderPath(const std::string& path) { platform::MakeMissingFolders(path, 0777); }

void SweepStaleWorkFolders(const std::string& root) {
  const int fd = OpenFolderNoFollow(AT_FDCWD, RemoveTrailingSeparators(root));
  if (fd < 0) return;
  // One snapshot of the root, each entry tried once: a folder that cannot be
  // deleted is not met again, so the sweep always ends.
  const std::vector<FolderEntry> entries = ReadVisibleEntries(fd);
  const std::string base = AddTrailingBackslash(root);
  for (const FolderEntry& e : entries) {
    const Leftover leftover = LeftoverOf(e.name);
    if (leftover.kind == LeftoverKind::kNone || ProcessIsAlive(leftover.owner)) continue;
    struct stat st;
    if (::fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool folder = leftover.kind == LeftoverKind::kWorkFolder && S_ISDIR(st.st_mode);
    const bool socket = leftover.kind == LeftoverKind::kHandoffSocket && S_ISSOCK(st.st_mode);
    if (folder) {
      DeleteWorkFolderTree(base + e.name);
    } else if ((socket || S_ISLNK(st.st_mode)) && !CheckFsFault(FsOp::Remove, base + e.name)) {
      // A link is removed itself; what it points to is never looked at.
      ::unlinkat(fd, e.name.c_str(), 0);
    }
  }
  ::close(fd);
}

}  // namespace folivant
