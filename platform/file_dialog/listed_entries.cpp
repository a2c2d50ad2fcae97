#include "platform/file_dialog/listed_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs_fault.h"

namespace folivant::platform {

int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries) {
  entries.clear();
  if (const int fault = CheckFsFault(FsOp::Open, path)) return fault;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  int error = 0;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    struct stat info {};
    // Through a link to what it names; a broken link, or an entry removed
    // since the directory was read, names nothing to list.
    if (::fstatat(fd, name, &info, 0) != 0) continue;
    ListedEntry listed;
    listed.name.assign(name);
    listed.folder = S_ISDIR(info.st_mode);
    if (S_ISREG(info.st_mode)) listed.size = static_cast<std::uint64_t>(info.st_size);
    listed.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    entries.push_back(std::move(listed));
  }
  ::closedir(dir);
  if (error != 0) entries.clear();
  return error;
}

}  // namespace folivant::platform
