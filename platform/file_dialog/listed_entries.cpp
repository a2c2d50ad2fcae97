#include "platform/file_dialog/listed_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/answering/mount_queue.h"
#include "platform/answering/path_walk.h"
#include "platform/file_dialog/chunked_work.h"
#include "platform/folder_entries.h"
#include "platform/fs_fault.h"
#include "platform/path_parts.h"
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

void Describe(const struct stat& info, ListedEntry& listed) {
  listed.folder = S_ISDIR(info.st_mode);
  if (S_ISREG(info.st_mode)) listed.size = static_cast<std::uint64_t>(info.st_size);
  listed.modified_ns = NanosecondsOf(info.st_mtim);
}

// The path of the folder open as `fd`, as the kernel names it: without
// links; empty when it cannot tell.
std::string OpenFolderPath(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string path(4096, '\0');
  const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path[0] != '/') return {};
  path.resize(static_cast<std::size_t>(length));
  // A folder removed while open is named with " (deleted)" after it.
  if (path.ends_with(" (deleted)")) return {};
  return path;
}

// Whether the link `listed` of the folder open as `fd` (`where`, on
// `mount`) is followed here: its way stays on the folder's own mount. Then
// it is described, or marked `missing` when it leads nowhere.
bool LinkFollowedHere(int fd, ListedEntry& listed, const std::string& mount, const std::string& where, char& missing) {
  if (where.empty()) return false;
  std::string target(4096, '\0');
  const ssize_t length = ::readlinkat(fd, listed.name.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return false;
  target.resize(static_cast<std::size_t>(length));
  // Walked from the folder, which holds no link.
  PathWalk walk = BeginLinkWalk(where, target);
  if (!WalkOn(walk, mount) || walk.mount != mount) return false;
  struct stat info {};
  if (::fstatat(fd, listed.name.c_str(), &info, 0) != 0) {
    missing = 1;
    return true;
  }
  Describe(info, listed);
  return true;
}

// The entries of one read still to ask, shared by the read's thread and
// its helpers, which the mount queue may run after the read ended.
struct EntryWork {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t next = 0;
  std::size_t count = 0;
  int asking = 0;  // entries being asked now
  // Which entries were asked, and how many.
  std::vector<char> asked;
  std::size_t answered = 0;
  // Gives the entries answered so far once their time came
  // (EntryAsking::came); called by whoever asked an entry, while still
  // counted as asking, and by one at a time (`giving`): the rows come in
  // order, and before the whole listing. Null: none given.
  std::function<void()> give;
  std::mutex giving;
  std::size_t given = 0;  // answered when last given, under `mutex`
  std::chrono::steady_clock::time_point give_at;
  // No entry is taken any more: all are, or no one wants the listing.
  bool stopped = false;
  // Asks entry i; set while the read's thread waits for its entries.
  std::function<void(std::size_t)> ask;
  std::function<bool()> left;
};

// Asks the next entry no one took yet; false when there is none, or the
// listing is no longer wanted.
bool AskNextEntry(EntryWork& work) {
  std::function<bool()> left;
  {
    const std::lock_guard<std::mutex> lock(work.mutex);
    if (work.stopped || work.next >= work.count) return false;
    left = work.left;
  }
  // Asked outside the lock: it looks at the readers' states.
  const bool unwanted = left && left();
  std::size_t i = 0;
  {
    const std::lock_guard<std::mutex> lock(work.mutex);
    if (unwanted) work.stopped = true;
    if (work.stopped || work.next >= work.count) return false;
    i = work.next++;
    ++work.asking;
  }
  work.ask(i);
  {
    const std::lock_guard<std::mutex> lock(work.mutex);
    work.asked[i] = 1;
    ++work.answered;
  }
  if (work.give) {
    // Another asker giving meanwhile leaves the entry to the next time.
    const std::unique_lock<std::mutex> giving(work.giving, std::try_to_lock);
    if (giving.owns_lock()) work.give();
  }
  {
    const std::lock_guard<std::mutex> lock(work.mutex);
    --work.asking;
  }
  work.idle.notify_all();
  return true;
}

// Once the read's thread has asked its entries this long, helpers ask the
// rest beside it: a local disk answers a small folder before.
constexpr std::chrono::milliseconds kHelpAfter{5};

// How long after its read began, and then how often, a folder whose
// entries take a while gives those answered so far (EntryAsking::came).
constexpr std::chrono::milliseconds kShowEvery{200};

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

bool DescribeEntryAt(const std::string& path, ListedEntry& entry) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  Describe(info, entry);
  entry.answered = true;
  return true;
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

int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries, FolderStamp& stamp,
                      EntriesLeading leading) {
  EntryAsking alone;
  return ReadListedEntries(path, entries, stamp, leading, alone);
}

