#include "platform/file_dialog/listed_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_dialog/chunked_work.h"
#include "platform/fs_fault.h"

namespace folivant::platform {
namespace {

// Entries a thread stats at least, for a large folder spread over a few.
constexpr std::size_t kStatsPerThread = 4096;

}  // namespace

int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries) {
  entries.clear();
  if (const int fault = CheckFsFault(FsOp::Open, path)) return fault;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The stats below use their own descriptor: the directory stream owns
  // this one.
  const int stat_fd = ::dup(fd);
  DIR* dir = stat_fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    if (stat_fd >= 0) ::close(stat_fd);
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
    entries.emplace_back().name.assign(name);
  }
  ::closedir(dir);
  if (error != 0) {
    ::close(stat_fd);
    entries.clear();
    return error;
  }
  // What each entry names, through a link; a broken link, or an entry
  // removed since the directory was read, names nothing to list.
  std::vector<char> missing(entries.size(), 0);
  ForEachPart(entries.size(), kStatsPerThread, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      ListedEntry& listed = entries[i];
      struct stat info {};
      if (::fstatat(stat_fd, listed.name.c_str(), &info, 0) != 0) {
        missing[i] = 1;
        continue;
      }
      listed.folder = S_ISDIR(info.st_mode);
      if (S_ISREG(info.st_mode)) listed.size = static_cast<std::uint64_t>(info.st_size);
      listed.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    }
  });
  ::close(stat_fd);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (missing[i] == 0) {
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
  }
  entries.resize(kept);
  return 0;
}

}  // namespace folivant::platform
