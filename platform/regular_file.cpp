#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace folivant::platform {

UniqueFd OpenRegularFile(const std::string& path, int extra_flags) {
  if (path.empty()) return UniqueFd();
  // O_NOCTTY: a terminal named by mistake never becomes ours.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extra_flags));
  if (!fd.ok()) return fd;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return UniqueFd();
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return UniqueFd();
  return fd;
}

bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace folivant::platform
