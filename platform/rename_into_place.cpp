#include "platform/rename_into_place.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/fs_fault.h"

namespace folivant::platform {
namespace {

std::atomic<NameStepHook> g_name_step_hook{nullptr};

void BeforeStep(const std::string& to, NameStep step) {
  if (const NameStepHook hook = g_name_step_hook.load()) hook(to, step);
}

// The answers of a file system that does not know the flag, rather than
// of one that refused this rename.
bool FlagRefused(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP; }

// The answers by which a file system says it makes no hard links at all
// (FAT, some network and FUSE file systems; EROFS from those served by
// fusepy, whose plain renames work), rather than that this link failed. A
// read-only file system answers EROFS as well: the plain rename after it
// fails the same way and replaces nothing.
bool LinksUnmade(int err) {
  return err == EPERM || err == EROFS || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

// linkat, or the failure a test's fault hook chose for it.
bool Link(const std::string& from, const std::string& to) {
  if (const int fault = CheckFsFault(FsOp::Link, to)) {
    errno = fault;
    return false;
  }
  return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0;
}

}  // namespace

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (!FlagRefused(errno)) return false;

  // A second name for the same file, which the file system gives only
  // where the name is free; then the first name goes. A link never follows
  // a symbolic link at `from`: the link itself gets the name, as a rename
  // would give it.
  BeforeStep(to, NameStep::kLink);
  if (Link(from, to)) {
    // The file is whole at its name now; a first name that cannot go stays
    // behind as a second name of it, which loses nothing.
    ::unlink(from.c_str());
    return true;
  }
  // A taken name ends here, and so does any failure of this link (EIO,
  // ENOSPC, EACCES, EDQUOT, EXDEV ...): the name may have been taken
  // meanwhile, which only the link would have told, and the plain rename
  // would replace it. Only a file system that makes no links goes on to
  // the check and the plain rename, a window it leaves open of itself.
  if (!LinksUnmade(errno)) return false;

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
