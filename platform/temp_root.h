#pragma once
// The private per-user folder under which every temporary folder and file of
// the program lives, and where the instance lock and hand-off socket sit.
//
// It is $XDG_RUNTIME_DIR/folivant, or $TMPDIR/folivant-<uid> (TMPDIR defaults
// to /tmp) when there is no runtime folder. Because /tmp is shared by all
// users, the folder is accepted only when it is a real folder (not a link),
// owned by this user and closed to everyone else (mode 0700); another user
// cannot then plant files or links where we extract pages. A folder of ours
// found open to others is closed and emptied first (links removed, never
// followed), since anything in it may have been planted; one that cannot be
// emptied is not used.
#include <string>

namespace folivant::platform {

// The root's path without a trailing "/", created when missing; empty when
// no safe folder can be had.
std::string PrivateTempRoot();

// True when `path` is a folder (not a link) owned by this user with no
// permissions for group or others.
bool IsPrivateFolder(const std::string& path);

}  // namespace folivant::platform
