#include "mainwindow/side_page_list_text.h"

#include <algorithm>

#include "platform/path_parts.h"

namespace folivant {
using platform::GetEntryFileNamePart;
using platform::GetLastFolderName;
using platform::RemoveExtension;

namespace {

// The entry's last folder with its "/", archive names split at "\" too.
std::string LastFolderOf(std::string entry) {
  std::replace(entry.begin(), entry.end(), '\\', '/');
  return GetLastFolderName(entry);
}

std::string Padded(int page, int width) {
  std::string number = std::to_string(page);
  if (static_cast<int>(number.size()) < width) number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
  return number;
}

}  // namespace

int SidePageNumberWidth(int page_count) {
  if (page_count < 10) return 1;
  if (page_count < 100) return 2;
  if (page_count < 1000) return 3;
  return 4;
}

bool EntriesSpanFolders(const std::vector<std::string>& entries) {
  if (entries.empty()) return false;
  const std::string first = LastFolderOf(entries.front());
  return std::any_of(entries.begin() + 1, entries.end(),
                     [&first](const std::string& entry) { return LastFolderOf(entry) != first; });
}

std::string SidePageRowText(const std::string& entry, int page, int width, bool show_folder) {
  std::string name = RemoveExtension(GetEntryFileNamePart(entry));
  const std::string number = Padded(page, width);
  const std::string prefix = number + "_";
  if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
  if (show_folder) name = LastFolderOf(entry) + name;
  return number + ": " + name;
}

std::vector<std::string> SidePageRowTexts(const std::vector<std::string>& entries) {
  const int width = SidePageNumberWidth(static_cast<int>(entries.size()));
  const bool folders = EntriesSpanFolders(entries);
  std::vector<std::string> rows;
  rows.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    rows.push_back(SidePageRowText(entries[i], static_cast<int>(i) + 1, width, folders));
  }
  return rows;
}

}  // namespace folivant
