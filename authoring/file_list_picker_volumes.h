#pragma once
// The file-list picker's drive list: the mounted local volumes, with the
// pseudo file systems (proc, sysfs, cgroups, ...) left out, read from the
// system's mount table as bytes.
#include <string>
#include <vector>

#include "platform/mount_table.h"

namespace folivant {

struct PickerVolume {
  // The mount point, e.g. "/" or "/media/usb".
  std::string root;
  // What the list shows: the mount point, with the volume's name when it
  // has one.
  std::string label;
};

// The volumes of a mount table, by mount point ("/" first): each mount
// point once, as its last mount shows it, when it is not a pseudo file
// system, a kernel or run-time folder or a memory-backed one (but /tmp and
// those below /media), and can be asked for its size. The label is the
// volume's name when it has one.
std::vector<PickerVolume> PickerVolumesOf(const std::vector<platform::MountEntry>& table);

// The mounted volumes, "/" first (always there), then by mount point.
std::vector<PickerVolume> MountedPickerVolumes();

// The volume holding `folder`: the one whose mount point is the longest
// that contains it; -1 when none does.
int VolumeOfFolder(const std::vector<PickerVolume>& volumes, const std::string& folder);

// True when the volume's mount point can be listed now (a drive without
// its medium, or gone, cannot).
bool IsVolumeReadable(const std::string& root);

}  // namespace folivant
