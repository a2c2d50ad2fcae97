#pragma once
// What a path names, asked of the file system with the path's own bytes.
// Qt's QFileInfo takes a path as text and so cannot reach a name that is not
// UTF-8 (its bytes would become U+FFFD and name nothing, or another file);
// these answer for every name the file system holds.
#include <string>

namespace folivant::platform {

// True when `path` names a folder (after symbolic links).
bool IsFolder(const std::string& path);

// True when `path` names a regular file (after symbolic links).
bool IsRegularFile(const std::string& path);

// True when `path` names a regular file (after symbolic links) that we may
// run.
bool IsExecutableFile(const std::string& path);

}  // namespace folivant::platform
