/*
 * Puts questions about a path to the file system through StatPath, which fills a stat record whose
 * type or mode bits the callers then test. Callers that need the reason for a failure read errno
 * right after it. No answer is cached, so the path can change before the answer is used.
 */
#include "platform/file_kind.h"

#include <sys/stat.h>

#include <cerrno>

#include <unistd.h>

#include "platform/fs_fault.h"

namespace folivant::platform {
namespace {

enum class Through { kLinks, kNothing };

// An empty path returns before any system call and leaves errno as it was, so a caller that reads
// errno must rule out an empty path first.
bool StatPath(const std::string& path, struct stat& st, Through through = Through::kLinks) {
  if (path.empty()) return false;
  return (through == Through::kLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0;
}

// A path the system calls take whole: without an embedded NUL.
bool WholePath(const std::string& path) { return path.find('\0') == std::string::npos; }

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
  // A folder that may be entered passes X_OK too, so the type is checked first.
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

PathExamined ExaminePath(const std::string& path, LinksAt links) {
  PathExamined examined;
  if (path.empty()) {
    examined.error = ENOENT;
    return examined;
  }
  if (const int fault = CheckFsFault(FsOp::Stat, path); fault != 0) {
    examined.error = fault;
    return examined;
  }
  struct stat st {};
  if (!StatPath(path, st, links == LinksAt::kFollowed ? Through::kLinks : Through::kNothing)) {
    examined.error = errno;
    return examined;
  }
  examined.kind = S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kOther;
  return examined;
}

bool PathExists(const std::string& path, LinksAt links) {
  struct stat st {};
  return WholePath(path) && StatPath(path, st, links == LinksAt::kFollowed ? Through::kLinks : Through::kNothing);
}

bool IsMissingFile(const std::string& path) {
  if (path.empty()) return true;
  struct stat st {};
  return !StatPath(path, st) && (errno == ENOENT || errno == ENOTDIR);
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (!WholePath(path) || !StatPath(path, st)) return false;
  if (const int fault = CheckFsFault(FsOp::Open, path); fault == EACCES || fault == EPERM || fault == EROFS) {
    return true;
  }
  // For root, access() grants writing even with this bit clear, so the mode is tested on its own.
  if ((st.st_mode & S_IWUSR) == 0) return true;
  // errno is read only once access() has failed; another error, such as ENOENT for a file removed
  // since the stat, gives false.
  return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

}  // namespace folivant::platform
