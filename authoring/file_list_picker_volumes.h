#pragma once
// The file-list picker's drive list: the mounted volumes of
// platform/mounted_volumes.h, each shown by its mount point and name.
#include <string>
#include <vector>

#include "platform/mount_table.h"
#include "platform/mounted_volumes.h"

namespace folivant {

struct PickerVolume {
  // The mount point, e.g. "/" or "/media/usb".
  std::string root;
  // What the list shows: the mount point, with the volume's name when it
  // has one.
  std::string label;
};

// The volumes of a mount table (platform::MountedVolumesOf), by mount point
// ("/" first).
std::vector<PickerVolume> PickerVolumesOf(const std::vector<platform::MountEntry>& table);

// The mounted volumes, "/" first (always there), then by mount point. Asks
// each volume: never on the interface thread.
std::vector<PickerVolume> MountedPickerVolumes();

// A volume as the drive list shows it.
PickerVolume PickerVolumeOf(const platform::MountedVolume& volume);

// The volume holding `folder`: the one whose mount point is the longest
// that contains it; -1 when none does.
int VolumeOfFolder(const std::vector<PickerVolume>& volumes, const std::string& folder);

// True when the volume's mount point can be listed now (a drive without
// its medium, or gone, cannot).
bool IsVolumeReadable(const std::string& root);

}  // namespace folivant
