#pragma once
// Emptying a folder without ever leaving it through a symbolic link.
#include <string>
#include <vector>

namespace folivant::platform {

struct FolderEntry {
  std::string name;
  bool is_folder = false;  // a real folder; a symbolic link to one is not
};

// The entries of the folder open as `folder_fd`, in directory order, without
// "." and "..". Entry types come from the directory itself where the file
// system records them, else from lstat, so a link is never taken for its
// target. False when the folder cannot be read. `folder_fd` stays open.
bool ReadFolderEntries(int folder_fd, std::vector<FolderEntry>& entries);

// Removes everything inside the folder open as `folder_fd`, hidden and
// read-only entries included, subfolders with their contents. A symbolic
// link is removed as a link: neither it nor anything it points to is
// followed. `path` is the folder's path with a trailing "/", used only to
// name the entries to the fault hook (fs_fault.h). True when the folder is
// empty afterwards; what cannot be removed is skipped, so on false some
// entries stay. `folder_fd` stays open.
bool RemoveFolderContents(int folder_fd, const std::string& path);

}  // namespace folivant::platform
