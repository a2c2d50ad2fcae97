/*
 * Reads the mount table and judges its entries by type and place. ReadMountTable takes the table
 * from the source set by the program, else from the file the variable names, else from the kernel;
 * ParseMountInfo turns the text of the latter two into entries. The source can change at run time
 * and is guarded by a mutex, while the variable's table is read once and kept. The type and mount
 * point tests at the end work on text alone and ask no file system anything.
 */
#include "platform/mount_table.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/file_io.h"

namespace folivant::platform {
namespace {

// Decodes the octal escapes ("\040" for a blank) of a mount table field.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The first digit stops at 3 so that the value fits a byte: "\377" gives 3*64 + 7*8 + 7 = 255,
    // and "\040" gives 4*8 = 32, a blank. A backslash without three such digits after it is copied
    // as it stands.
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

// Runs of blanks give no empty fields. The fields are views into `line`, so its text must outlive
// them.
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
  // Nine digits reach at most 999999999, which fits 32 bits, so the sum below cannot overflow.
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
    // The optional fields vary in number, so type and source are found from the dash and the rest
    // from the start. In "25 1 8:2 / /home rw - ext4 /dev/sda2 rw" the dash is field 6, f[4] is
    // "/home", dash[1] is "ext4" and dash[2] is "/dev/sda2".
    if (f.size() < 5 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    MountEntry e;
    const std::string_view dev = f[2];
    const std::size_t colon = dev.find(':');
    if (colon == std::string_view::npos || !ParseUnsigned(dev.substr(0, colon), e.major) ||
        !ParseUnsigned(dev.substr(colon + 1), e.minor)) {
      continue;
    }
    // Decoded only after the split, so an escaped blank in a name does not cut it into two fields.
    e.mount_point = Unescape(f[4]);
    if (e.mount_point.empty() || e.mount_point[0] != '/') continue;
    e.fs_type = Unescape(dash[1]);
    e.source = Unescape(dash[2]);
    entries.push_back(std::move(e));
  }
  return entries;
}

namespace {

using Source = std::function<std::vector<MountEntry>()>;

struct SetSource {
  std::mutex mutex;
  std::shared_ptr<const Source> source;
};

// Never destroyed: the table may still be read while the program ends.
SetSource& TheSetSource() {
  static auto* set = new SetSource;
  return *set;
}

// Hands out a share of the source, so the caller runs it with the lock released: a slow source
// does not hold up other readers, and one replaced meanwhile lives until its call ends. Several
// threads may thus be in the source at once.
std::shared_ptr<const Source> CurrentSource() {
  SetSource& set = TheSetSource();
  const std::lock_guard<std::mutex> lock(set.mutex);
  return set.source;
}

// The table of the file kMountTableVariable names; nothing without one.
const std::optional<std::vector<MountEntry>>& TableOfTheVariable() {
  static const std::optional<std::vector<MountEntry>> table = []() -> std::optional<std::vector<MountEntry>> {
    const char* file = std::getenv(kMountTableVariable);
    if (file == nullptr || *file == '\0') return std::nullopt;
    std::string text;
    // An empty table, not nullopt, so that ReadMountTable does not go on to the system's table
    // when the named file fails. An empty variable counts as none.
    if (!ReadWholeFile(file, text)) return std::vector<MountEntry>();
    return ParseMountInfo(text);
  }();
  return table;
}

}  // namespace

std::vector<MountEntry> ReadMountTable() {
  if (const std::shared_ptr<const Source> source = CurrentSource()) return (*source)();
  if (const std::optional<std::vector<MountEntry>>& table = TableOfTheVariable()) return *table;
  std::string text;
  if (!ReadWholeFile("/proc/self/mountinfo", text)) return {};
  return ParseMountInfo(text);
}

void SetMountTableSource(std::function<std::vector<MountEntry>()> source) {
  SetSource& set = TheSetSource();
  const std::lock_guard<std::mutex> lock(set.mutex);
  // A null function is stored as a null pointer; wrapped, it would look like a set source and
  // throw when called.
  set.source = source ? std::make_shared<const Source>(std::move(source)) : nullptr;
}

bool MountTableReplaced() { return CurrentSource() != nullptr || TableOfTheVariable().has_value(); }

namespace {

// Compared whole, by exact name. The "fuse." names here also pass IsRemoteFileSystemType, so a
// caller that tells the two kinds apart must ask for this one first.
constexpr std::string_view kPseudoTypes[] = {
    "proc",       "sysfs",         "devtmpfs",    "devpts",      "cgroup",     "cgroup2",   "securityfs",
    "pstore",     "bpf",           "debugfs",     "tracefs",     "configfs",   "fusectl",   "mqueue",
    "hugetlbfs",  "autofs",        "binfmt_misc", "efivarfs",    "rpc_pipefs", "nsfs",      "selinuxfs",
    "rootfs",     "squashfs",      "overlay",     "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "fuse.snapfuse"};

constexpr std::string_view kRemoteTypes[] = {"nfs", "nfs4",      "cifs",  "smb3",     "smbfs",  "ncpfs", "9p",
                                             "afs", "ceph",      "glusterfs", "davfs", "lustre", "virtiofs"};

// The character after the folder must be a slash, so "/dev/shm" is under "/dev" but "/device" is
// not. `folder` is given without a trailing slash.
bool IsUnder(std::string_view path, std::string_view folder) {
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

bool IsPseudoFileSystemType(std::string_view type) {
  return std::find(std::begin(kPseudoTypes), std::end(kPseudoTypes), type) != std::end(kPseudoTypes);
}

bool IsMemoryFileSystemType(std::string_view type) { return type == "tmpfs" || type == "ramfs"; }

bool IsRemoteFileSystemType(std::string_view type) {
  // The dot is part of the match: "fuse.sshfs" is remote, while "fuseblk", the type of FUSE mounts
  // on a block device, is not.
  return type.starts_with("fuse.") || type.starts_with("fuse3.") ||
         std::find(std::begin(kRemoteTypes), std::end(kRemoteTypes), type) != std::end(kRemoteTypes);
}

bool IsSystemMountPoint(std::string_view mount_point) {
  for (const std::string_view folder : {"/proc", "/sys", "/dev", "/var/run", "/var/lock"}) {
    if (IsUnder(mount_point, folder)) return true;
  }
  // "/run/user/1000" counts as the system's, while "/run/media" and "/run/media/disk" do not.
  return IsUnder(mount_point, "/run") && !IsUnder(mount_point, "/run/media");
}

}  // namespace folivant::platform
