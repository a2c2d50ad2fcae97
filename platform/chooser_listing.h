#pragma once
// What the program's file dialog (file_chooser_dialog.h) lists: a folder's
// entries read as the file system's bytes, and the dialog's name filters.
// Plain C++, so the rules are the same wherever they are used.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folivant::platform {

struct ChooserEntry {
  std::string name;  // the file system's bytes
  bool is_folder = false;  // a folder, also through a symbolic link
  std::uintmax_t size = 0;  // of a file
};

// The entries of `folder` in directory order: folders and files (through
// symbolic links too), without hidden names (starting with ".") and broken
// links, as the desktop's dialogs list them. False when the folder cannot be
// read; `entries` then holds nothing.
bool ReadChooserEntries(const std::string& folder, std::vector<ChooserEntry>& entries);

// True when the file `name` passes the filter `patterns`: globs separated by
// ";", trimmed of blanks, matched on the whole name without regard to case
// (MatchesFilePattern); "*.*" stands for every file, also one without a dot.
bool PassesNameFilter(std::string_view name, std::string_view patterns);

// `folder` + "/" + `name`, with no doubled "/" after the root.
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder part of `path`: "" for a bare name, "/" for a name at the root.
std::string FolderOfPath(const std::string& path);

// An absolute form of the folder path `path` (a relative one is taken from
// the current directory), with "." and ".." resolved by their text and no
// trailing "/" (but the root's).
std::string AbsoluteFolderPath(const std::string& path);

// True when `path` names something other than a folder (a file, a device;
// through a symbolic link too).
bool IsNonFolderPath(const std::string& path);

}  // namespace folivant::platform
