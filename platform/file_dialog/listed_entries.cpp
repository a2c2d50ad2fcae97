#include "platform/file_dialog/listed_entries.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_dialog/chunked_work.h"
#include "platform/folder_entries.h"
#include "platform/unique_fd.h"

namespace folivant::platform {
namespace {

// Entries a thread stats at least, for a large folder spread over a few.
constexpr std::size_t kStatsPerThread = 4096;

}  // namespace

int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries) {
  entries.clear();
  int error = 0;
  const UniqueFd folder = OpenFolderToRead(path, error);
  if (!folder.ok()) return error;
  const int fd = folder.get();
  std::vector<FolderEntry> read;
  if (!ReadFolderEntries(fd, read)) return errno;
  entries.reserve(read.size());
  for (FolderEntry& entry : read) entries.emplace_back().name = std::move(entry.name);
  // What each entry names, through a link; a broken link, or an entry
  // removed since the directory was read, names nothing to list.
  std::vector<char> missing(entries.size(), 0);
  ForEachPart(entries.size(), kStatsPerThread, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      ListedEntry& listed = entries[i];
      struct stat info {};
      if (::fstatat(fd, listed.name.c_str(), &info, 0) != 0) {
        missing[i] = 1;
        continue;
      }
      listed.folder = S_ISDIR(info.st_mode);
      if (S_ISREG(info.st_mode)) listed.size = static_cast<std::uint64_t>(info.st_size);
      listed.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    }
  });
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
