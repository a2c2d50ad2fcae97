/*
 * Walks the path from its top and makes each level that stat does not find. It stops at the first
 * failure, and the levels made until then stay.
 */
#include "platform/missing_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>

#include "platform/file_kind.h"
#include "platform/fs_fault.h"
#include "platform/path_parts.h"

namespace folivant::platform {

MissingFoldersMade MakeMissingFolders(const std::string& folder, mode_t mode) {
  const std::string path = RemoveTrailingSeparators(folder);
  if (path.empty() || IsFolder(path)) return {};
  if (path.find('\0') != std::string::npos) return {EINVAL, path};  // the system would cut it short
  // Skips the leading slash, which would otherwise give an empty first level. For "/a/b" the
  // levels are "/a" and then "/a/b".
  std::size_t pos = path[0] == '/' ? 1 : 0;
  for (;;) {
    const std::size_t next = path.find('/', pos);
    const std::string level = path.substr(0, next);
    struct stat st {};
    if (::stat(level.c_str(), &st) != 0) {
      // A fault reported here takes the place of mkdir, which is then not called.
      int error = CheckFsFault(FsOp::MakeDir, level);
      // Made meanwhile by someone else is as good as made here.
      if (error == 0 && ::mkdir(level.c_str(), mode) != 0 && errno != EEXIST) error = errno;
      if (error != 0) return {error, level};
    } else if (!S_ISDIR(st.st_mode)) {
      return {ENOTDIR, level};
    }
    if (next == std::string::npos) return {};
    pos = next + 1;
  }
}

}  // namespace folivant::platform
