#pragma once
// What the program's file dialog (file_dialog/file_chooser_dialog.h) lists: a folder's
// entries read as the file system's bytes, and the dialog's name filters.
// Plain C++, so the rules are the same wherever they are used.
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_entries.h"

namespace folivant::platform {

// The entries of `folder` in directory order: folders and files (through
// symbolic links too), with the sizes of files, without hidden names
// (starting with ".") and broken links, as the desktop's dialogs list them.
// False, with errno telling why, when the folder cannot be read; `entries`
// then holds nothing.
bool ReadChooserEntries(const std::string& folder, std::vector<FolderEntry>& entries);

// True when the file `name` passes the filter `patterns`: globs separated by
// ";", trimmed of blanks, matched on the whole name without regard to case
// (MatchesFilePattern); "*.*" stands for every file, also one without a dot.
bool PassesNameFilter(std::string_view name, std::string_view patterns);

}  // namespace folivant::platform
