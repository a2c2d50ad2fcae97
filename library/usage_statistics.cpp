#include "library/usage_statistics.h"

#include <cstdint>

#include "app/text_scrambler.h"
#include "app/value_helpers.h"

namespace folivant {
namespace {

// A stored total plus this run's count. The sum is taken in 64 bits, so a
// total near the 32-bit limit still shows its true value.
std::optional<std::string> Total(const std::string& stored, long long run) {
  const std::optional<std::int32_t> value = ParseLong(stored);
  if (!value) return std::nullopt;
  return std::to_string(static_cast<long long>(*value) + run);
}

}  // namespace

std::array<std::optional<std::string>, kStatisticsRows> UsageStatisticsValues(
    const ConfigLineArray& lines, const RunUsage& usage, std::chrono::system_clock::time_point now) {
  return {
      lines[CfgUsingSince],
      UnscrambleTextAOrError(lines[CfgStartCount]),
      Total(lines[CfgMinutesUsed], MinutesBetween(usage.RunStartTime, now)),
      Total(lines[CfgCountContainersOpened], usage.RunContainersOpened),
      Total(lines[CfgCountFoldersOpened], usage.RunFoldersOpened),
      Total(lines[CfgCountPdfsOpened], usage.RunPdfsOpened),
      Total(lines[CfgCountImagesPrinted], usage.RunImagesPrinted),
      Total(lines[CfgCountImagesExtracted], usage.RunImagesExtracted),
      Total(lines[CfgCountContainersCreated], usage.RunContainersCreated),
  };
}

}  // namespace folivant
