#pragma once
// Rules of the main window's start that need no window: the caption of a
// recent-documents item and whether the window enters full screen before
// the start document is opened.
#include <functional>
#include <string>
#include <string_view>

#include "app/config_lines.h"

namespace folivant {

// The caption of a recent-documents item: a drive root such as "D:\" whole;
// otherwise the last part of the path, shortened to 70 characters.
std::string RecentItemCaption(std::string_view path);

// The caption of bookmark slot `slot` (0 to 8) in both bookmark arrays:
// "3: Issue 12.cbz (45)" for a used slot (the file name shortened to 70
// characters, the page line as stored), "3: " for an empty one.
std::string BookmarkItemCaption(int slot, const std::string& path, const std::string& page);

// The document the program opens at start: the command line, or, when that
// is empty and resuming is on (line 95), the last document (line 96).
std::string StartDocument(const ConfigLineArray& lines, const std::string& command_line);

// Full screen at start needs line 80 at "1" and a start document that
// exists.
bool StartsInFullScreen(const ConfigLineArray& lines, const std::string& command_line,
                        const std::function<bool(const std::string&)>& path_exists);

}  // namespace folivant
