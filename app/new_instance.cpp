#include "app/new_instance.h"

#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstddef>

#include "platform/detached_start.h"

namespace folivant {

std::string OwnExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

bool StartNewInstance(const std::string& path) { return platform::StartDetachedProgram(OwnExecutablePath(), {path}); }

}  // namespace folivant
