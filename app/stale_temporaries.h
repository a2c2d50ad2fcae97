#pragma once
// Removes the temporaries that interrupted saves left in the program's own
// folders.
//
// Every rewrite of a stored file goes through a temporary beside it
// (platform::WriteFileAtomically), which a kill or a crash during the write
// leaves behind. Such a file is stale when all of these hold:
// - its name has exactly the temporary's form (platform::IsWriteTemporaryName);
// - it is a regular file: a symbolic link (under any name) is never followed
//   nor removed;
// - it was last written before this process started, so no save of this run
//   made it;
// - no running instance holds its write lock: the clean-up takes the lock
//   without waiting and leaves the file alone when it cannot.
// Anything else in the folders stays, and nothing below them is looked at
// (the work folders there have a sweep of their own).
//
// Other temporaries of the program with a form of their own (those a new
// comic is written into) are cleared by the same rules through
// RemoveStaleTemporariesIn, with their own test of the name.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace folivant {

// Removes the stale temporaries directly in `folder` (not a link itself).
// `started` is the time this process started. Failures on single entries
// are skipped; a missing folder does nothing. Returns how many went.
int RemoveStaleTemporaries(const std::string& folder, const timespec& started);

// Whether a file name (the file system's bytes) has the exact form of the
// temporaries a clean-up looks for.
using TemporaryNameTest = std::function<bool(std::string_view name)>;

// Removes the stale temporaries directly in the folder open as `folder_fd`
// (read from its start; the caller keeps and closes it): those whose names
// pass `is_temporary` and that are stale by every other rule above.
// Failures on single entries, and a listing that cannot go on, are
// skipped. Returns how many went.
int RemoveStaleTemporariesIn(int folder_fd, const timespec& started, const TemporaryNameTest& is_temporary);

// The program's own folders that hold stored files: the configuration
// folder, the cache root and the runtime root, each once, those that can be
// had.
std::vector<std::string> OwnStoredFileFolders();

}  // namespace folivant
