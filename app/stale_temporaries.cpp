#include "app/stale_temporaries.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/work_folders.h"
#include "platform/file_io.h"
#include "platform/folder_entries.h"
#include "platform/temp_root.h"
#include "platform/unique_fd.h"

namespace folivant {
namespace {

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The names of the folder's entries that have the temporary's form; those
// read before a failure to read on are still taken.
std::vector<std::string> TemporaryNames(int dir_fd, const TemporaryNameTest& is_temporary) {
  std::vector<std::string> names;
  platform::FolderEntryReader reader(dir_fd);
  for (platform::FolderEntry entry; reader.Next(entry);) {
    if (is_temporary(entry.name)) names.push_back(std::move(entry.name));
  }
  return names;
}

// Removes `name` from the folder when it is stale; true when it went.
bool RemoveWhenStale(int dir_fd, const std::string& name, const timespec& started) {
  struct stat seen;
  // Never through a link: a link named like a temporary is left as it is.
  if (::fstatat(dir_fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(seen.st_mode) || !Before(seen.st_mtim, started)) return false;

  const platform::UniqueFd file(::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened;
  if (!file.ok() || ::fstat(file.get(), &opened) != 0 || !SameFile(seen, opened)) return false;
  // A writer holds this lock until its temporary has been renamed into place.
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;
  // A write that ended just before the lock was taken renamed the file away;
  // whatever has the name now is not what was checked.
  struct stat now;
  if (::fstatat(dir_fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, now)) return false;
  return ::unlinkat(dir_fd, name.c_str(), 0) == 0;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder, const timespec& started) {
  if (folder.empty()) return 0;
  const platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.ok()) return 0;
  return RemoveStaleTemporariesIn(dir.get(), started, platform::IsWriteTemporaryName);
}

int RemoveStaleTemporariesIn(int folder_fd, const timespec& started, const TemporaryNameTest& is_temporary) {
  int removed = 0;
  for (const std::string& name : TemporaryNames(folder_fd, is_temporary)) {
    if (RemoveWhenStale(folder_fd, name, started)) ++removed;
  }
  return removed;
}

std::vector<std::string> OwnStoredFileFolders() {
  std::vector<std::string> folders;
  for (const std::string& folder : {GetUserDataFolder(), platform::PrivateCacheRoot(), platform::PrivateTempRoot()}) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  return folders;
}

}  // namespace folivant
