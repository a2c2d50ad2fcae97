#pragma once
// The program's questions to the file system (what a path is, a
// folder's entries), run off the interface thread and held in turn by the
// mount they ask. A mount that does not answer makes every question on it
// wait; unbounded, each distinct path asked would hold a thread of its own
// for as long, one more for each keystroke of a path typed deeper. Here a
// mount runs a few questions at once (a healthy disk still answers several
// askers side by side), and the ones after them wait in its queue without a
// thread: a mount that hangs holds at most that few threads, whatever is
// asked of it meanwhile. A thread that ends a question takes the next one of
// its mount, so once a mount answers again its queue drains without making
// threads.
//
// The mount of a path is found by the path's text alone, never by asking
// the file system (which would wait on the very mount that hangs): the
// longest mount point of the mount table that holds it. A symbolic link
// leading onto another mount is not seen through: its questions count for
// the mount the link lies on.
#include <functional>
#include <string>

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
  // returns, when no thread can be made for the question and none of its
  // mount runs to take it later.
  std::function<void()> refused;
};

// Runs `question` for `path` on a thread once its mount runs fewer than
// kMountRunning questions, in the order asked.
void RunOnMount(const std::string& path, MountQuestion question);

// How many questions of one mount run at once.
inline constexpr int kMountRunning = 4;

// The mount point `path` (absolute) lies on, by the text of the path and of
// the mount table; "" for a relative path, or when the table cannot be
// read. The table is read again only when the kernel says it changed.
std::string MountPointOf(const std::string& path);

}  // namespace folivant::platform
