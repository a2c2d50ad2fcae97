#include "imaging/page_mount_turns.h"

#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "imaging/background_work.h"

namespace folivant {
namespace {

using Clock = std::chrono::steady_clock;

// A job sleeps, rather than computes, while its thread wants a processor
// (runs, or waits for one in the processor's queue) less than one part in
// this many of the time that passes.
constexpr std::int64_t kWaitingShare = 8;

// How long the watching thread stays once no job runs, so that a reader
// turning pages does not make one for each page.
constexpr std::chrono::seconds kWatchLinger{2};

// The processor time a thread used, by its clock; -1 when it cannot be read.
std::int64_t ProcessorNs(clockid_t clock) {
  timespec spent{};
  if (clock_gettime(clock, &spent) != 0) return -1;
  return std::int64_t{spent.tv_sec} * 1000000000 + spent.tv_nsec;
}

// The start of a file of the kernel's about this process (never a file
// system that can hang, and no file of the user's: read without the fault
// layer); empty when it cannot be read.
std::string ProcText(const std::string& path, std::size_t at_most) {
  std::string text(at_most, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t got = ::read(fd, text.data(), text.size());
  ::close(fd);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

enum class ThreadState { kReady, kAsleep, kUnknown };

// Whether thread `tid` of this process is running or ready to run (state
// R) or not, by its stat line: "tid (name) state ...", where the name may
// hold anything but ends at the line's last ")"; unknown when the line
// cannot be read (every descriptor taken, say).
ThreadState StateOf(pid_t tid) {
  const std::string stat = ProcText("/proc/self/task/" + std::to_string(tid) + "/stat", 256);
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return ThreadState::kUnknown;
  return stat[name_end + 2] == 'R' ? ThreadState::kReady : ThreadState::kAsleep;
}

// How long thread `tid` wanted a processor so far, in nanoseconds: the
// time it ran plus the time it waited in a processor's queue, by the
// scheduler's statistics ("ran queued slices"); -1 when the kernel keeps
// none (a kernel that does not prints zeros).
std::int64_t WantedNs(pid_t tid) {
  const std::string stat = ProcText("/proc/self/task/" + std::to_string(tid) + "/schedstat", 128);
  long long ran = 0;
  long long queued = 0;
  if (std::sscanf(stat.c_str(), "%lld %lld", &ran, &queued) != 2 || ran <= 0 || queued < 0) return -1;
  return ran + queued;
}

// A job on a page worker; lives on the worker's stack while it runs.
struct RunningJob {
  std::string mount;
  // The worker thread and its processor clock; at the last look how long
  // it had wanted a processor by the scheduler's statistics, and how long
  // it had used one by the clock (each -1 when it could not be read then).
  pid_t tid = 0;
  bool has_clock = false;
  clockid_t clock{};
  Clock::time_point looked;
  std::int64_t wanted = -1;
  std::int64_t used = -1;
  // When the watch looks at it next: the grace time after it began, then
  // as long as it computes, a while after each look.
  Clock::time_point next_look;
  bool overdue = false;
  // The pool grew by one for it.
  bool grown = false;
};

struct WaitingJob {
  PageJobOnMount job;
  std::uint64_t number = 0;  // in the order started
};

struct MountTurn {
  // Its jobs on a page worker, and of those the overdue ones.
  int running = 0;
  int overdue = 0;
  // Urgent first, then in the order started.
  std::deque<WaitingJob> waiting;
};

struct Turns {
  std::mutex mutex;
  std::unordered_map<std::string, MountTurn> mounts;  // by mount point
  std::vector<RunningJob*> running;
  // Threads the pool grew by, one for each overdue job.
  int grown = 0;
  // Looks at jobs past their grace time, in all (for tests).
  std::uint64_t looks = 0;
  std::uint64_t started = 0;
  // The thread that looks at the running jobs, while there is one, and
  // when it looks next.
  bool watching = false;
  Clock::time_point watch_until = Clock::time_point::max();
  std::condition_variable wake;
};

// Never destroyed: a job that hangs may end while the program ends.
Turns& TheTurns() {
  static auto* turns = new Turns;
  return *turns;
}

bool Abandoned(const PageJobOnMount& job) { return job.abandoned && job.abandoned(); }

// The mount makes its next jobs wait: one of its jobs is overdue and it
// runs as many as it may.
bool Full(const MountTurn& turn) { return turn.overdue > 0 && turn.running >= kPageJobsOnWaitingMount; }

void Queue(MountTurn& turn, WaitingJob waiting) {
  const bool urgent = waiting.job.urgent;
  const std::uint64_t number = waiting.number;
  const auto after = std::find_if(turn.waiting.begin(), turn.waiting.end(), [&](const WaitingJob& queued) {
    if (queued.job.urgent != urgent) return urgent;
    return queued.number > number;
  });
  turn.waiting.insert(after, std::move(waiting));
}

// Takes out of the queue of `turn` the jobs to hand to the workers now:
// the abandoned ones, and as many as the mount may run.
std::vector<WaitingJob> TakeStartable(MountTurn& turn) {
  std::vector<WaitingJob> taken;
  for (auto it = turn.waiting.begin(); it != turn.waiting.end();) {
    if (Abandoned(it->job)) {
      taken.push_back(std::move(*it));
      it = turn.waiting.erase(it);
    } else {
      ++it;
    }
  }
  // Jobs handed on but not begun are not counted: one that finds its mount
  // full when it begins waits again, as it would have here.
  int room = turn.overdue > 0 ? kPageJobsOnWaitingMount - turn.running : static_cast<int>(turn.waiting.size());
  while (room > 0 && !turn.waiting.empty()) {
    taken.push_back(std::move(turn.waiting.front()));
    turn.waiting.pop_front();
    --room;
  }
  return taken;
}

void DropIfIdle(Turns& turns, const std::string& mount) {
  const auto found = turns.mounts.find(mount);
  if (found != turns.mounts.end() && found->second.running == 0 && found->second.waiting.empty())
    turns.mounts.erase(found);
}

// Reads how long `job`'s thread wanted a processor so far, and how long it
// used one (see RunningJob).
void Measure(RunningJob& job, std::int64_t& wanted, std::int64_t& used) {
  wanted = WantedNs(job.tid);
  used = job.has_clock ? ProcessorNs(job.clock) : -1;
}

// Whether `job` waited since the last look: its thread sleeps now (is not
// ready to run) and wanted a processor for next to none of the time
// between. A job that computes on a busy processor gets little of its
// time, but is ready to run all along, and waits in the processor's queue.
// What the scheduler's statistics cannot tell at this look (the kernel
// keeps none, or their file cannot be opened now: every descriptor taken)
// is told by the thread's processor clock, which needs no file. A look
// that cannot be made (neither can be read at both ends of the while, or
// the thread's state cannot be read) finds no wait: a job is overdue only
// when it is seen asleep. Under the turns' lock, while the job runs (its
// thread is alive).
bool Waited(RunningJob& job, Clock::time_point now) {
  std::int64_t wanted = -1;
  std::int64_t used = -1;
  Measure(job, wanted, used);
  const std::int64_t passed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - job.looked).count();
  bool known = true;
  std::int64_t spent = 0;
  if (wanted >= 0 && job.wanted >= 0) {
    spent = wanted - job.wanted;
  } else if (used >= 0 && job.used >= 0) {
    spent = used - job.used;
  } else {
    known = false;
  }
  job.looked = now;
  job.wanted = wanted;
  job.used = used;
  if (!known || spent * kWaitingShare >= passed) return false;
  // The time a thread waits in the processor's queue is counted once it
  // runs: the state tells of a wait not yet counted.
  return StateOf(job.tid) == ThreadState::kAsleep;
}

// Looks at the running jobs at their times: one that waited past the grace
// time becomes overdue, and the pool grows by one for it while the bound
// of overdue questions lets it. Ends once no job ran for a while.
void Watch() {
  pthread_setname_np(pthread_self(), "page turns");
  Turns& turns = TheTurns();
  // Since when no job ran; max while one runs. (Not an optional: GCC 12
  // takes its value as maybe uninitialized where it is read, in a Release
  // build.)
  Clock::time_point idle_since = Clock::time_point::max();
  std::unique_lock<std::mutex> lock(turns.mutex);
  for (;;) {
    // The mount queue's lock is never taken with this one held.
    lock.unlock();
    const platform::MountQueueLimits limits = platform::CurrentMountQueueLimits();
    const Clock::duration look_again = std::max<Clock::duration>(limits.grace / 4, std::chrono::milliseconds(10));
    lock.lock();
    const Clock::time_point now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    int grow = 0;
    for (RunningJob* job : turns.running) {
      if (!job->overdue) {
        if (now < job->next_look) {
          next = std::min(next, job->next_look);
          continue;
        }
        ++turns.looks;
        if (!Waited(*job, now)) {
          job->next_look = now + look_again;
          next = std::min(next, job->next_look);
          continue;
        }
        job->overdue = true;
        ++turns.mounts[job->mount].overdue;
      }
      if (!job->grown && turns.grown < limits.overdue_ceiling) {
        job->grown = true;
        ++turns.grown;
        ++grow;
      }
    }
    if (grow > 0) {
      // Looked at again once the pool has grown.
      turns.watch_until = Clock::time_point::min();
      lock.unlock();
      for (int i = 0; i < grow; ++i) PageWorkers().releaseThread();
      lock.lock();
      continue;
    }
    if (turns.running.empty()) {
      if (idle_since == Clock::time_point::max()) idle_since = now;
      if (now - idle_since >= kWatchLinger) {
        turns.watching = false;
        turns.watch_until = Clock::time_point::max();
        return;
      }
      next = idle_since + kWatchLinger;
    } else {
      idle_since = Clock::time_point::max();
    }
    // With no time to look at (every job overdue), a job beginning, a grown
    // one ending or the last one ending wakes it.
    turns.watch_until = next;
    if (next == Clock::time_point::max()) {
      turns.wake.wait(lock);
    } else {
      turns.wake.wait_until(lock, next);
    }
  }
}

// Has the running jobs watched: starts the watch, or wakes it when `due`
// comes before its next look.
void WatchFor(Turns& turns, Clock::time_point due) {
  if (turns.watching) {
    if (due < turns.watch_until) turns.wake.notify_one();
    return;
  }
  try {
    std::thread(Watch).detach();
    turns.watching = true;
    turns.watch_until = Clock::time_point::min();
  } catch (const std::system_error&) {
    // Without it no job becomes overdue: the jobs run on the pool as they
    // would without turns. Tried again as the next job begins.
  }
}

void Ended(RunningJob& me);

// On a page worker: runs `waiting` unless its mount is full, when it waits
// in the mount's queue.
void Begin(const std::string& mount, WaitingJob waiting) {
  if (Abandoned(waiting.job)) {
    waiting.job.run();
    return;
  }
  const std::chrono::milliseconds grace = platform::CurrentMountQueueLimits().grace;
  RunningJob me;
  me.mount = mount;
  me.looked = Clock::now();
  me.next_look = me.looked + grace;
  me.tid = ::gettid();
  me.has_clock = pthread_getcpuclockid(pthread_self(), &me.clock) == 0;
  Measure(me, me.wanted, me.used);
  Turns& turns = TheTurns();
  {
    const std::lock_guard<std::mutex> lock(turns.mutex);
    MountTurn& turn = turns.mounts[mount];
    if (Full(turn)) {
      // A job of the mount ends before the mount's turn is free: it hands
      // this one on then.
      Queue(turn, std::move(waiting));
      return;
    }
    ++turn.running;
    turns.running.push_back(&me);
    WatchFor(turns, me.next_look);
  }
  struct EndAfter {
    RunningJob& job;
    ~EndAfter() { Ended(job); }
  } end{me};
  waiting.job.run();
}

void Submit(const std::string& mount, WaitingJob waiting) {
  const int priority = waiting.job.urgent ? 1 : 0;
  PageWorkers().start([mount, waiting = std::move(waiting)]() mutable { Begin(mount, std::move(waiting)); },
                      priority);
}

void Ended(RunningJob& me) {
  Turns& turns = TheTurns();
  std::vector<WaitingJob> next;
  bool shrink = false;
  {
    const std::lock_guard<std::mutex> lock(turns.mutex);
    std::erase(turns.running, &me);
    MountTurn& turn = turns.mounts[me.mount];
    --turn.running;
    if (me.overdue) --turn.overdue;
    if (me.grown) {
      --turns.grown;
      shrink = true;
      // An overdue job the bound kept from growing the pool may now.
      const bool kept = std::any_of(turns.running.begin(), turns.running.end(),
                                    [](const RunningJob* job) { return job->overdue && !job->grown; });
      if (kept) turns.wake.notify_one();
    }
    // The watch waiting with no time set goes once no job runs.
    if (turns.running.empty() && turns.watch_until == Clock::time_point::max()) turns.wake.notify_one();
    next = TakeStartable(turn);
    DropIfIdle(turns, me.mount);
  }
  // Handed on before the pool shrinks back, from a job still running: the
  // pool is never seen idle while a job waits in a queue here.
  for (WaitingJob& job : next) Submit(me.mount, std::move(job));
  if (shrink) PageWorkers().reserveThread();
}

}  // namespace

void StartPageJobOnMount(PageJobOnMount job) {
  const std::string mount = platform::MountPointOf(job.path);
  WaitingJob waiting;
  waiting.job = std::move(job);
  Turns& turns = TheTurns();
  {
    const std::lock_guard<std::mutex> lock(turns.mutex);
    waiting.number = ++turns.started;
    const auto found = turns.mounts.find(mount);
    if (found != turns.mounts.end() && Full(found->second)) {
      Queue(found->second, std::move(waiting));
      return;
    }
  }
  Submit(mount, std::move(waiting));
}

PageJobTurnsSeen PageJobTurnsSeenForTest() {
  Turns& turns = TheTurns();
  const std::lock_guard<std::mutex> lock(turns.mutex);
  PageJobTurnsSeen seen;
  seen.looks = turns.looks;
  seen.overdue = static_cast<int>(
      std::count_if(turns.running.begin(), turns.running.end(), [](const RunningJob* job) { return job->overdue; }));
  seen.running = static_cast<int>(turns.running.size());
  seen.grown = turns.grown;
  for (const auto& [mount, turn] : turns.mounts) seen.queued += static_cast<int>(turn.waiting.size());
  return seen;
}

void LetAbandonedPageJobsGo() {
  Turns& turns = TheTurns();
  std::vector<std::pair<std::string, WaitingJob>> freed;
  {
    const std::lock_guard<std::mutex> lock(turns.mutex);
    for (auto& [mount, turn] : turns.mounts) {
      for (auto it = turn.waiting.begin(); it != turn.waiting.end();) {
        if (Abandoned(it->job)) {
          freed.emplace_back(mount, std::move(*it));
          it = turn.waiting.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  for (auto& [mount, waiting] : freed) Submit(mount, std::move(waiting));
}

}  // namespace folivant
