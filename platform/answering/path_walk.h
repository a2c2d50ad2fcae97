#pragma once
// Where a path leads, found without asking a mount it does not lead to:
// the mount queue (mount_queue.h) has each question wait in the queue of
// the mount it reaches, which the path's text does not always show (a
// symbolic link to another mount). The path is walked one name at a time
// below the mount point its text shows: each name's lstat is asked of the
// mount that holds the name, a link is read (readlink) and its text put in
// its place. A name that is itself a mount point leads to that mount by
// its text alone, unasked (its lstat would ask the mounted file system).
//
// A walk asks only the mount its caller holds a place of: when the next
// name lies on another mount, the walk stops there, to go on from a place
// of that mount. A link on a healthy mount is so read at once even when
// the mount it leads to does not answer.
//
// Most paths hold no link: one openat2 (RESOLVE_NO_SYMLINKS, no file
// opened) tells so at the cost of the lookups the question itself makes
// right after, so that a slow mount is not asked for each name twice.
#include <string>

namespace folivant::platform {

struct PathWalk {
  // The part walked: absolute, without links, "." or "..".
  std::string resolved = "/";
  // What is left to walk below `resolved`, names separated by "/".
  std::string rest;
  // The mount asked for the next name (or holding `resolved`, once done).
  std::string mount = "/";
  int links = 0;  // links followed so far
  // Why the walk stopped early (ENOENT, ENOTDIR, ELOOP past 40 links …): the
  // question itself meets the same answer where the walk stopped.
  int error = 0;
  // Whether the whole of `rest` is still to be tried in one look-up.
  bool fresh = true;

  // The path as walked so far: `resolved` with `rest` after it.
  std::string Path() const;
};

// The walk of `path` (absolute), begun at the mount point its text shows.
PathWalk BeginWalk(const std::string& path);

// The walk of where a link found in `folder` (absolute, without links)
// leads, its text being `target` (as readlink gives it).
PathWalk BeginLinkWalk(const std::string& folder, const std::string& target);

// Walks on while the names to ask lie on the mount `held`. True once the
// walk is done (nothing left, or stopped by `error`); false when the next
// name lies on another mount (`mount`), where the walk goes on.
bool WalkOn(PathWalk& walk, const std::string& held);

}  // namespace folivant::platform
