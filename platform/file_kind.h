#pragma once
// What a path names, asked of the file system with the path's own bytes.
// Qt's QFileInfo takes a path as text and so cannot reach a name that is not
// UTF-8 (its bytes would become U+FFFD and name nothing, or another file);
// these answer for every name the file system holds. The parts of a path are
// taken from its text in platform/path_parts.h.
//
// Each answer is false for an empty path and for one that cannot be
// examined (missing, a link that leads nowhere, a folder on the way that may
// not be entered).
#include <string>

namespace folivant::platform {

// True when `path` names a folder (after symbolic links).
bool IsFolder(const std::string& path);

// True when `path` names a regular file (after symbolic links).
bool IsRegularFile(const std::string& path);

// True when `path` names a regular file (after symbolic links) that we may
// run.
bool IsExecutableFile(const std::string& path);

// True when `path` names something other than a folder (a file, a device, a
// named pipe; after symbolic links).
bool IsNonFolderPath(const std::string& path);

// The same questions asked of the name itself: a symbolic link there is
// neither a folder nor a regular file, whatever it points to. For paths
// below a folder the program made, where a link planted later must never
// lead elsewhere.
bool IsFolderNoFollow(const std::string& path);
bool IsRegularFileNoFollow(const std::string& path);

// What a path is, with the reason when it cannot be examined.
enum class PathKind {
  kMissing,  // cannot be examined: missing, or another `error`
  kFolder,
  kOther,  // a file, a device, a named pipe
};
struct PathExamined {
  PathKind kind = PathKind::kMissing;
  int error = 0;  // errno value when kMissing
};
enum class LinksAt { kFollowed, kTaken };

// What `path` is: after symbolic links, or the name itself (a link there is
// kOther). The fault layer is asked first (FsOp::Stat), so a test can make
// the question fail or hang as it would on a mount that does not answer:
// the file dialogs ask it off the interface thread (file_dialog/
// path_probe.h). An empty path is missing (ENOENT).
PathExamined ExaminePath(const std::string& path, LinksAt links = LinksAt::kFollowed);

// Whether something is at `path`: the name itself, so that a link that leads
// nowhere is there too, or with LinksAt::kFollowed what the links lead to.
// False for a path with an embedded NUL, which the system call would cut
// short.
bool PathExists(const std::string& path, LinksAt links = LinksAt::kTaken);

// True when nothing is at the path, after links (a dangling link counts as
// nothing; so does a path through something that is not a folder). False
// when something is there or the path cannot be examined: a read that
// failed then failed on a file that may hold data, and a rewrite must not
// take it for empty. An empty path is missing.
bool IsMissingFile(const std::string& path);

// True when the file at `path` (after links) is there and may not be
// written: its owner's write bit is clear (its read-only mark), the system
// refuses writing (a read-only mount, someone else's file), or the fault
// layer makes opening it fail with EACCES, EPERM or EROFS as such a refusal
// would. False when it cannot be examined.
bool IsReadOnlyFile(const std::string& path);

}  // namespace folivant::platform
