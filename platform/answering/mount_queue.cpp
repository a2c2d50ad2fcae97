#include "platform/answering/mount_queue.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/answering/path_walk.h"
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

using Clock = std::chrono::steady_clock;

// An absolute path in the one spelling the queue compares: without "."
// names, doubled "/" or a "/" at its end ("/s/./lib//" and "/s/lib/" are
// "/s/lib"), so that a question and what an overdue one asks meet however
// either was written; empty for a relative path.
std::string Absolute(const std::string& path) {
  return path.starts_with('/') ? AbsolutePath(path, DotNames::kResolved) : std::string();
}

// A question running on a thread of the queue's.
struct Running {
  Clock::time_point began;
  // Gave its mount's place up; written under the queues' lock.
  std::atomic<bool> overdue{false};
  // What it asks now (AskingNow): the path it was placed by, then each step
  // its work tells of; empty while it asks nothing of its own.
  std::mutex step_mutex;
  std::string step;

  std::string Step() {
    const std::lock_guard<std::mutex> lock(step_mutex);
    return step;
  }
  void SetStep(const std::string& path) {
    std::string spelled = Absolute(path);
    const std::lock_guard<std::mutex> lock(step_mutex);
    step = std::move(spelled);
  }
};

struct Waiting {
  MountQuestion question;
  // Absolute: by its text until placed, then where its walk led; empty for
  // a relative one.
  std::string path;
  std::uint64_t number = 0;  // in the order asked
  // Where the path leads, while it is still walked (PathWalk); null for a
  // relative path, which is not walked.
  std::shared_ptr<PathWalk> walk;
  // In the queue of the mount its path leads to: nothing left to walk.
  bool placed = false;
};

struct Mount {
  // The questions holding the mount's places.
  std::vector<std::shared_ptr<Running>> places;
  std::deque<Waiting> waiting;
};

struct Queues {
  std::mutex mutex;
  std::unordered_map<std::string, Mount> mounts;  // by mount point
  // The questions that gave their places up, of every mount.
  std::vector<std::shared_ptr<Running>> overdue;
  MountQueueLimits limits;
  // The thread that watches the grace times, while one runs.
  bool watching = false;
  std::condition_variable wake_watch;
  std::uint64_t asked = 0;
};

// Never destroyed: a question that hangs may end while the program ends.
Queues& TheQueues() {
  static auto* queues = new Queues;
  return *queues;
}

bool Abandoned(const MountQuestion& question) { return question.abandoned && question.abandoned(); }

// Whether a question asking `path` (absolute) is to wait for an overdue
// question: `path` is what that one asks now, or lies below it, so asking
// would hang on the same thing. A path beside it (the folder whose entry
// hangs, another entry) does not wait, nor does a question for itself
// (`self`).
bool BehindPath(const Queues& queues, const std::string& path, const Running* self = nullptr) {
  if (path.empty()) return false;
  return std::any_of(queues.overdue.begin(), queues.overdue.end(), [&path, self](const auto& running) {
    if (running.get() == self) return false;
    const std::string step = running->Step();
    return !step.empty() && IsInsideFolder(step, path);
  });
}

bool Behind(const Queues& queues, const Waiting& waiting) { return BehindPath(queues, waiting.path); }

bool Foremost(const MountQuestion& question) { return question.foremost && question.foremost(); }

// Takes the question of `mount` to run next out of its queue: the first
// that may run now of those on view, else the first that may run; those
// no longer wanted leave it. Null `run` when none may.
Waiting TakeNext(const Queues& queues, Mount& mount) {
  std::erase_if(mount.waiting, [](const Waiting& queued) { return Abandoned(queued.question); });
  auto next = mount.waiting.end();
  for (auto it = mount.waiting.begin(); it != mount.waiting.end(); ++it) {
    if (Behind(queues, *it)) continue;
    if (next == mount.waiting.end()) next = it;
    if (Foremost(it->question)) {
      next = it;
      break;
    }
  }
  if (next == mount.waiting.end()) return {};
  Waiting taken = std::move(*next);
  mount.waiting.erase(next);
  return taken;
}

