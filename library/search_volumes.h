#pragma once
// The volumes that the drive scopes of a library search walk, from the
// system's mount table, read by the rules of platform/mount_table.h. Pseudo
// file systems (proc, sysfs, cgroups, the kernel's and the desktop's helper
// mounts, the images of packages and containers) are never walked; the
// root is walked whatever carries it. The local scope walks fixed disks
// only; the global scope also walks removable, network, optical and
// RAM-backed volumes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mount_table.h"

namespace folivant {

enum class VolumeKind { Pseudo, Fixed, Removable, Remote, Optical, RamDisk };

using platform::MountEntry;
using platform::ParseMountInfo;
using platform::ReadMountTable;

// Whether the block device major:minor (or the disk that holds it) is
// marked removable by the kernel.
using RemovableTest = std::function<bool(unsigned major, unsigned minor)>;
bool IsRemovableBlockDevice(unsigned major, unsigned minor);

VolumeKind ClassifyMount(const MountEntry& mount, const RemovableTest& removable);

// What a drive-scope search walks: the mount points of the volumes of the
// scope, each once, in path order; and every mount point of the table, which
// no walk enters from above (each volume is walked from its own root, and
// those outside the scope not at all).
struct SearchVolumes {
  std::vector<std::string> roots;
  std::vector<std::string> all_mount_points;
};

SearchVolumes VolumesToSearch(const std::vector<MountEntry>& table, bool all_kinds, const RemovableTest& removable);

// The mount points of pseudo file systems: a folder search never enters
// them.
std::vector<std::string> PseudoMountPoints(const std::vector<MountEntry>& table, const RemovableTest& removable);

}  // namespace folivant
