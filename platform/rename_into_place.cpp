#include "platform/rename_into_place.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace folivant::platform {
namespace {

std::atomic<NameStepHook> g_name_step_hook{nullptr};

void BeforeStep(const std::string& to, NameStep step) {
  if (const NameStepHook hook = g_name_step_hook.load()) hook(to, step);
}

// The answers of a file system that does not know the flag, rather than
// of one that refused this rename.
bool FlagRefused(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP; }

}  // namespace

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (!FlagRefused(errno)) return false;

  // A second name for the same file, which the file system gives only
  // where the name is free; then the first name goes. A link never follows
  // a symbolic link at `from`: the link itself gets the name, as a rename
  // would give it.
  BeforeStep(to, NameStep::kLink);
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
    // The file is whole at its name now; a first name that cannot go stays
    // behind as a second name of it, which loses nothing.
    ::unlink(from.c_str());
    return true;
  }
  // Only a taken name ends here. File systems without links answer a link
  // in their own words (EPERM, EOPNOTSUPP, EROFS from those served by
  // fusepy, EXDEV ...), which may say nothing of their renames: the plain
  // rename below tells whether the file can get its name.
  if (errno == EEXIST) return false;

  struct stat there {};
  if (::lstat(to.c_str(), &there) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  BeforeStep(to, NameStep::kPlainRename);
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void SetNameStepHookForTest(NameStepHook hook) { g_name_step_hook.store(hook); }

}  // namespace folivant::platform
