#pragma once
// Page jobs in the turn of the mount they read.
//
// A page job reads its document's file system (a loose picture looked for
// and decoded from its path, a container entry extracted); a share that
// stops answering holds every job that reads it for as long. Unbounded,
// its jobs would take every page worker, and the pages of every other
// document would wait for the share. So:
//
// - A job is "overdue" once it sleeps on its file system past the mount
//   queue's grace time: the watch looks at it the grace time after it
//   began, then every quarter of it (at least 10 ms), and takes it as
//   overdue at the first look where its thread is not ready to run (it
//   sleeps in the kernel: a read of a share that does not answer, or any
//   other wait that blocks it, a lock among them) and, since the last
//   look, ran or waited in a processor's queue for less than an eighth of
//   the time (the scheduler's statistics of the thread; where the kernel
//   keeps none, or they cannot be read at a look, the time it ran by its
//   processor clock). A look that cannot be made (the thread's state
//   unreadable, every descriptor of the process taken, say) finds no
//   wait. A job that
//   computes is ready to run all along, however little of a busy
//   processor it gets, and is never overdue; one that reads a disk that
//   answers sleeps for short whiles between its computing, and is overdue
//   only when the disk keeps it asleep for seven eighths of a look's time
//   and at the look. An overdue job stays
//   so until it ends; its worker no longer counts against the pool, which
//   grows by one thread until the job ends, up to the mount queue's bound
//   of overdue questions. So the pages of a local document run on exactly
//   the pool's threads.
// - A mount with an overdue job runs at most kPageJobsOnWaitingMount jobs
//   at once; the ones after them wait in its queue without a thread (the
//   urgent ones first, then in the order started) and go to the pool as its
//   jobs end. A share that hangs so holds no more than the jobs it began
//   before it was seen to wait, and no more than that bound after.
// - No job is ever refused: a job waits for its turn, however long.
// - A job no longer wanted (cancelled) skips its mount's turn: it runs at
//   once, where it only puts itself away.
//
// The mount of a job is found by the text of the path it reads (MountPointOf),
// which asks no file system.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/answering/mount_queue.h"

namespace folivant {

struct PageJobOnMount {
  // The path the job reads; its mount's turn is the one it waits for.
  // Empty: a job that reads no file system of its own.
  std::string path;
  // A page the reader waits for: goes before the jobs queued.
  bool urgent = false;
  // The job, run on a page worker.
  std::function<void()> run;
  // True once no one wants the job: it no longer waits for its mount's
  // turn (`run` then only puts it away). Asked under the turns' lock.
  std::function<bool()> abandoned;
};

// How many page jobs a mount runs at once while one of them is overdue.
inline constexpr int kPageJobsOnWaitingMount = platform::kMountRunning;

// Runs `job` on a page worker in its mount's turn (see above).
void StartPageJobOnMount(PageJobOnMount job);

// Jobs waiting in their mount's queue that are abandoned now go to the
// page workers at once (call after cancelling jobs).
void LetAbandonedPageJobsGo();

// What the watch of the running jobs found, for tests.
struct PageJobTurnsSeen {
  // Its looks at jobs past their grace time so far, in all.
  std::uint64_t looks = 0;
  // The jobs running now, of those the overdue ones, and the threads the
  // pool grew by now.
  int running = 0;
  int overdue = 0;
  int grown = 0;
  // The jobs waiting in their mount's queue now.
  int queued = 0;
};
PageJobTurnsSeen PageJobTurnsSeenForTest();

}  // namespace folivant
