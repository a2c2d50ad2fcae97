#include "platform/child_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace folivant::platform {
namespace {

// Reads a decimal descriptor number; -1 for anything else ("." and "..").
FOLIVANT_CHILD_CODE int DescriptorNumber(const char* name) {
  if (*name == '\0') return -1;
  int value = 0;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9' || value > 100000000) return -1;
    value = value * 10 + (*name - '0');
  }
  return value;
}

}  // namespace

FOLIVANT_CHILD_CODE void CloseOtherDescriptorsOnExec() {
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // Kernels before 5.11: the descriptors listed in /proc, read a few at a
  // time into a small buffer on the stack.
  const int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    alignas(dirent64) char buffer[512];
    ssize_t length = 0;
    while ((length = ::getdents64(folder, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        const int fd = DescriptorNumber(entry->d_name);
        if (fd > 2 && fd != folder) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        at += entry->d_reclen;
      }
    }
    ::close(folder);
    if (length == 0) return;
  }
  // Without /proc: every number up to a bound.
  rlimit limit{};
  const int end = DescriptorScanEnd(::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY);
  for (int fd = 3; fd < end; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace folivant::platform
