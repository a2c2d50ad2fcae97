#pragma once
// The values of the usage statistics window: since when the program is
// used, how many sessions and minutes, and how many containers, folders and
// PDF files were opened, pages printed and extracted and containers
// created, each the stored total plus what this run did so far.
#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/run_minutes.h"

namespace folivant {

inline constexpr int kStatisticsRows = 9;

// Row r (0-8) holds the text of row r + 1, or nullopt when it cannot be
// computed (a stored total that is no whole number): its label then keeps
// the text it had. Row 3's minutes are the stored minutes plus the minute
// boundaries from the run's start to `now`.
std::array<std::optional<std::string>, kStatisticsRows> UsageStatisticsValues(
    const ConfigLineArray& lines, const RunUsage& usage, std::chrono::system_clock::time_point now);

}  // namespace folivant