bool HasRunnable(const Queues& queues, const Mount& mount) {
  return std::any_of(mount.waiting.begin(), mount.waiting.end(),
                     [&queues](const Waiting& waiting) { return !Behind(queues, waiting); });
}

void Work(std::string mount_point, std::shared_ptr<Running> running, Waiting current);

// Starts `waiting` on a thread of its own, holding a place of `mount`.
// False when no thread could be made; `waiting` is then left as it was.
bool Launch(const std::string& mount_point, Mount& mount, Waiting& waiting) {
  auto running = std::make_shared<Running>();
  running->began = Clock::now();
  running->step = waiting.path;
  // Held apart from the thread's function, so that it is still there if no
  // thread can be made.
  auto held = std::make_shared<Waiting>(std::move(waiting));
  try {
    std::thread([mount_point, running, held] { Work(mount_point, running, std::move(*held)); }).detach();
  } catch (const std::system_error&) {
    waiting = std::move(*held);
    return false;
  }
  mount.places.push_back(std::move(running));
  return true;
}

// Runs the questions of `mount` that may run, while it has places free.
void Fill(Queues& queues, const std::string& mount_point, Mount& mount) {
  while (mount.places.size() < static_cast<std::size_t>(kMountRunning)) {
    Waiting next = TakeNext(queues, mount);
    if (!next.question.run) return;
    if (!Launch(mount_point, mount, next)) {
      // Tried again when a question ends or is asked.
      mount.waiting.push_front(std::move(next));
      return;
    }
  }
}

// The places of `mount` held past the grace time are given up, as far as
// the bound of overdue questions lets them, when a question waits that may
// run; then the places free are filled.
void Reclaim(Queues& queues, const std::string& mount_point, Mount& mount, Clock::time_point now) {
  if (!HasRunnable(queues, mount)) return;
  for (auto it = mount.places.begin(); it != mount.places.end();) {
    if (queues.overdue.size() >= static_cast<std::size_t>(queues.limits.overdue_ceiling)) break;
    if (now - (*it)->began < queues.limits.grace) {
      ++it;
      continue;
    }
    (*it)->overdue = true;
    queues.overdue.push_back(std::move(*it));
    it = mount.places.erase(it);
  }
  Fill(queues, mount_point, mount);
}

bool AllPastGrace(const Queues& queues, const Mount& mount, Clock::time_point now) {
  return std::all_of(mount.places.begin(), mount.places.end(),
                     [&](const auto& running) { return now - running->began >= queues.limits.grace; });
}

// Watches the grace times while a question that may run waits for a place:
// gives the places of the questions past it up (Reclaim), until no such
// question waits.
void Watch() {
  Queues& queues = TheQueues();
  std::unique_lock<std::mutex> lock(queues.mutex);
  for (;;) {
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> next;
    bool waiting = false;
    for (auto& [mount_point, mount] : queues.mounts) {
      Reclaim(queues, mount_point, mount, now);
      if (!HasRunnable(queues, mount)) continue;
      waiting = true;
      for (const auto& running : mount.places) {
        const Clock::time_point due = running->began + queues.limits.grace;
        if (due > now && (!next || due < *next)) next = due;
      }
    }
    if (!waiting) {
      queues.watching = false;
      return;
    }
    // Without a time to wait for, the places are all held past the grace
    // time at the bound: an overdue question ending, or a new one, wakes it.
    if (next) {
      queues.wake_watch.wait_until(lock, *next);
    } else {
      queues.wake_watch.wait(lock);
    }
  }
}

// Has the grace times watched, when a question that may run waits.
void StartWatch(Queues& queues) {
  if (queues.watching) {
    queues.wake_watch.notify_one();
    return;
  }
  try {
    std::thread(Watch).detach();
    queues.watching = true;
  } catch (const std::system_error&) {
    // Without it, places are given up as questions are asked.
  }
}

