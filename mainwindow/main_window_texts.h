#pragma once
// How the main window puts its captions and tooltips together from a
// catalogue text and the label of a keyboard-shortcut row.
//
//   menu     text, a Tab, the row's label ("Next image\tCtrl+N"); a row
//            without a key leaves the caption ending with the Tab
//   tooltip  text, then the label between " (" and ")"; nothing added when
//            the row has no key
//   hint     text followed by the "right click to configure" text, which
//            brings its own separator (and is empty in most languages)
#include <string>
#include <string_view>

#include "app/config_lines.h"

namespace folivant {

// The label of shortcut row 0-50 ("Ctrl+N", "F11", or empty without a key).
std::string ShortcutRowLabel(const ConfigLineArray& lines, int row, bool bracketed);

// The folder part of the quick-extraction caption: one blank and the
// folder, ending with a "/" (AddTrailingBackslash); a folder of 15
// characters or more is shown as "/" and its last folder name, shortened to
// 15 characters.
std::string DirectExtractFolderPart(std::string_view folder);

}  // namespace folivant
