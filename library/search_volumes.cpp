#include "library/search_volumes.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "platform/file_io.h"

namespace folivant {
namespace {

// Kernel and desktop mounts that hold no user files, or whose walk could
// hang or never end.
constexpr std::string_view kPseudoTypes[] = {
    "proc",       "sysfs",         "devtmpfs",   "devpts",      "cgroup",     "cgroup2",   "securityfs",
    "pstore",     "bpf",           "debugfs",    "tracefs",     "configfs",   "fusectl",   "mqueue",
    "hugetlbfs",  "autofs",        "binfmt_misc", "efivarfs",   "rpc_pipefs", "nsfs",      "selinuxfs",
    "squashfs",   "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "fuse.snapfuse", "rootfs"};

constexpr std::string_view kRemoteTypes[] = {"nfs",   "nfs4",  "cifs",    "smb3",     "smbfs",     "ncpfs",
                                                           "9p",    "afs",   "ceph",    "glusterfs", "davfs",    "virtiofs"};

bool IsUnder(std::string_view path, std::string_view folder) {
  return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

bool IsRemovableBlockDevice(unsigned major, unsigned minor) {
  // A partition's entry has no "removable" of its own; its disk, one level
  // up, has.
  const std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  for (const char* file : {"/removable", "/../removable"}) {
    std::string value;
    if (platform::ReadWholeFile(base + file, value)) return value.starts_with("1");
  }
  return false;
}

VolumeKind ClassifyMount(const MountEntry& mount, const RemovableTest& removable) {
  const std::string_view type = mount.fs_type;
  const std::string_view at = mount.mount_point;
  if (std::ranges::find(kPseudoTypes, type) != std::end(kPseudoTypes)) return VolumeKind::Pseudo;
  // The kernel's own trees, and the runtime folders of the system and the
  // desktop (user media mounts under /run/media excepted).
  if (IsUnder(at, "/proc") || IsUnder(at, "/sys") || IsUnder(at, "/dev")) return VolumeKind::Pseudo;
  if (IsUnder(at, "/run") && !IsUnder(at, "/run/media")) return VolumeKind::Pseudo;
  if (type == "tmpfs" || type == "ramfs") return VolumeKind::RamDisk;
  if (std::ranges::find(kRemoteTypes, type) != std::end(kRemoteTypes)) return VolumeKind::Remote;
  if (type.starts_with("fuse.") || type.starts_with("fuse3.")) return VolumeKind::Remote;
  if (type == "iso9660" || type == "udf") return VolumeKind::Optical;
  if (removable && mount.major != 0 && removable(mount.major, mount.minor)) return VolumeKind::Removable;
  return VolumeKind::Fixed;
}

SearchVolumes VolumesToSearch(const std::vector<MountEntry>& table, bool all_kinds, const RemovableTest& removable) {
  // A later mount on the same point hides the earlier one.
  std::map<std::string, VolumeKind> by_point;
  for (const MountEntry& m : table) by_point[m.mount_point] = ClassifyMount(m, removable);
  SearchVolumes volumes;
  for (const auto& [point, kind] : by_point) {
    volumes.all_mount_points.push_back(point);
    const bool walk = kind == VolumeKind::Fixed || (all_kinds && kind != VolumeKind::Pseudo);
    if (walk) volumes.roots.push_back(point);
  }
  return volumes;
}

std::vector<std::string> PseudoMountPoints(const std::vector<MountEntry>& table, const RemovableTest& removable) {
  std::map<std::string, VolumeKind> by_point;
  for (const MountEntry& m : table) by_point[m.mount_point] = ClassifyMount(m, removable);
  std::vector<std::string> points;
  for (const auto& [point, kind] : by_point) {
    if (kind == VolumeKind::Pseudo) points.push_back(point);
  }
  return points;
}

}  // namespace folivant
