#pragma once
// The names the pages of a new container get: each page's own file name,
// made safe as one archive entry and one file of the work folder, with
// brackets turned into parentheses on the ZIP road, and with an index
// prefix when the file names alone would not give the page order or would
// not keep every page apart.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace folivant {

// The file-name part of a page-list item: the text after the last "/" or
// "\" (an entry name of a container) or after the last "/" (a path, when
// `is_path`).
std::string PageFileNamePart(std::string_view item, bool is_path);

// True when the file-name parts of `items` already stand in the page list's
// alphabetical order (CompareListTexts: case ignored) and no two of them
// are equal (compared exactly). False otherwise: the container writer then
// puts an index prefix before every name.
bool IsFilesInListSorted(const std::vector<std::string>& items, bool is_path);

// Digits of the index prefix for a list of `count` pages: 2 below 100, 3
// below 1000, else 4.
int PrefixWidth(int count);

// The entry name of page `index` (0-based) of `count`, from its file-name
// part `file_name`:
// - a name that is not UTF-8 is read as Windows-1252; control characters
//   and "\" become "_", and "", "." and ".." become "_", so the name is always one
//   plain file name;
// - on the ZIP road "[" becomes "(" and "]" becomes ")";
// - with `prefix`, index + 1 zero-padded to PrefixWidth(count) digits and
//   "_" go before it ("07_page.jpg");
// - on the ZIP road the name stays whole, as an entry name may have up to
//   kZipEntryNameMaxBytes bytes (one longer is cut to that); on the RAR road
//   the rar program adds the page's copy in the work folder under the
//   copy's own name, so a name longer than a file name may be is cut to fit
//   (FitFileName: its extension kept, a hash of it added) after its prefix.
std::string PageEntryName(std::string_view file_name, int index, int count, bool zip_road, bool prefix);

// The most bytes of a ZIP entry's name (its length is a 16-bit field).
inline constexpr std::size_t kZipEntryNameMaxBytes = 0xFFFF;

// The entry names of the pages whose file-name parts are `file_names`, in
// page order: PageEntryName of each, all with the index prefix when
// `in_order` is false, and also when two pages would otherwise share an
// entry name or the name of their copy in the work folder. The name rules
// make some different names one (a Windows-1252 name and its UTF-8
// look-alike, "[" and "(" on the ZIP road, a control character and "_"),
// and two pages under one name would leave one of them out, or show the
// same picture twice. With the prefix, no two names are alike; without
// one, every name is the one PageEntryName gives it alone.
std::vector<std::string> PageEntryNames(const std::vector<std::string>& file_names, bool zip_road, bool in_order);

// The name of the copy of the page `entry_name` in the run's work folder:
// the entry name itself when it fits in a file name (always so on the RAR
// road), else fitted (FitFileName), which keeps two long names apart.
std::string PageCopyName(std::string_view entry_name);

}  // namespace folivant
