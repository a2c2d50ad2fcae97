#pragma once
// The mounted volumes a reader would pick a folder on: the system's mount
// table with the pseudo file systems (proc, sysfs, cgroups, ...), the
// kernel's and the system's run-time folders and memory-backed mounts left
// out. The file-list picker's drive list and the file dialogs' places both
// list these.
#include <string>
#include <vector>

#include "platform/mount_table.h"

namespace folivant::platform {

struct MountedVolume {
  // The mount point as the table's bytes, e.g. "/" or "/media/usb".
  std::string root;
  // The volume's own name (its file system label) as bytes; empty when it
  // has none.
  std::string label;
};

// The volumes of a mount table, by mount point ("/" first): each mount point
// once, as its last mount shows it, when it is not a pseudo file system, a
// kernel or run-time folder or a memory-backed one (but /tmp and those below
// /media), is a folder (a file mounted over a file is no volume) and can be
// asked for its size.
std::vector<MountedVolume> MountedVolumesOf(const std::vector<MountEntry>& table);

// The running system's volumes, "/" first (always there), then by mount
// point.
std::vector<MountedVolume> MountedVolumes();

// True when `folder` is `root` or lies below it, by the paths' text.
bool IsInsideFolder(const std::string& root, const std::string& folder);

}  // namespace folivant::platform
