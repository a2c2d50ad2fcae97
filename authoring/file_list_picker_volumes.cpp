/*
 * Turns mounted volumes into the drive list's rows and finds the row a folder belongs to; the rows
 * keep the order the platform functions return.
 */
#include "authoring/file_list_picker_volumes.h"

#include "platform/folder_entries.h"
#include "platform/mounted_volumes.h"

namespace folivant {
PickerVolume PickerVolumeOf(const platform::MountedVolume& volume) {
  // "/media/usb" with the label STICK shows as "/media/usb [STICK]".
  return {volume.root, volume.label.empty() ? volume.root : volume.root + " [" + volume.label + "]"};
}

std::vector<PickerVolume> PickerVolumesOf(const std::vector<platform::MountEntry>& table) {
  std::vector<PickerVolume> volumes;
  for (const platform::MountedVolume& volume : platform::MountedVolumesOf(table)) {
    volumes.push_back(PickerVolumeOf(volume));
  }
  return volumes;
}

std::vector<PickerVolume> MountedPickerVolumes() {
  std::vector<PickerVolume> volumes;
  for (const platform::MountedVolume& volume : platform::MountedVolumes()) volumes.push_back(PickerVolumeOf(volume));
  return volumes;
}

int VolumeOfFolder(const std::vector<PickerVolume>& volumes, const std::string& folder) {
  int best = -1;
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    if (!platform::IsInsideFolder(volumes[i].root, folder)) continue;
    // Mount points nest: for "/media/usb/a" both "/" and "/media/usb" match, and the longer wins.
    // Of equal lengths the first stays.
    if (best < 0 || volumes[i].root.size() > volumes[static_cast<std::size_t>(best)].root.size()) {
      best = static_cast<int>(i);
    }
  }
  return best;
}

bool IsVolumeReadable(const std::string& root) {
  int error = 0;
  // Whether it opens is the whole answer; the error number is dropped.
  return platform::OpenFolderToRead(root, error).ok();
}

}  // namespace folivant
