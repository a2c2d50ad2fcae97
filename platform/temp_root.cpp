#include "platform/temp_root.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs_fault.h"

namespace folivant::platform {
namespace {

// Creates `path` as a private folder, or accepts an existing private one.
bool EnsurePrivateFolder(const std::string& path) {
  if (CheckFsFault(FsOp::MakeDir, path)) return false;
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return IsPrivateFolder(path);
}

std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string WithoutTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string PrivateTempRoot() {
  const std::string runtime = WithoutTrailingSlashes(EnvOrEmpty("XDG_RUNTIME_DIR"));
  if (!runtime.empty() && runtime.front() == '/') {
    const std::string root = runtime + "/folivant";
    if (EnsurePrivateFolder(root)) return root;
  }
  std::string tmp = WithoutTrailingSlashes(EnvOrEmpty("TMPDIR"));
  if (tmp.empty() || tmp.front() != '/') tmp = "/tmp";
  const std::string root = tmp + "/folivant-" + std::to_string(::getuid());
  if (EnsurePrivateFolder(root)) return root;
  return {};
}

}  // namespace folivant::platform
