#include "library/search_volumes.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "platform/file_io.h"

namespace folivant {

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
  // The root is walked whatever carries it (an overlay in a container).
  if (at != "/" && (platform::IsPseudoFileSystemType(type) || platform::IsSystemMountPoint(at))) {
    return VolumeKind::Pseudo;
  }
  if (platform::IsMemoryFileSystemType(type)) return VolumeKind::RamDisk;
  if (platform::IsRemoteFileSystemType(type)) return VolumeKind::Remote;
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
