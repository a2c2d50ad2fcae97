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

// Decodes the octal escapes ("\040" for a blank) of a mount table field.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
        field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const std::size_t end = std::min(line.find(' ', pos), line.size());
    if (end > pos) fields.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return fields;
}

bool ParseUnsigned(std::string_view text, unsigned& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::vector<std::string_view> f = SplitFields(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
    if (f.size() < 5 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    MountEntry e;
    const std::string_view dev = f[2];
    const std::size_t colon = dev.find(':');
    if (colon == std::string_view::npos || !ParseUnsigned(dev.substr(0, colon), e.major) ||
        !ParseUnsigned(dev.substr(colon + 1), e.minor)) {
      continue;
    }
    e.mount_point = Unescape(f[4]);
    if (e.mount_point.empty() || e.mount_point[0] != '/') continue;
    e.fs_type = Unescape(dash[1]);
    e.source = Unescape(dash[2]);
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<MountEntry> ReadMountTable() {
  std::string text;
  if (!platform::ReadWholeFile("/proc/self/mountinfo", text)) return {};
  return ParseMountInfo(text);
}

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