void DropIfIdle(Queues& queues, const std::string& mount_point) {
  const auto found = queues.mounts.find(mount_point);
  if (found != queues.mounts.end() && found->second.places.empty() && found->second.waiting.empty()) {
    queues.mounts.erase(found);
  }
}

// Puts `waiting` in the queue of `mount_point`, in the order asked, and
// runs it when it may. When it is refused, gives what is to be called, out
// of the lock, to tell it so.
std::function<void()> Enqueue(Queues& queues, const std::string& mount_point, Waiting waiting) {
  Mount& mount = queues.mounts[mount_point];
  // Those no longer wanted make room for the newer one.
  std::erase_if(mount.waiting, [](const Waiting& queued) { return Abandoned(queued.question); });
  const std::uint64_t number = waiting.number;
  // A question that comes from another mount's queue keeps its turn.
  const auto later = std::find_if(mount.waiting.begin(), mount.waiting.end(),
                                  [number](const Waiting& queued) { return queued.number > number; });
  mount.waiting.insert(later, std::move(waiting));
  const Clock::time_point now = Clock::now();
  Reclaim(queues, mount_point, mount, now);
  const auto found = std::find_if(mount.waiting.begin(), mount.waiting.end(),
                                  [number](const Waiting& queued) { return queued.number == number; });
  if (found == mount.waiting.end()) return {};  // it runs
  if (Behind(queues, *found)) return {};  // its turn comes when the one it waits for ends
  int error = 0;
  if (mount.places.empty()) {
    error = EAGAIN;  // no thread could be made, and none runs to take it
  } else if (queues.overdue.size() >= static_cast<std::size_t>(queues.limits.overdue_ceiling) &&
             AllPastGrace(queues, mount, now)) {
    error = ETIMEDOUT;
  }
  if (error == 0) {
    StartWatch(queues);
    return {};
  }
  auto refused = std::make_shared<MountQuestion>(std::move(found->question));
  mount.waiting.erase(found);
  DropIfIdle(queues, mount_point);
  return [refused, error] {
    if (refused->refused) refused->refused(error);
  };
}

// The question running on this thread, for AskingNow.
thread_local Running* asking = nullptr;

// Walks the path of `current` as far as the mount `mount_point` answers
// for it. True when it is to run here; false when it leads to another
// mount, whose queue it is to join.
bool WalkHere(const std::string& mount_point, Waiting& current) {
  if (!current.walk || current.placed) return true;
  const bool done = WalkOn(*current.walk, mount_point);
  current.placed = done;
  current.path = Absolute(current.walk->Path());
  if (done && current.walk->mount == mount_point) return true;
  return false;
}

// Runs `current`, then the next one of its mount that may run, while it
// holds a place. A question whose path leads to another mount joins that
// mount's queue instead, and frees the place. An overdue question's thread
// ends with it, and lets the questions behind it run.
void Work(std::string mount_point, std::shared_ptr<Running> running, Waiting current) {
  Queues& queues = TheQueues();
  asking = running.get();
  for (;;) {
    std::optional<Waiting> moved;
    const std::string asked = current.path;
    bool here = WalkHere(mount_point, current);
    if (here && current.path != asked) {
      // Led elsewhere on this mount: it may lie below what an overdue
      // question asks, which its text did not show.
      const std::lock_guard<std::mutex> lock(queues.mutex);
      here = !Behind(queues, current);
    }
    if (here) {
      running->SetStep(current.path);
      current.question.run();
    } else {
      moved = std::move(current);
    }
    current = Waiting();
    std::function<void()> refusal;
    std::unique_lock<std::mutex> lock(queues.mutex);
    if (moved) {
      const std::string to = moved->walk->mount;
      refusal = Enqueue(queues, to, std::move(*moved));
    }
    if (running->overdue) {
      std::erase(queues.overdue, running);
      // Those behind it, and those of mounts held at the bound, may run.
      bool waiting = false;
      for (auto& [point, mount] : queues.mounts) {
        Fill(queues, point, mount);
        waiting = waiting || HasRunnable(queues, mount);
      }
      if (waiting) StartWatch(queues);
      DropIfIdle(queues, mount_point);
      lock.unlock();
      if (refusal) refusal();
      return;
    }
    Mount& mount = queues.mounts[mount_point];
    Waiting next = TakeNext(queues, mount);
    if (!next.question.run) {
      std::erase(mount.places, running);
      DropIfIdle(queues, mount_point);
      lock.unlock();
      if (refusal) refusal();
      return;
    }
    running->began = Clock::now();
    running->SetStep(next.path);
    current = std::move(next);
    lock.unlock();
    if (refusal) refusal();
  }
}

}  // namespace

