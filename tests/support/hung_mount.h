#pragma once
// A real file system that stops answering, for the tests of code that must
// never wait on one: an in-memory FUSE file system of the test's own,
// mounted on a fresh folder. Its root holds "slow" and "quick"; while held,
// every request on "slow" or anything below it waits in the file system,
// as on a network mount whose server went away, until the test lets it go.
// Nothing is waited for by a fixed time: the test holds, watches the
// requests waiting, and releases. Its listings give no kinds (DT_UNKNOWN),
// as many shares: a program that needs an entry's kind asks the entry.
//
// A direct stat, an open, a mkdir or an inotify watch all wait alike: the
// kernel itself holds the caller, whatever library it went through, so the
// test sees every call the program makes, not only those of the fault
// layer.
//
// A held request made by the interface thread (the thread that made the
// fixture) is answered at once with EIO rather than held, and counted: the
// test fails on the count instead of hanging.
//
// The file system is served by a process of its own
// (tests/fixtures/hung_mount_server.cpp), which dies with the test process:
// a test killed while its threads wait on the mount still ends, and
// fusermount3 takes the mount down. Held requests are answered at the latest
// 60 s after Hold, so code that wrongly waits still goes on and its test
// fails rather than hangs.
//
// The mount is in the machine's mount table while it lives: other programs
// may see it, and their questions of "slow" wait while it is held.
#include <memory>
#include <string>

namespace folivant::testing {

class HungMount {
 public:
  // Mounted on a fresh folder made in `inside` (absolute), or when empty in
  // a folder of the tests' mounts in the system's temporary folder: one
  // made in a test's own folder is a mount point among its entries.
  explicit HungMount(const std::string& inside = {});
  // Lets every held request go, unmounts and removes the folder.
  ~HungMount();
  HungMount(const HungMount&) = delete;
  HungMount& operator=(const HungMount&) = delete;

  bool Mounted() const;
  // Why the file system could not be mounted (no /dev/fuse, no
  // fusermount3 …); empty when it is.
  const std::string& Why() const;

  // The mount point, absolute.
  const std::string& Root() const;
  // Root() + "/slow": held while the fixture holds.
  std::string Slow() const;
  // Root() + "/quick": always answers.
  std::string Quick() const;

  // Makes a folder (with its missing levels) or a file, by its path below
  // the root ("slow/a", "quick/b/c.cbz"), while mounted or before a hold;
  // the program may also make folders (mkdir) itself, and write files
  // where AllowWrites lets it, held or delayed as every request.
  void AddFolder(const std::string& relative);
  void AddFile(const std::string& relative, std::string bytes = {});

  // From now on requests on "slow" and below wait; with `whole`, every
  // request on the mount waits (the root's attributes and size too), as on
  // a volume whose server went away.
  void Hold(bool whole = false);
  // From now on only the requests that read on "slow" and below wait (an
  // open, a read, a folder's listing), while lookups and attributes
  // answer: a server gone whose attributes are still known.
  void HoldContents();
  // From now on the lookups of the file or folder at `relative` (below the
  // root, on "slow" or below) and the questions of its attributes, what a
  // stat of it asks, wait, while the other requests answer (or are
  // delayed): a share whose one entry does not answer. Each call holds one
  // more; Release lets them all go.
  void HoldEntry(const std::string& relative);
  // From now on only the closes of files on "slow" and below wait (the
  // flush a close makes, and the release after it), while everything else
  // answers: a share whose closes hang, as an SMB or NFSv4 share that goes
  // away makes a close wait. The thread that closes waits for its flush;
  // the descriptor is already gone from the process's table meanwhile.
  void HoldCloses();
  // From now on each request on "slow" and below is answered `ms` after it
  // came, as on a share that is slow but answers; side by side, as a
  // server answers several at once.
  void Delay(int ms);
  // Answers every waiting request (held or delayed) and answers the later
  // ones at once.
  void Release();

  // What the program may write on the mount. At first nothing (kOff): a
  // file opened to write, made, renamed or removed is refused (EROFS);
  // folders may be made. kFull: as a local disk. kNoRenameFlags: a rename
  // with flags (RENAME_NOREPLACE) is refused with EINVAL, as NFS and FUSE
  // file systems served by libfuse 2 refuse it; a plain one is done.
  // kNoLinks: that, and hard links refused (EPERM), as on FAT or a share
  // without them. kNoLinksReadOnly: as kNoLinks, the links refused with
  // EROFS, as file systems served by fusepy answer them while their plain
  // renames work.
  enum class Writes { kOff, kFull, kNoRenameFlags, kNoLinks, kNoLinksReadOnly };
  void AllowWrites(Writes writes);
  // With `apart`, a rename or a link between two folders of the mount is
  // answered EXDEV by the file system itself, after its refusals of flags
  // and links, as a union of several disks answers; the kernel's own EXDEV
  // between two mounts comes before the file system sees the flags.
  void KeepFoldersApart(bool apart);

  // From now on, reads of the file at `relative` (below the root, made
  // before) fail with EIO from byte `bytes` on, as on a disk with a bad
  // sector there or a share that fails mid-file: a read that begins there
  // or beyond fails, one that begins before it ends there, short. The file
  // is read past the kernel's cache, so that every read of the program
  // reaches the file system; a file opened before keeps what it had.
  void FailReadsPast(const std::string& relative, long long bytes);

  // The requests waiting now (held or delayed).
  int Waiting() const;
  // Waits, running the event loop of the calling thread, until at least
  // `at_least` requests wait; false when none came within `timeout_ms`.
  bool WaitForWaiting(int at_least, int timeout_ms = 5000) const;
  // The requests of held paths made by the interface thread, answered with
  // EIO at once.
  int FromInterfaceThread() const;
  // Every request the file system was asked for "slow" and below, held or
  // not.
  int Asked() const;
  // Every request the file system was asked on any path, the root's
  // attributes too (but those that need no answer: forgets, releases,
  // flushes), held or not.
  int Requests() const;
  // The lookups of the file or folder at `relative` (below the root) and
  // the questions of its attributes so far: what a stat of it asks; -1 when
  // there is none.
  int Described(const std::string& relative) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The threads of this process now, but Qt's pooled ones, which linger for a
// while after their work, whoever gave it.
int ThreadCount();

}  // namespace folivant::testing
