#pragma once
// The two private per-user folders of the program.
//
// The runtime root holds only small things: the instance lock, the hand-off
// socket and its published value. It is $XDG_RUNTIME_DIR/folivant, or
// $TMPDIR/folivant-<uid> (TMPDIR defaults to /tmp) when there is no runtime
// folder. The runtime folder is a small RAM-backed file system on most
// desktops, so bulk data never goes there.
//
// The cache root holds the bulk data: the run's work folder, the
// pre-extraction caches and the 7z and PDF unpack folders. It is
// $XDG_CACHE_HOME/folivant, else $HOME/.cache/folivant, on disk; missing
// levels above it are made private (0700). Without either variable it is
// the runtime root's $TMPDIR fallback.
//
// Because a parent may be shared by other users, a root is accepted only
// when it is a real folder (not a link),
// owned by this user and closed to everyone else (mode 0700); another user
// cannot then plant files or links where we extract pages. A folder of ours
// found open to others is closed and emptied first (links removed, never
// followed), since anything in it may have been planted; one that cannot be
// emptied is not used.
#include <string>

namespace folivant::platform {

// The runtime root's path without a trailing "/", created when missing;
// empty when no safe folder can be had.
std::string PrivateTempRoot();

// The cache root's path without a trailing "/", created when missing; empty
// when no safe folder can be had.
std::string PrivateCacheRoot();

// True when `path` is a folder (not a link) owned by this user with no
// permissions for group or others.
bool IsPrivateFolder(const std::string& path);

}  // namespace folivant::platform
