#include "platform/temp_root.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder_contents.h"
#include "platform/fs_fault.h"
#include "platform/missing_folders.h"
#include "platform/path_parts.h"
#include "platform/xdg_folders.h"

namespace folivant::platform {
namespace {

// Creates `path` as a private folder, or accepts an existing one of ours.
// An existing folder that others could reach is closed to them and emptied
// before use: while it was open, anyone could have planted files or links
// under the names the program uses there, so nothing in it is trusted. When
// it cannot be emptied completely it is not used at all.
bool EnsurePrivateFolder(const std::string& path) {
  if (CheckFsFault(FsOp::MakeDir, path)) return false;
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Everything below works on the opened folder, so the name cannot be
  // swapped for a link between the checks and the clean-up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool usable = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
  if (usable && (st.st_mode & 077) != 0) {
    // Closing it first means nobody else can add entries while it is emptied.
    usable = ::fchmod(fd, 0700) == 0 && RemoveFolderContents(fd, AddTrailingBackslash(path));
  }
  ::close(fd);
  return usable && IsPrivateFolder(path);
}

std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The $TMPDIR (else /tmp) fallback shared by both roots.
std::string TmpdirRoot() {
  std::string tmp = RemoveTrailingSeparators(EnvOrEmpty("TMPDIR"));
  if (tmp.empty() || tmp.front() != '/') tmp = "/tmp";
  const std::string root = AddTrailingBackslash(tmp) + "folivant-" + std::to_string(::getuid());
  return EnsurePrivateFolder(root) ? root : std::string();
}

}  // namespace

bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string PrivateTempRoot() {
  const std::string runtime = RuntimeFolderFromEnvironment();
  if (!runtime.empty()) {
    const std::string root = AddTrailingBackslash(runtime) + "folivant";
    if (EnsurePrivateFolder(root)) return root;
  }
  return TmpdirRoot();
}

std::string PrivateCacheRoot() {
  const std::string base = CacheHomeFromEnvironment();
  if (base.empty()) return TmpdirRoot();
  // The missing levels are each private to the user, as the cache folder of
  // the freedesktop layout is; levels that are there stay as they are.
  if (base != "/") MakeMissingFolders(base, 0700);
  const std::string root = AddTrailingBackslash(base) + "folivant";
  return EnsurePrivateFolder(root) ? root : std::string();
}

}  // namespace folivant::platform
