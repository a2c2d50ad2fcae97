#include "platform/mounted_volumes.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>

#include "platform/file_kind.h"
#include "platform/folder_entries.h"
#include "platform/path_parts.h"

namespace folivant::platform {
namespace {

// A volume that can be asked for its size and has room for files; the root
// is always one.
bool HoldsFiles(const std::string& root) {
  struct statvfs sizes {};
  return ::statvfs(root.c_str(), &sizes) == 0 && (sizes.f_blocks > 0 || root == "/");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A name of /dev/disk/by-label as the volume's label: the device manager
// writes the bytes it would not put in a file name (a blank, a "/") as
// "\xHH".
std::string DecodeLabel(std::string_view name) {
  std::string label;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name.substr(i, 2) == "\\x" && i + 3 < name.size() && HexDigit(name[i + 2]) >= 0 && HexDigit(name[i + 3]) >= 0) {
      label += static_cast<char>(HexDigit(name[i + 2]) * 16 + HexDigit(name[i + 3]));
      i += 3;
    } else {
      label += name[i];
    }
  }
  return label;
}

std::string CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The label of the volume on the device `source`: the name of the link in
// /dev/disk/by-label that leads to it; empty when it has none.
std::string VolumeLabel(const std::string& source) {
  if (source.empty() || source.front() != '/') return {};
  const std::string device = CanonicalPath(source);
  if (device.empty()) return {};
  const std::string folder = "/dev/disk/by-label";
  std::vector<FolderEntry> labels;
  ReadFolderEntries(folder, labels);
  for (const FolderEntry& entry : labels) {
    if (CanonicalPath(AddTrailingBackslash(folder) + entry.name) == device) return DecodeLabel(entry.name);
  }
  return {};
}

}  // namespace

bool IsInsideFolder(const std::string& root, const std::string& folder) {
  if (root == "/") return !folder.empty() && folder.front() == '/';
  return folder.compare(0, root.size(), root) == 0 && (folder.size() == root.size() || folder[root.size()] == '/');
}

std::vector<VolumeCandidate> VolumeCandidatesOf(const std::vector<MountEntry>& table) {
  // A later mount on the same point hides the earlier one.
  std::map<std::string, const MountEntry*> by_root;
  for (const MountEntry& mount : table) by_root[mount.mount_point] = &mount;
  std::vector<VolumeCandidate> candidates;
  for (const auto& [root, mount] : by_root) {
    const std::string& type = mount->fs_type;
    // The root is kept whatever carries it (an overlay in a container).
    if (root != "/" && (IsPseudoFileSystemType(type) || IsSystemMountPoint(root))) continue;
    // Run-time folders of the system are memory-backed, not volumes.
    if (IsMemoryFileSystemType(type) && root != "/tmp" && root.rfind("/media/", 0) != 0) continue;
    candidates.push_back({root, mount->source, IsRemoteFileSystemType(type)});
  }
  // "/" sorts first of all paths already.
  return candidates;
}

std::vector<VolumeCandidate> MountedVolumeCandidates() {
  std::vector<VolumeCandidate> candidates = VolumeCandidatesOf(ReadMountTable());
  if (candidates.empty() || candidates.front().root != "/") candidates.insert(candidates.begin(), {"/", "", false});
  return candidates;
}

std::optional<MountedVolume> ExamineVolume(const VolumeCandidate& candidate) {
  if (candidate.remote) return MountedVolume{candidate.root, {}, true};
  // A container's single files (its name server list, its host name) are
  // mounted over files.
  if (!IsFolder(candidate.root) || !HoldsFiles(candidate.root)) return std::nullopt;
  return MountedVolume{candidate.root, VolumeLabel(candidate.source), false};
}

std::optional<MountedVolume> VolumeFromTable(const VolumeCandidate& candidate) {
  if (candidate.remote) return MountedVolume{candidate.root, {}, true};
  if (candidate.root == "/") return MountedVolume{candidate.root, VolumeLabel(candidate.source), false};
  if (candidate.root.empty() || candidate.root.front() != '/') return std::nullopt;
  const std::string parent = RemoveTrailingSeparator(GetFolderPart(candidate.root));
  const std::string name = GetFileNamePart(candidate.root);
  // The kind the parent's folder records for the name is that of the entry
  // the mount covers: the parent is listed rather than the name asked,
  // which would ask the volume's root.
  int error = 0;
  const UniqueFd folder = OpenFolderToRead(parent, error);
  if (!folder.ok()) return std::nullopt;
  FolderReading how;
  how.recorded_kinds = true;
  FolderEntryReader reader(folder.get(), how);
  FolderEntry entry;
  bool found = false;
  while (!found && reader.Next(entry)) found = entry.name == name;
  // A file system that records no kinds: taken as a folder, as the table's
  // mounts but a few single files are.
  if (!found || !(entry.is_folder || !entry.kind_known)) return std::nullopt;
  return MountedVolume{candidate.root, VolumeLabel(candidate.source), false};
}

std::vector<MountedVolume> MountedVolumesOf(const std::vector<MountEntry>& table) {
  std::vector<MountedVolume> volumes;
  for (const VolumeCandidate& candidate : VolumeCandidatesOf(table)) {
    if (std::optional<MountedVolume> volume = ExamineVolume(candidate)) volumes.push_back(std::move(*volume));
  }
  return volumes;
}

std::vector<MountedVolume> MountedVolumes() {
  std::vector<MountedVolume> volumes = MountedVolumesOf(ReadMountTable());
  if (volumes.empty() || volumes.front().root != "/") volumes.insert(volumes.begin(), {"/", "", false});
  return volumes;
}

const MountedVolume* VolumeOf(const std::vector<MountedVolume>& volumes, const std::string& path) {
  const MountedVolume* best = nullptr;
  for (const MountedVolume& volume : volumes) {
    if (IsInsideFolder(volume.root, path) && (best == nullptr || volume.root.size() > best->root.size())) {
      best = &volume;
    }
  }
  return best;
}

}  // namespace folivant::platform
