#pragma once
// The folders an extraction starts from: the default destination, the quick
// extract's folder (configuration line 65) and the caption of the quick
// extract's menu item, which names that folder; the making of a destination
// that is missing, and the message when it cannot be had.
#include <string>

#include "app/config_lines.h"
#include "platform/missing_folders.h"

namespace folivant {

// A folder of the user's that extracted pages can go to when no folder was
// chosen yet: the desktop's pictures folder when it exists, else the home
// folder. Never the program's own folder, which users cannot write to.
std::string DefaultExtractFolder();

// The quick extract's folder: line 65, or DefaultExtractFolder() when the
// line is empty.
std::string QuickExtractFolder(const ConfigStore& store);

// The caption of the quick-extract menu item: `item_text` (the text of
// "FRM1_MENU_EXTRACTTOFOLDER2"), a blank, the folder — whole when line 65
// holds fewer than 15 characters, else "/" and its last folder name
// shortened to 15 characters — with a trailing "/", a Tab and the shortcut
// of row 47 (lines 251 and 256).
std::string QuickExtractMenuCaption(const ConfigStore& store, const std::string& item_text);

// Makes the destination `folder` with every missing level. Error 0 when a
// folder is there at the end; else the system's reason and the level it
// concerns: the level that could not be made (a read-only parent), a
// level that is a file (ENOTDIR), or the folder itself when it was gone
// again at once (ENOENT).
platform::MissingFoldersMade MakeExtractFolder(const std::string& folder);

// "Check the folder selected" (FRMMSGBOX_NOPAGES2) for a destination that
// cannot be had, followed, when `made` knows why, by the level in quotes
// and the reason in the interface language.
std::string FolderNotHadText(const platform::MissingFoldersMade& made);

}  // namespace folivant
