#include "authoring/file_list_picker_volumes.h"

#include <dirent.h>

#include <QStorageInfo>
#include <algorithm>
#include <string_view>

namespace folivant {
namespace {

// File systems that hold no user files.
bool IsPseudoFileSystem(std::string_view type) {
  static constexpr std::string_view kPseudo[] = {
      "proc",    "sysfs",      "devtmpfs", "devpts",  "cgroup",  "cgroup2",    "securityfs",
      "pstore",  "debugfs",    "tracefs",  "bpf",     "mqueue",  "hugetlbfs",  "configfs",
      "fusectl", "binfmt_misc", "autofs",  "rpc_pipefs", "nsfs", "efivarfs",   "overlay",
      "squashfs", "ramfs",     "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal"};
  return std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo);
}

bool Contains(const std::string& root, const std::string& folder) {
  if (root == "/") return !folder.empty() && folder.front() == '/';
  return folder.compare(0, root.size(), root) == 0 && (folder.size() == root.size() || folder[root.size()] == '/');
}

}  // namespace

std::vector<PickerVolume> MountedPickerVolumes() {
  std::vector<PickerVolume> volumes;
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    if (!info.isValid()) continue;
    const std::string type = info.fileSystemType().toStdString();
    const std::string root = info.rootPath().toStdString();
    // The root is kept whatever carries it (an overlay in a container).
    if (root != "/" && IsPseudoFileSystem(type)) continue;
    // Run-time folders of the system are memory-backed, not volumes.
    if (type == "tmpfs" && root != "/tmp" && root.rfind("/media/", 0) != 0) continue;
    const std::string name = info.name().toStdString();
    volumes.push_back({root, name.empty() ? root : root + " [" + name + "]"});
  }
  std::sort(volumes.begin(), volumes.end(), [](const PickerVolume& a, const PickerVolume& b) {
    if ((a.root == "/") != (b.root == "/")) return a.root == "/";
    return a.root < b.root;
  });
  volumes.erase(std::unique(volumes.begin(), volumes.end(),
                            [](const PickerVolume& a, const PickerVolume& b) { return a.root == b.root; }),
                volumes.end());
  return volumes;
}

int VolumeOfFolder(const std::vector<PickerVolume>& volumes, const std::string& folder) {
  int best = -1;
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    if (!Contains(volumes[i].root, folder)) continue;
    if (best < 0 || volumes[i].root.size() > volumes[static_cast<std::size_t>(best)].root.size()) {
      best = static_cast<int>(i);
    }
  }
  return best;
}

bool IsVolumeReadable(const std::string& root) {
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) return false;
  ::closedir(dir);
  return true;
}

}  // namespace folivant
