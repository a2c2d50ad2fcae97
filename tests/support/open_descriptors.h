#pragma once
// The descriptors this process holds open on a file, as /proc/self/fd
// shows them: for the tests of readers that must let go of a document.
#include <filesystem>
#include <string>
#include <system_error>

namespace folivant::testing {

// How many of this process's descriptors are open on the file at `path`.
inline int DescriptorsOn(const std::string& path) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  if (error) return 0;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code gone;
    if (std::filesystem::read_symlink(entry.path(), gone) == target) ++count;
  }
  return count;
}

}  // namespace folivant::testing
