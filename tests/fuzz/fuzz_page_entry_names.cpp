// The entry names of a new container's pages, from arbitrary page names.
// The first byte picks the road, whether the list is in order and whether
// the pages are paths or entries of a container; the rest is the pages'
// names, one a line, each taken to its file-name part as the writer does. Invariants: one name a page;
// no two pages share an entry name or the name of their copy in the work
// folder; every name is one plain file name; a list in order whose names
// stay apart keeps the names each page gets alone.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/page_entry_names.h"
#include "tests/fuzz/fuzz_check.h"

using namespace folivant;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool zip_road = (data[0] & 1) != 0;
  const bool in_order = (data[0] & 2) != 0;
  const bool is_path = (data[0] & 4) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> file_names;
  while (!rest.empty() && file_names.size() < 200) {
    const std::size_t end = rest.find('\n');
    file_names.push_back(PageFileNamePart(rest.substr(0, end), is_path));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  const std::vector<std::string> names = PageEntryNames(file_names, zip_road, in_order);
  Check(names.size() == file_names.size(), "a page has no name, or two");
  std::set<std::string> entries;
  std::set<std::string> copies;
  for (const std::string& name : names) {
    Check(!name.empty() && name != "." && name != "..", "an entry name is no file name");
    Check(name.find('/') == std::string::npos && name.find('\0') == std::string::npos, "an entry name is no one name");
    Check(entries.insert(name).second, "two pages share an entry name");
    Check(copies.insert(PageCopyName(name)).second, "two pages share a work copy");
  }
  if (in_order) {
    const int count = static_cast<int>(file_names.size());
    std::vector<std::string> alone;
    std::set<std::string> alone_entries;
    std::set<std::string> alone_copies;
    for (int i = 0; i < count; ++i) {
      alone.push_back(PageEntryName(file_names[static_cast<std::size_t>(i)], i, count, zip_road, false));
      alone_entries.insert(alone.back());
      alone_copies.insert(PageCopyName(alone.back()));
    }
    const bool apart = alone_entries.size() == alone.size() && alone_copies.size() == alone.size();
    Check(!apart || names == alone, "names that stay apart are changed");
  }
  return 0;
}
