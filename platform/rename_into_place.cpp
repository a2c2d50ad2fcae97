#include "platform/rename_into_place.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace folivant::platform {
namespace {

std::atomic<FlagRefusedHook> g_flag_refused_hook{nullptr};

// The answers of a file system that does not know the flag, rather than
// of one that refused this rename.
bool FlagRefused(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP; }

// The answers of a file system without hard links (or without one between
// these two names), rather than of one that refused this name.
bool LinkRefused(int err) {
  return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL || err == EMLINK ||
         err == EXDEV;
}

}  // namespace

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (!FlagRefused(errno)) return false;
  if (const FlagRefusedHook hook = g_flag_refused_hook.load()) hook(to);

  // A second name for the same file, which the file system gives only
  // where the name is free; then the first name goes. A link never follows
  // a symbolic link at `from`: the link itself gets the name, as a rename
  // would give it.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
    // The file is whole at its name now; a first name that cannot go stays
    // behind as a second name of it, which loses nothing.
    ::unlink(from.c_str());
    return true;
  }
  if (!LinkRefused(errno)) return false;

  struct stat there {};
  if (::lstat(to.c_str(), &there) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void SetFlagRefusedHookForTest(FlagRefusedHook hook) { g_flag_refused_hook.store(hook); }

}  // namespace folivant::platform
