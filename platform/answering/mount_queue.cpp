#include "platform/answering/mount_queue.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/mount_table.h"
#include "platform/mounted_volumes.h"
#include "platform/path_parts.h"

namespace folivant::platform {
namespace {

// --- The mount table, by its text --------------------------------------------

// The mount points of the table, longest first, read again only when the
// kernel says the table changed: the table file, kept open, then polls with
// POLLPRI (the poll itself takes the news). Reading the table never waits on
// a mount.
struct MountPoints {
  std::mutex mutex;
  int fd = -2;  // -2: not opened yet; -1: could not be
  bool read = false;
  std::vector<std::string> longest_first;
};

// Never destroyed: questions may still be asked while the program ends.
MountPoints& Points() {
  static auto* points = new MountPoints;
  return *points;
}

std::vector<std::string> LongestFirst(const std::vector<MountEntry>& table) {
  std::vector<std::string> points;
  points.reserve(table.size());
  for (const MountEntry& entry : table) points.push_back(entry.mount_point);
  std::sort(points.begin(), points.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// The table through the descriptor kept open, from its start.
bool ReadTable(int fd, std::string& text) {
  text.clear();
  char buffer[16384];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

// --- The queues --------------------------------------------------------------

struct Mount {
  int running = 0;
  std::deque<MountQuestion> waiting;
};

struct Queues {
  std::mutex mutex;
  std::unordered_map<std::string, Mount> mounts;  // by mount point
};

// Never destroyed: a question that hangs may end while the program ends.
Queues& TheQueues() {
  static auto* queues = new Queues;
  return *queues;
}

bool Abandoned(const MountQuestion& question) { return question.abandoned && question.abandoned(); }

// Runs `question`, then the next wanted one of its mount, until it has none.
void Work(const std::string& mount_point, MountQuestion question) {
  Queues& queues = TheQueues();
  for (;;) {
    question.run();
    question = MountQuestion();
    const std::lock_guard<std::mutex> lock(queues.mutex);
    Mount& mount = queues.mounts[mount_point];
    while (!mount.waiting.empty() && !question.run) {
      MountQuestion next = std::move(mount.waiting.front());
      mount.waiting.pop_front();
      if (!Abandoned(next)) question = std::move(next);
    }
    if (!question.run) {
      if (--mount.running == 0) queues.mounts.erase(mount_point);
      return;
    }
  }
}

}  // namespace

std::string MountPointOf(const std::string& path) {
  if (!path.starts_with('/')) return {};
  const std::string absolute = AbsolutePath(path, DotNames::kResolved);
  MountPoints& points = Points();
  const std::lock_guard<std::mutex> lock(points.mutex);
  if (points.fd == -2) points.fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  bool changed = !points.read;
  if (points.fd >= 0) {
    pollfd asked{points.fd, POLLPRI, 0};
    if (::poll(&asked, 1, 0) > 0 && (asked.revents & (POLLPRI | POLLERR)) != 0) changed = true;
  } else {
    // No descriptor to be told by: the table is read each time.
    changed = true;
  }
  if (changed) {
    std::string text;
    if (points.fd >= 0 && ReadTable(points.fd, text)) {
      points.longest_first = LongestFirst(ParseMountInfo(text));
    } else {
      points.longest_first = LongestFirst(ReadMountTable());
    }
    points.read = true;
  }
  for (const std::string& point : points.longest_first) {
    if (IsInsideFolder(point, absolute)) return point;
  }
  return {};
}

void RunOnMount(const std::string& path, MountQuestion question) {
  std::string mount_point = MountPointOf(path);
  Queues& queues = TheQueues();
  std::unique_lock<std::mutex> lock(queues.mutex);
  Mount& mount = queues.mounts[mount_point];
  if (mount.running >= kMountRunning) {
    // Those no longer wanted make room for the newer one.
    std::erase_if(mount.waiting, Abandoned);
    mount.waiting.push_back(std::move(question));
    return;
  }
  // Held apart from the thread's function, so that it is still there if no
  // thread can be made.
  auto held = std::make_shared<MountQuestion>(std::move(question));
  try {
    std::thread([mount_point, held] { Work(mount_point, std::move(*held)); }).detach();
    ++mount.running;
    return;
  } catch (const std::system_error&) {
  }
  if (mount.running > 0) {
    // A thread of the mount takes it once its question ends.
    mount.waiting.push_back(std::move(*held));
    return;
  }
  queues.mounts.erase(mount_point);
  lock.unlock();
  if (held->refused) held->refused();
}

}  // namespace folivant::platform