int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries, FolderStamp& stamp,
                      EntriesLeading leading, EntryAsking& asking) {
  asking.was_left = false;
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
  // Names only: each entry is asked below, once, side by side on a slow
  // share; a folder that records no kinds would have each asked here first.
  std::vector<FolderEntry> read;
  if (!ReadFolderEntries(fd, read, {.recorded_kinds = true})) return errno;
  entries.reserve(read.size());
  // Whether each entry is a folder, as the folder records it; for a mount
  // point, the kind of what it covers, which is the mount's own kind (the
  // kernel mounts a folder only over a folder). A folder that records no
  // kinds tells none: its mount points are asked apart.
  std::vector<char> recorded_folder(read.size(), 0);
  for (std::size_t i = 0; i < read.size(); ++i) {
    recorded_folder[i] = read[i].is_folder ? 1 : 0;
    entries.emplace_back().name = std::move(read[i].name);
  }
  const bool apart = leading == EntriesLeading::kAskedApart;
  // Where the folder is, without its links (the kernel names the folder
  // open), and the mount points right inside it.
  const std::string where = OpenFolderPath(fd);
  const std::string mount = apart && !where.empty() ? MountPointOf(where) : std::string();
  std::vector<std::string> mounted = apart && !where.empty() ? MountPointsIn(where) : std::vector<std::string>();
  std::sort(mounted.begin(), mounted.end());
  // The steps are told one entry at a time only where one thread asks them.
  const bool steps = entries.size() < kStatsPerThread;
  // Told by where the entries are, as the queue places the questions.
  const std::string named = AddTrailingBackslash(where.empty() ? AbsolutePath(path, DotNames::kKept) : where);
  // What each entry names, through a link; a broken link, or an entry
  // removed since the directory was read, names nothing to list.
  std::vector<char> missing(entries.size(), 0);
  const auto ask = [&](std::size_t i) {
    ListedEntry& listed = entries[i];
    if (steps) AskingNow(named + listed.name);
    struct stat info {};
    if (apart) {
      if (std::binary_search(mounted.begin(), mounted.end(), listed.name)) {
        // A mount point: its lstat would ask the mount it leads to. One
        // over a folder is a folder, as the mount table and the folder
        // tell without asking it (its time unknown until it is entered);
        // one over a file is asked apart for its size.
        if (recorded_folder[i] != 0) {
          listed.folder = true;
        } else {
          listed.answered = false;
        }
        return;
      }
      if (::fstatat(fd, listed.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        missing[i] = 1;
        return;
      }
      if (S_ISLNK(info.st_mode)) {
        listed.answered = LinkFollowedHere(fd, listed, mount, where, missing[i]);
        return;
      }
    } else if (::fstatat(fd, listed.name.c_str(), &info, 0) != 0) {
      missing[i] = 1;
      return;
    }
    Describe(info, listed);
  };
  if (!steps) {
    ForEachPart(entries.size(), kStatsPerThread, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) ask(i);
    });
  } else {
    auto work = std::make_shared<EntryWork>();
    work->count = entries.size();
    work->asked.assign(entries.size(), 0);
    work->ask = ask;
    work->left = asking.left;
    // The entries answered so far, given when more came since last time
    // and their time came.
    work->give_at = std::chrono::steady_clock::now() + kShowEvery;
    if (asking.came) {
      work->give = [&work = *work, &entries, &missing, &came = asking.came] {
        std::vector<ListedEntry> so_far;
        {
          const std::lock_guard<std::mutex> lock(work.mutex);
          if (work.answered == work.given || std::chrono::steady_clock::now() < work.give_at) return;
          work.given = work.answered;
          // An entry asked has been written by its asker before it was
          // marked so, under the lock.
          for (std::size_t i = 0; i < entries.size(); ++i) {
            if (work.asked[i] != 0 && missing[i] == 0 && entries[i].answered) so_far.push_back(entries[i]);
          }
        }
        came(std::move(so_far));
        const std::lock_guard<std::mutex> lock(work.mutex);
        work.give_at = std::chrono::steady_clock::now() + kShowEvery;
      };
    }
    // Helpers are questions of the folder's own mount, placed by its mount
    // point: no walk of the folder's path asks the mount again.
    const std::string helpers_mount = apart && !where.empty() ? mount : std::string();
    bool helped = !asking.beside || helpers_mount.empty() || entries.size() < 2;
    const auto began = std::chrono::steady_clock::now();
    while (AskNextEntry(*work)) {
      if (helped || std::chrono::steady_clock::now() - began < kHelpAfter) continue;
      helped = true;
      std::size_t left_to_ask = 0;
      {
        const std::lock_guard<std::mutex> lock(work->mutex);
        left_to_ask = work->count - work->next;
      }
      const std::size_t helpers = std::min<std::size_t>(kMountRunning - 1, left_to_ask);
      for (std::size_t h = 0; h < helpers; ++h) {
        MountQuestion helper;
        helper.run = [work] {
          while (AskNextEntry(*work)) {
          }
        };
        // Not run once every entry is taken, or no one wants the listing.
        helper.abandoned = [work] {
          const std::lock_guard<std::mutex> lock(work->mutex);
          return work->stopped || work->next >= work->count;
        };
        helper.foremost = asking.foremost;
        // The read's thread asks what no helper took.
        helper.refused = [](int) {};
        RunOnMount(helpers_mount, std::move(helper));
      }
    }
    // The entries helpers still ask are waited for; a helper that runs
    // later finds none to take.
    std::unique_lock<std::mutex> lock(work->mutex);
    work->stopped = true;
    work->idle.wait(lock, [&work] { return work->asking == 0; });
    work->ask = nullptr;
    work->left = nullptr;
    work->give = nullptr;
    if (work->next < work->count) {
      lock.unlock();
      if (steps) AskingNow(RemoveTrailingSeparator(named));
      asking.was_left = true;
      entries.clear();
      return 0;
    }
  }
  if (steps) AskingNow(RemoveTrailingSeparator(named));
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
