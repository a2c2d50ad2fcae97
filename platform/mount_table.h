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

}  // namespace folivant::platform
