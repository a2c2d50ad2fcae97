#include "app/remembered_lists.h"

#include <string_view>

#include "app/last_page_memory.h"
#include "app/manage_files.h"
#include "app/value_helpers.h"

namespace folivant {
namespace {

struct KeyAndValue {
  std::string key;
  std::string value;
  bool split = false;
};

// The text before the first blank and the text after it.
KeyAndValue SplitAtFirstBlank(const std::string& line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return {};
  return {line.substr(0, blank), line.substr(blank + 1), true};
}

// The lines of a list file in the data folder; nullopt when it is missing
// or cannot be read.
std::optional<LineArray> ReadListFile(const std::string& data_folder, const char* name) {
  CReadWriteFile file;
  if (!file.b_SetFile(data_folder, name, /*has_to_exist=*/false, /*create_file=*/false)) {
    return std::nullopt;
  }
  LineArray lines;
  if (!file.b_ReadAllLinesNotemptyFile(lines)) return std::nullopt;
  return lines;
}

}  // namespace

RememberedLists& GetRememberedLists() {
  static RememberedLists lists;
  return lists;
}

void ParsePasswordLines(const LineArray& lines, RememberedLists& lists) {
  lists.PasswordKeys = LineArray(lines.lower, static_cast<std::int32_t>(lines.upper()));
  lists.PasswordValues = LineArray(lines.lower, static_cast<std::int32_t>(lines.upper()));
  for (std::int64_t i = lines.lower; i <= lines.upper(); ++i) {
    KeyAndValue parts = SplitAtFirstBlank(lines[i]);
    if (!parts.split) continue;
    lists.PasswordKeys[i] = std::move(parts.key);
    lists.PasswordValues[i] = std::move(parts.value);
  }
}

void ParsePositionLines(const LineArray& lines, RememberedLists& lists) {
  lists.PositionKeys = LineArray(lines.lower, static_cast<std::int32_t>(lines.upper()));
  lists.PositionPages =
      BoundedArray<std::int32_t>(lines.lower, static_cast<std::int32_t>(lines.upper()));
  for (std::int64_t i = lines.lower; i <= lines.upper(); ++i) {
    KeyAndValue parts = SplitAtFirstBlank(lines[i]);
    if (!parts.split) continue;
    lists.PositionKeys[i] = std::move(parts.key);
    const std::optional<std::int32_t> page = ParseLong(parts.value);
    lists.PositionPages[i] = page && *page > 0 ? *page : 1;
  }
}

void LoadRememberedLists(const std::string& data_folder, RememberedLists& lists) {
  lists = RememberedLists{};
  if (data_folder.empty()) return;
  if (auto lines = ReadListFile(data_folder, kRememberedPasswordListFileName)) {
    ParsePasswordLines(*lines, lists);
  }
  if (auto lines = ReadListFile(data_folder, kPositionListFileName)) {
    ParsePositionLines(*lines, lists);
  }
}

std::int32_t UsableStartPage(std::int64_t page) {
  return page >= 1 && page <= kHighestStartPage ? static_cast<std::int32_t>(page) : 1;
}

std::int32_t RememberedPage(const std::string& path, const ConfigLineArray& lines,
                            const RememberedLists& lists, const FingerprintFunction& fingerprint) {
  if (lines[CfgRememberReadingPosition] != "1") return 1;
  if (!HasComicExtension(path)) return 1;
  if (lists.PositionKeys.empty() || !fingerprint) return 1;
  // A path with nothing there has no fingerprint: it is not asked of the
  // file system apart, so that an open whose file was read ahead on a
  // worker (containers/known_reads.h) asks its mount nothing here.
  const std::optional<std::string> key = fingerprint(path);
  if (!key || key->empty()) return 1;
  for (std::int64_t i = lists.PositionKeys.lower; i <= lists.PositionKeys.upper(); ++i) {
    if (lists.PositionKeys[i] != *key) continue;
    return lists.PositionPages.HasIndex(i) ? UsableStartPage(lists.PositionPages[i]) : 1;
  }
  return 1;
}

}  // namespace folivant
