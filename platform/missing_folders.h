#pragma once
// Making a folder together with every level above it that is missing.
#include <sys/types.h>

#include <string>

namespace folivant::platform {

// How making the levels went: error 0 when the folder is there at the end;
// else the errno value for the first level that could not be made, or that
// is there but is not a folder (ENOTDIR), and that level's path.
struct MissingFoldersMade {
  int error = 0;
  std::string level;
};

// Makes the missing levels of `path`, from the top, each with `mode` (less
// the umask); levels that are there stay as they are, a link to a folder
// counting as a folder. The fault layer is asked (FsOp::MakeDir) for each
// level before it is made. Stops at the first level that fails. An empty
// path needs nothing; a relative one is taken from the working folder.
MissingFoldersMade MakeMissingFolders(const std::string& path, mode_t mode);

}  // namespace folivant::platform
