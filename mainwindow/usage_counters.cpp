#include "mainwindow/usage_counters.h"

#include <array>
#include <string>
#include <utility>

#include "app/value_helpers.h"

namespace folivant {
namespace {

long long FileValueOr(const std::string& text, long long fallback) {
  return IsValidLong(text, true) ? *ParseLong(text) : fallback;
}

}  // namespace

void MergeUsageCounters(const ConfigLineArray& file_lines, const RunUsage& usage,
                        std::chrono::system_clock::time_point now, ConfigStore& store) {
  store.ChangeLine(CfgMinutesUsed,
                   std::to_string(FileValueOr(file_lines[CfgMinutesUsed], 1) +
                                  MinutesBetween(usage.RunStartTime, now)));
  const std::array<std::pair<int, long long>, 6> counters = {{
      {CfgCountContainersOpened, usage.RunContainersOpened},
      {CfgCountFoldersOpened, usage.RunFoldersOpened},
      {CfgCountPdfsOpened, usage.RunPdfsOpened},
      {CfgCountContainersCreated, usage.RunContainersCreated},
      {CfgCountImagesExtracted, usage.RunImagesExtracted},
      {CfgCountImagesPrinted, usage.RunImagesPrinted},
  }};
  for (const auto& [line, run_count] : counters) {
    store.ChangeLine(line, std::to_string(FileValueOr(file_lines[line], 0) + run_count));
  }
}

}  // namespace folivant
