#pragma once
// The folders an extraction starts from: the default destination, the quick
// extract's folder (configuration line 65) and the caption of the quick
// extract's menu item, which names that folder.
#include <string>

#include "app/config_lines.h"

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

}  // namespace folivant
