#pragma once
// The mounted volumes a reader would pick a folder on: the system's mount
// table with the pseudo file systems (proc, sysfs, cgroups, ...), the
// kernel's and the system's run-time folders and memory-backed mounts left
// out. The file-list picker's drive list and the file dialogs' places both
// list these.
#include <optional>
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
  // A file system served over the network or by a program of the user's
  // (NFS, SMB, SSH ...): asking it anything may wait for as long as its
  // server does not answer.
  bool remote = false;
};

// A mount a reader may pick a folder on, as the mount table alone tells:
// nothing of it has been asked yet.
struct VolumeCandidate {
  std::string root;    // the mount point as the table's bytes
  std::string source;  // the device or server, as the table names it
  bool remote = false;
};

// The mounts of a table that may be volumes, by mount point ("/" first): each
// mount point once, as its last mount shows it, the pseudo file systems, the
// kernel and run-time folders and the memory-backed ones (but /tmp and those
// below /media) left out. Reads only the table: it never waits on a mount.
std::vector<VolumeCandidate> VolumeCandidatesOf(const std::vector<MountEntry>& table);

// The running system's candidates, "/" first (always there): the mount table
// is read, no mount is asked anything.
std::vector<VolumeCandidate> MountedVolumeCandidates();

// The volume `candidate` is: a folder (a file mounted over a file is no
// volume) that can be asked for its size, with its label; nothing when it
// is none. A remote one is taken as the table names it, without asking.
// Otherwise the volume is asked, which waits for as long as it does not
// answer: never on the interface thread.
std::optional<MountedVolume> ExamineVolume(const VolumeCandidate& candidate);

// The volume `candidate` is, told without asking it: its mount point is a
// folder when the entry it covers in its parent folder is one (the kernel
// mounts a folder only over a folder, a file over a file), and its label
// comes from the device's name. Asks the parent folder's file system and
// the devices' folder, never the volume: one that does not answer holds no
// thread. Nothing when it is no folder or the parent cannot be read. A
// remote one is taken as the table names it, without asking anything.
std::optional<MountedVolume> VolumeFromTable(const VolumeCandidate& candidate);

// The volumes of a mount table, by mount point ("/" first): each mount point
// once, as its last mount shows it, when it is not a pseudo file system, a
// kernel or run-time folder or a memory-backed one (but /tmp and those below
// /media), and is a folder (a file mounted over a file is no volume) that
// can be asked for its size. A remote volume is taken from the table alone,
// without asking it: a server that hangs must not hold up the caller.
std::vector<MountedVolume> MountedVolumesOf(const std::vector<MountEntry>& table);

// The running system's volumes, "/" first (always there), then by mount
// point. Asks each local volume (ExamineVolume): never on the interface
// thread.
std::vector<MountedVolume> MountedVolumes();

// True when `folder` is `root` or lies below it, by the paths' text.
bool IsInsideFolder(const std::string& root, const std::string& folder);

// The volume `path` lies on: the one of `volumes` whose mount point is the
// longest that holds it; null when none does.
const MountedVolume* VolumeOf(const std::vector<MountedVolume>& volumes, const std::string& path);

}  // namespace folivant::platform
