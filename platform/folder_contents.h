#pragma once
// Emptying a folder without ever leaving it through a symbolic link.
#include <string>

namespace folivant::platform {

// Removes everything inside the folder open as `folder_fd`, hidden and
// read-only entries included, subfolders with their contents. A symbolic
// link is removed as a link: neither it nor anything it points to is
// followed. `path` is the folder's path with a trailing "/", used only to
// name the entries to the fault hook (fs_fault.h). True when the folder is
// empty afterwards; what cannot be removed is skipped, so on false some
// entries stay. `folder_fd` stays open.
bool RemoveFolderContents(int folder_fd, const std::string& path);

}  // namespace folivant::platform
