#pragma once
// The program's questions to the file system (what a path is, a
// folder's entries), run off the interface thread and held in turn by the
// mount they ask. A mount that does not answer makes every question on it
// wait; unbounded, each distinct path asked would hold a thread of its own
// for as long, one more for each keystroke of a path typed deeper. Here a
// mount runs a few questions at once (a healthy disk still answers several
// askers side by side), and the ones after them wait in its queue without a
// thread. A thread that ends a question takes the next one of its mount, so
// once a mount answers again its queue drains without making threads.
//
// The mount of a path is found without asking a mount the path does not
// lead to: by its text (the longest mount point of the mount table that
// holds it), then, from a place of that mount, by walking it name by name
// (path_walk.h), so that a path through a symbolic link into another mount
// waits in the queue of the mount it reaches: a link on a healthy mount to
// one that hangs holds no place of the healthy one. Hence:
//
// - A question still running a grace time after it began gives its place
//   up once another question of its mount waits for one; it goes on as
//   "overdue", and its answer still comes whenever it ends. Questions of a
//   mount that answers are so held back at most the grace time.
// - A question for a path that is, or lies below, what an overdue question
//   asks now (AskingNow: a folder read asks the folder, then each entry)
//   waits for that one to move on or end before it runs: it would hang as
//   well, and makes no thread meanwhile. Both paths are compared as
//   written without "." names, doubled "/" or a "/" at the end, so that
//   "/s/lib/", "/s//lib" and "/s/./lib" are the one folder "/s/lib". Paths typed deeper into a folder
//   that hangs so hold one thread, not one each; the folder whose one entry
//   hangs, and the entries beside it, do not wait.
// - The overdue questions of the whole program are bounded. At the bound,
//   an overdue question keeps its place, and a question asked for a mount
//   whose every place is held past the grace time is answered at once as
//   not answering (ETIMEDOUT) instead of waiting; those already waiting
//   keep their turn. As questions wait in the queue of the mount they
//   reach, the places of a mount that answers are never all held so.
//
// The threads of the program's questions are so at most kMountRunning for
// each mount asked plus the bound, and one that watches the grace times
// while a question waits for a place.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace folivant::platform {

struct MountQuestion {
  // The question, run on a thread of the queue's.
  std::function<void()> run;
  // Asked while the question waits in the queue, under the queue's lock,
  // when a newer question comes for the same mount and before the question
  // would run: true when no asker wants its answer any more. It then leaves
  // the queue without running; the function itself puts away what the
  // question had left behind. Null: always wanted.
  std::function<bool()> abandoned;
  // Called instead of `run`, on the caller's thread before RunOnMount
  // returns, with why the question cannot run: EAGAIN when no thread can
  // be made for it and none of its mount runs to take it later; ETIMEDOUT
  // when its mount does not answer and the program holds as many overdue
  // questions as it may (see above).
  std::function<void(int error)> refused;
  // Asked under the queue's lock when a place of its mount is free and
  // several questions wait for it: true while the question's answer is
  // what a window shows now (the folder a dialog shows). Such questions go
  // ahead of the others waiting on their mount (wanted, but for what is no
  // longer or not yet on view), in the order asked among themselves. Null:
  // never.
  std::function<bool()> foremost;
};

// Runs `question` for `path` on a thread once the mount `path` leads to
// runs fewer than kMountRunning questions, in the order asked but those on
// view first (MountQuestion::foremost; see above for the questions that
// wait longer, or are refused).
void RunOnMount(const std::string& path, MountQuestion question);

// How many questions of one mount run at once.
inline constexpr int kMountRunning = 4;

// The times and bounds of the queue; the defaults serve the program, a
// test may shorten them.
struct MountQueueLimits {
  // How long a question holds its mount's place while it does not answer.
  std::chrono::milliseconds grace{400};
  // How many overdue questions the whole program holds at most.
  int overdue_ceiling = 16;
};
MountQueueLimits CurrentMountQueueLimits();
// Sets the limits, for the questions asked from now on; gives the old ones.
MountQueueLimits SetMountQueueLimits(const MountQueueLimits& limits);

// The mount point `path` (absolute) lies on, by the text of the path and of
// the mount table; "" for a relative path, or when the table cannot be
// read. The table is read again only when the kernel says it changed.
std::string MountPointOf(const std::string& path);

// The names of the mount points right inside `folder` (absolute, as the
// mount table writes it), by the table's text.
std::vector<std::string> MountPointsIn(const std::string& folder);

// Tells the queue what the question running on this thread asks now (an
// absolute path), for the questions that wait while it hangs (see above);
// "" while it asks nothing of its own (it waits for other questions).
// Nothing on a thread that runs no question of the queue's.
void AskingNow(const std::string& path);

// Whether a question asked now for `path` (absolute) would wait for an
// overdue one, as it asks `path` or a folder above it (see above); the
// question running on this thread is left aside. A question that goes from
// path to path (a walk of a folder tree) asks it before each step it
// takes: when so, it ends there and is asked again for the rest, from that
// step, so that it waits in the queue without a thread rather than hang on
// one of its own beside the overdue one.
bool AskingWouldWait(const std::string& path);

}  // namespace folivant::platform
