#pragma once
// The file-list picker's drive list: the mounted local volumes, with the
// pseudo file systems (proc, sysfs, cgroups, ...) left out.
#include <string>
#include <vector>

namespace folivant {

struct PickerVolume {
  // The mount point, e.g. "/" or "/media/usb".
  std::string root;
  // What the list shows: the mount point, with the volume's name when it
  // has one.
  std::string label;
};

// The mounted volumes, "/" first, then by mount point.
std::vector<PickerVolume> MountedPickerVolumes();

// The volume holding `folder`: the one whose mount point is the longest
// that contains it; -1 when none does.
int VolumeOfFolder(const std::vector<PickerVolume>& volumes, const std::string& folder);

// True when the volume's mount point can be listed now (a drive without
// its medium, or gone, cannot).
bool IsVolumeReadable(const std::string& root);

}  // namespace folivant
