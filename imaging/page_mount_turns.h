#pragma once
// Page jobs in the turn of the mount they read.
//
// A page job reads its document's file system (a loose picture looked for
// and decoded from its path, a container entry extracted); a share that
// stops answering holds every job that reads it for as long. Unbounded,
// its jobs would take every page worker, and the pages of every other
// document would wait for the share. So:
//
// - A job that has waited (used next to no processor time) for longer than
//   the mount queue's grace time is "overdue": its worker no longer counts
//   against the pool, which grows by one thread until the job ends, up to
//   the mount queue's bound of overdue questions. A job that computes (a
//   large local page decoding for a while) is never overdue, so the pages
//   of a local document run on exactly the pool's threads, as before.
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

}  // namespace folivant
