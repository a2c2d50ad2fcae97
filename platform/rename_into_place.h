#pragma once
// Renaming into place without replacing what is there: the last step of a
// write that must never take the place of a file that appeared at its name
// meanwhile (a copy, an extracted page, a file the user did not agree to
// replace).
#include <string>

namespace folivant::platform {

// Renames `from` to `to` unless something stands at `to`; then it fails
// with errno EEXIST and `from` stays. On another failure errno tells why
// (EXDEV across file systems) and `from` stays where it was.
//
// The kernel's rename that refuses to replace (RENAME_NOREPLACE) is asked
// first: the check and the rename are one step there. Some file systems
// refuse that flag (NFS, FUSE file systems served by libfuse 2, older
// ones); there a hard link to `to` takes its place, which fails as well if
// the name is taken, and the old name is removed after; a link that fails
// otherwise fails the call with its errno. Where the file system says it
// makes no links (EPERM, EROFS, ENOSYS, EOPNOTSUPP: FAT, some FUSE and
// network file systems) the name is checked free and renamed to plainly:
// the plain rename then says why it fails where the file system refuses
// writes as such. A file appearing between the check and the rename could
// be replaced there, a window no call of such a file system closes.
bool RenameNoReplace(const std::string& from, const std::string& to);

// For tests: called with `to` once the file system refused the flag, just
// before each later step that takes the name (the link; the plain rename
// after the check), so that a test can make a file appear at the name
// meanwhile. Null (the default) calls nothing. The link's answer can be
// chosen through the file-system fault hook (platform/fs_fault.h, FsOp::Link,
// the path `to`).
enum class NameStep { kLink, kPlainRename };
using NameStepHook = void (*)(const std::string& to, NameStep step);
void SetNameStepHookForTest(NameStepHook hook);

}  // namespace folivant::platform
