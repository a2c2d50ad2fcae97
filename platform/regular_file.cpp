/*
 * Opens files without blocking and checks their type on the open descriptor; the read probe builds
 * on that open, while the special-file test looks only at the path.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs_fault.h"

namespace folivant::platform {

UniqueFd OpenRegularFile(const std::string& path, int extra_flags) {
  if (path.empty()) return UniqueFd();
  // O_NOCTTY: a terminal named by mistake never becomes ours.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extra_flags));
  if (!fd.ok()) return fd;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return UniqueFd();
  const int flags = ::fcntl(fd.get(), F_GETFL);
  // Callers get ordinary blocking reads again; the other status flags are kept.
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return UniqueFd();
  return fd;
}

int FileReadError(const std::string& path) {
  if (const int fault = CheckFsFault(FsOp::Open, path)) return fault;
  // A value left by an earlier call would otherwise be returned for a file refused by its type
  // alone.
  errno = 0;
  const UniqueFd fd = OpenRegularFile(path);
  // errno stays 0 when the file opened but is no regular file.
  if (!fd.ok()) return errno;
  if (const int fault = CheckFsReadFault(path, 0, 1)) return fault;
  char first = 0;
  // At the end of a file pread gives 0, not a negative value, so an empty file passes.
  while (::pread(fd.get(), &first, 1, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace folivant::platform