namespace {

// The mount points, longest first, as the table is now; under the lock of
// `points`.
const std::vector<std::string>& CurrentPoints(MountPoints& points) {
  // A table given in place of the system's (a test's) has no kernel to tell
  // of its changes: without a descriptor it is read each time.
  if (points.fd == -2) points.fd = MountTableReplaced() ? -1 : ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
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
  return points.longest_first;
}

}  // namespace

std::string MountPointOf(const std::string& path) {
  if (!path.starts_with('/')) return {};
  const std::string absolute = AbsolutePath(path, DotNames::kResolved);
  MountPoints& points = Points();
  const std::lock_guard<std::mutex> lock(points.mutex);
  for (const std::string& point : CurrentPoints(points)) {
    if (IsInsideFolder(point, absolute)) return point;
  }
  return {};
}

std::vector<std::string> MountPointsIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!folder.starts_with('/')) return names;
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  MountPoints& points = Points();
  const std::lock_guard<std::mutex> lock(points.mutex);
  for (const std::string& point : CurrentPoints(points)) {
    if (point.size() <= prefix.size() || !point.starts_with(prefix)) continue;
    const std::string name = point.substr(prefix.size());
    if (name.find('/') == std::string::npos) names.push_back(name);
  }
  return names;
}

void RunOnMount(const std::string& path, MountQuestion question) {
  Waiting waiting;
  waiting.question = std::move(question);
  waiting.path = Absolute(path);
  std::string mount_point;
  if (waiting.path.empty()) {
    mount_point = MountPointOf(path);
    waiting.placed = true;
  } else {
    waiting.walk = std::make_shared<PathWalk>(BeginWalk(path));
    mount_point = waiting.walk->mount;
  }
  Queues& queues = TheQueues();
  std::unique_lock<std::mutex> lock(queues.mutex);
  waiting.number = ++queues.asked;
  const std::function<void()> refusal = Enqueue(queues, mount_point, std::move(waiting));
  lock.unlock();
  if (refusal) refusal();
}

void AskingNow(const std::string& path) {
  Running* running = asking;
  if (running == nullptr) return;
  running->SetStep(path);
  if (!running->overdue) return;
  // Questions that waited for the step it left may run now.
  Queues& queues = TheQueues();
  const std::lock_guard<std::mutex> lock(queues.mutex);
  bool waiting = false;
  for (auto& [point, mount] : queues.mounts) {
    Fill(queues, point, mount);
    waiting = waiting || HasRunnable(queues, mount);
  }
  if (waiting) StartWatch(queues);
}

bool AskingWouldWait(const std::string& path) {
  Queues& queues = TheQueues();
  const std::lock_guard<std::mutex> lock(queues.mutex);
  // Asked before each step of a walk: most often nothing is overdue.
  if (queues.overdue.empty()) return false;
  return BehindPath(queues, Absolute(path), asking);
}

MountQueueLimits CurrentMountQueueLimits() {
  Queues& queues = TheQueues();
  const std::lock_guard<std::mutex> lock(queues.mutex);
  return queues.limits;
}

MountQueueLimits SetMountQueueLimits(const MountQueueLimits& limits) {
  Queues& queues = TheQueues();
  const std::lock_guard<std::mutex> lock(queues.mutex);
  const MountQueueLimits old = queues.limits;
  queues.limits = limits;
  queues.wake_watch.notify_one();
  return old;
}

}  // namespace folivant::platform
