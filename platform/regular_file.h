#pragma once
// Opening a file the reader named without ever waiting on it. A named pipe
// blocks open() until a writer comes, a device may block or act on being
// opened, and neither holds a document: every reader of a document opens it
// here, and anything but a regular file is refused at once.
#include <string>

#include "platform/unique_fd.h"

namespace folivant::platform {

// Opens `path` read-only (close-on-exec, plus `extra_flags` such as
// O_NOFOLLOW) when it names a regular file, following symbolic links. The
// open itself never blocks (O_NONBLOCK, cleared again once the descriptor is
// known to be a regular file), and the type is taken from the open
// descriptor, so a name swapped between a check and the open changes
// nothing. A closed descriptor when the path is missing, unreadable or not a
// regular file (a folder, a named pipe, a device, a socket).
UniqueFd OpenRegularFile(const std::string& path, int extra_flags = 0);

// Why the regular file at `path` cannot be read: 0 when it opens
// (OpenRegularFile) and its first byte reads (an empty file reads), else
// the errno value of the open or the read (EACCES for a file its mode
// keeps from this user, EIO for a disk that fails). The fault layer is
// asked first (FsOp::Open, then FsOp::Read). 0 for a path that is not a
// regular file but opens: that is not this question's.
int FileReadError(const std::string& path);

// Whether `path` names (after symbolic links) a named pipe, a device or a
// socket: something that holds no document and that an open may wait on.
// False for files, folders and paths that cannot be examined. Looks at the
// path only; never opens it.
bool IsSpecialFile(const std::string& path);

}  // namespace folivant::platform
