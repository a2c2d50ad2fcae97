#include "platform/file_kind.h"

#include <sys/stat.h>
#include <unistd.h>

namespace folivant::platform {
namespace {

enum class Through { kLinks, kNothing };

bool StatPath(const std::string& path, struct stat& st, Through through = Through::kLinks) {
  if (path.empty()) return false;
  return (through == Through::kLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0;
}

}  // namespace

bool IsFolder(const std::string& path) {
  struct stat st {};
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

bool IsNonFolderPath(const std::string& path) {
  struct stat st {};
  return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool IsFolderNoFollow(const std::string& path) {
  struct stat st {};
  return StatPath(path, st, Through::kNothing) && S_ISDIR(st.st_mode);
}

bool IsRegularFileNoFollow(const std::string& path) {
  struct stat st {};
  return StatPath(path, st, Through::kNothing) && S_ISREG(st.st_mode);
}

}  // namespace folivant::platform
