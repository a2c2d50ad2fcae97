#pragma once
// The text of the side page list's rows: the page number zero-padded to a
// width set by the page count, ": ", and the entry's name without folder
// and extension. A name that starts with its own padded number and "_"
// loses that prefix ("007_cover" on page 7 is "007: cover", on page 8
// "008: 007_cover"). When the pages come from more than one folder, each
// name is preceded by its entry's last folder and a "/".
//
// Names arrive decoded (UTF-8) and as they are to be shown
// (mainwindow/shown_page_name.h), so no code page is converted here.
#include <string>
#include <vector>

namespace folivant {

// 1 for up to 9 pages, 2 up to 99, 3 up to 999, else 4.
int SidePageNumberWidth(int page_count);
// True when some entry's last folder differs from the first entry's.
bool EntriesSpanFolders(const std::vector<std::string>& entries);
// The row of `entry` shown as page `page`.
std::string SidePageRowText(const std::string& entry, int page, int width, bool show_folder);
// Every row, in page order.
std::vector<std::string> SidePageRowTexts(const std::vector<std::string>& entries);

}  // namespace folivant
