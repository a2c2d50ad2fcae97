#pragma once
// Emptying a folder without ever leaving it through a symbolic link.
#include <string>

namespace folivant::platform {

// What a removal inside a folder tree leaves.
struct RemovalRules {
  // Names beginning with "." stay, and folders among them are not entered.
  bool keep_hidden = false;
  // Files (not links) whose owner write bit is clear stay.
  bool keep_read_only = false;
  // Subfolders are emptied by the same rules and then removed; without it
  // they stay untouched.
  bool recurse = true;
  // A subfolder whose owner may not read, enter or write it (an unpacked
  // archive can store folders as 0555 or 0000) is given those permissions
  // first, as its owner may, so that it can be emptied and removed. Only for
  // trees the program made itself.
  bool open_locked_folders = false;
};

// Removes what `rules` allow inside the folder open as `folder_fd`. A
// symbolic link is removed as a link: neither it nor anything it points to
// is followed. The walk holds a fixed number of descriptors and no path
// whatever the depth (folder_tree_walk.h); it stops, leaving the rest, when
// a folder on its way is moved out from under it. `path` is the folder's
// path with a trailing "/", used only to name the entries to the fault hook
// (fs_fault.h). True when the folder is empty afterwards; what cannot be
// removed is skipped, and a folder left not empty stays. `folder_fd` stays
// open.
bool RemoveFolderTreeContents(int folder_fd, const std::string& path, const RemovalRules& rules);

// Gives the owner read, write and search permission on the real folder
// `name` of the folder open as `parent_fd` when it lacks any of them, as
// its owner may; a link under the name is neither followed nor changed.
// True when the owner has them afterwards.
bool OpenUpLockedFolder(int parent_fd, const std::string& name);

// What a removal inside a tree the program made itself leaves: nothing.
// Hidden and read-only entries go, subfolders with their contents, locked
// subfolders opened first.
RemovalRules EverythingRules();

// Removes everything inside the folder open as `folder_fd`, as
// RemoveFolderTreeContents with EverythingRules().
bool RemoveFolderContents(int folder_fd, const std::string& path);

}  // namespace folivant::platform
