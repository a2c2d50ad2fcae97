#include "platform/folder_contents.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/fs_fault.h"

namespace folivant::platform {
bool ReadFolderEntries(int folder_fd, std::vector<FolderEntry>& entries) {
  const int dir_fd = ::dup(folder_fd);
  if (dir_fd < 0) return false;
  DIR* dir = ::fdopendir(dir_fd);
  if (dir == nullptr) {
    ::close(dir_fd);
    return false;
  }
  ::rewinddir(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool is_folder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      is_folder = S_ISDIR(st.st_mode);
    }
    entries.push_back({name, is_folder});
  }
  ::closedir(dir);
  return true;
}

bool RemoveFolderContents(int folder_fd, const std::string& path) {
  std::vector<FolderEntry> entries;
  if (!ReadFolderEntries(folder_fd, entries)) return false;
  bool all_gone = true;
  for (const FolderEntry& e : entries) {
    const std::string entry_path = path + e.name;
    if (e.is_folder) {
      // O_NOFOLLOW: should the name have been swapped for a link since it
      // was read, the open fails instead of entering the link's target.
      const int sub = ::openat(folder_fd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) {
        all_gone = false;
        continue;
      }
      all_gone = RemoveFolderContents(sub, entry_path + "/") && all_gone;
      ::close(sub);
    }
    if (CheckFsFault(FsOp::Remove, entry_path) ||
        ::unlinkat(folder_fd, e.name.c_str(), e.is_folder ? AT_REMOVEDIR : 0) != 0) {
      all_gone = false;
    }
  }
  return all_gone;
}

}  // namespace folivant::platform
