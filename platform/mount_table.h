#pragma once
// The system's mount table as bytes: the mount points and sources as the
// kernel names them, escapes decoded, whatever bytes they hold.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace folivant::platform {

struct MountEntry {
  std::string mount_point;  // absolute, escapes of the table decoded
  std::string fs_type;      // "ext4", "nfs4", "fuse.sshfs" ...
  std::string source;       // "/dev/sda1", "server:/export", "tmpfs" ...
  unsigned major = 0;
  unsigned minor = 0;
};

// The entries of a mount table in the format of /proc/self/mountinfo, in
// table order (a later mount on the same point hides an earlier one).
// Malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The program's mount table: the running system's, unless another was given
// (below); empty when it cannot be read. Every reader of the table (the
// volume lists, the file dialogs' places, the library search, the mount
// queue) reads it here.
std::vector<MountEntry> ReadMountTable();

// A table in place of the system's, for the tests: the test processes, and
// the program when a test starts it, read a table the test set (the root and
// the test's own mounts), so that a mount of the machine that does not
// answer holds none of them and no list shows the machine's mounts.
//
// The variable names a file in the format of /proc/self/mountinfo that the
// program reads as its table. The variable and the file are read once, at
// the first read of the table; a file that cannot be read is an empty table.
inline constexpr char kMountTableVariable[] = "FOLIVANT_MOUNT_TABLE";
// From now on every read of the table gives what `source` gives, called on
// the reader's thread (any thread); a null function puts back the table read
// before (the variable's, else the system's). Set before the table is first
// read (the test mains do), the mount queue too reads no other.
void SetMountTableSource(std::function<std::vector<MountEntry>()> source);
// Whether the table is another than the running system's: no kernel tells
// when it changed, so a reader that keeps it reads it anew each time.
bool MountTableReplaced();

// What a mount's file-system type and place say of it: one set of rules for
// every reader of the table (the volume lists and the library search).

// A file system that holds no user files of its own, or whose walk could
// hang or never end: the kernel's trees, the desktop's helper mounts, and
// the read-only images of packages and containers. (A caller keeps the root
// whatever carries it: a container's root is an overlay.)
bool IsPseudoFileSystemType(std::string_view type);

// A file system kept in memory (tmpfs, ramfs): the system's run-time
// folders, /tmp, a RAM disk.
bool IsMemoryFileSystemType(std::string_view type);

// A file system whose every question goes to a server or to a program of
// the user's (NFS, SMB, SSH, any FUSE one ...): asking it anything may wait
// for as long as the server does not answer.
bool IsRemoteFileSystemType(std::string_view type);

// True for the kernel's trees (/proc, /sys, /dev) and the system's
// run-time folders (/run, /var/run, /var/lock) and everything mounted below
// them, but the user's media below /run/media; by the path's text.
bool IsSystemMountPoint(std::string_view mount_point);

}  // namespace folivant::platform
