/*
 * Reads the ten history lines into the dialog's list, and moves a newly used folder to their top.
 * The update works on a local array between the reload from the settings file and the write back
 * to the store, so the reload must stay ahead of the copy.
 */
#include "authoring/extract_dialog_history.h"

#include <algorithm>
#include <array>

#include "app/config_writer.h"
#include "app/one_line_text.h"
#include "app/read_write_file.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::RemoveTrailingSeparator;


std::vector<std::string> ExtractDestinationList(const ConfigStore& store, const std::string& target) {
  std::vector<std::string> list{RemoveTrailingSeparator(target)};
  for (int line = CfgRecentExtractFolder1; line <= CfgRecentExtractFolder10; ++line) {
    const std::string& value = store.Line(line);
    if (value.empty()) continue;
    std::string item = RemoveTrailingSeparator(value);
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
  }
  return list;
}

void UpdateExtractFolderHistory(ConfigStore& store, const CReadWriteFile* settings_file, const std::string& target) {
  // A folder that cannot be one line of the file is not remembered; the
  // history keeps its order.
  if (!FitsOneLine(target)) return;
  if (settings_file) ReloadSharedListLines(store, *settings_file, CfgRecentExtractFolder1, CfgRecentExtractFolder10);
  std::array<std::string, 10> history;
  for (int i = 0; i < 10; ++i) history[i] = store.Line(CfgRecentExtractFolder1 + i);
  // The tenth slot is not compared, as the shift below drops it anyway. With A, B, C and target B,
  // this leaves A, C and the end result is B, A, C.
  for (int i = 8; i >= 0; --i) {
    if (history[i] != target) continue;
    for (int j = i; j < 9; ++j) history[j] = history[j + 1];
    history[9].clear();
  }
  // Runs from the bottom up; the other way round would copy the first slot into every one.
  for (int i = 8; i >= 0; --i) history[i + 1] = history[i];
  history[0] = RemoveTrailingSeparator(target);
  for (int i = 0; i < 10; ++i) store.ChangeLine(CfgRecentExtractFolder1 + i, history[i]);
}

}  // namespace folivant
