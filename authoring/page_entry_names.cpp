#include "authoring/page_entry_names.h"

#include <algorithm>
#include <unordered_set>

#include "app/code_page.h"
#include "app/file_name_fit.h"
#include "platform/path_parts.h"
#include "platform/utf8.h"
#include "settings/list_box.h"

namespace folivant {
using platform::GetEntryFileNamePart;
using platform::GetFileNamePart;


std::string PageFileNamePart(std::string_view item, bool is_path) {
  return is_path ? GetFileNamePart(item) : GetEntryFileNamePart(item);
}

bool IsFilesInListSorted(const std::vector<std::string>& items, bool is_path) {
  std::vector<std::string> names;
  names.reserve(items.size());
  for (const std::string& item : items) names.push_back(PageFileNamePart(item, is_path));
  // The sorted list keeps equal texts in the order they came, as a sorted
  // list box inserts a text after those equal to it.
  std::vector<std::string> sorted = names;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::string& a, const std::string& b) { return CompareListTexts(a, b) < 0; });
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && sorted[i - 1] == sorted[i]) return false;
    if (names[i] != sorted[i]) return false;
  }
  return true;
}

int PrefixWidth(int count) {
  if (count < 100) return 2;
  if (count < 1000) return 3;
  return 4;
}

std::string PageEntryName(std::string_view file_name, int index, int count, bool zip_road, bool prefix) {
  std::string name = platform::IsValidUtf8(file_name) ? std::string(file_name) : Cp1252ToUtf8(file_name);
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // A "\" would be a folder separator to readers on other systems.
    if (u < 0x20 || u == 0x7F || c == '\\') c = '_';
    if (zip_road && c == '[') c = '(';
    if (zip_road && c == ']') c = ')';
  }
  if (name.empty() || name == "." || name == "..") name = "_";
  std::string number;
  if (prefix) {
    number = std::to_string(index + 1);
    const std::size_t width = static_cast<std::size_t>(PrefixWidth(count));
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    number += "_";
  }
  // The rar program takes the page's copy in the work folder under its
  // file name: with its prefix it must fit in a file name.
  const std::size_t limit = zip_road ? kZipEntryNameMaxBytes : kFileNameMaxBytes;
  return number + FitFileName(name, limit - number.size());
}

std::string PageCopyName(std::string_view entry_name) { return FitFileName(entry_name); }

namespace {

// True when two of `names` have the same bytes.
bool AnyTwoAlike(const std::vector<std::string>& names) {
  std::unordered_set<std::string_view> seen;
  for (const std::string& name : names)
    if (!seen.insert(name).second) return true;
  return false;
}

}  // namespace

std::vector<std::string> PageEntryNames(const std::vector<std::string>& file_names, bool zip_road, bool in_order) {
  const int count = static_cast<int>(file_names.size());
  const auto names_with = [&](bool prefix) {
    std::vector<std::string> names;
    names.reserve(file_names.size());
    for (int i = 0; i < count; ++i)
      names.push_back(PageEntryName(file_names[static_cast<std::size_t>(i)], i, count, zip_road, prefix));
    return names;
  };
  if (!in_order) return names_with(true);
  std::vector<std::string> names = names_with(false);
  std::vector<std::string> copies;
  copies.reserve(names.size());
  for (const std::string& name : names) copies.push_back(PageCopyName(name));
  // The prefix sets every name apart: it differs from page to page and
  // stays whole when a name is cut to fit.
  if (AnyTwoAlike(names) || AnyTwoAlike(copies)) return names_with(true);
  return names;
}

}  // namespace folivant
