#include "platform/file_dialog/listed_entries.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_dialog/chunked_work.h"
#include "platform/folder_entries.h"
#include "platform/fs_fault.h"
#include "platform/unique_fd.h"

namespace folivant::platform {
namespace {

// Entries a thread stats at least, for a large folder spread over a few.
constexpr std::size_t kStatsPerThread = 4096;

// Times this close to the moment a stamp was taken may still change
// without showing it: a coarse file system keeps its times in steps of up
// to two seconds.
constexpr std::int64_t kSettledNs = 3'000'000'000;

std::int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return NanosecondsOf(now);
}

void Stamp(const struct stat& info, std::int64_t taken_ns, FolderStamp& stamp) {
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.modified_ns = NanosecondsOf(info.st_mtim);
  stamp.changed_ns = NanosecondsOf(info.st_ctim);
  stamp.taken_ns = taken_ns;
}

}  // namespace

std::int64_t NanosecondsOf(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool Unchanged(const FolderStamp& then, const FolderStamp& now) {
  return then.device == now.device && then.inode == now.inode && then.modified_ns == now.modified_ns &&
         then.changed_ns == now.changed_ns && then.taken_ns - then.modified_ns > kSettledNs;
}

int StampFolder(const std::string& path, FolderStamp& stamp) {
  if (const int fault = CheckFsFault(FsOp::Stat, path); fault != 0) return fault;
  const std::int64_t taken = NowNs();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  Stamp(info, taken, stamp);
  return 0;
}

int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries) {
  FolderStamp stamp;
  return ReadListedEntries(path, entries, stamp);
}

int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries, FolderStamp& stamp) {
  entries.clear();
  stamp = FolderStamp();
  int error = 0;
  const UniqueFd folder = OpenFolderToRead(path, error);
  if (!folder.ok()) return error;
  const int fd = folder.get();
  {
    const std::int64_t taken = NowNs();
    struct stat info {};
    if (::fstat(fd, &info) == 0) Stamp(info, taken, stamp);
  }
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
      listed.modified_ns = NanosecondsOf(info.st_mtim);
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
