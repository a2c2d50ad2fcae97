#pragma once
// The system's mount table as bytes: the mount points and sources as the
// kernel names them, escapes decoded, whatever bytes they hold.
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

// The running system's mount table; empty when it cannot be read.
std::vector<MountEntry> ReadMountTable();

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
