#pragma once
// The usage counters kept in the configuration file: minutes of use and the
// numbers of containers, folders and PDF files opened, containers created,
// pictures extracted and pages printed.
//
// Each instance adds its own run to what the file holds when it closes, so
// instances running side by side all count; the values in memory play no
// part.
#include <chrono>

#include "app/config_lines.h"
#include "app/run_minutes.h"
#include "mainwindow/run_state.h"

namespace folivant {

// Sets the seven counter lines of `store` (changed flags and the dirty flag
// included) to the file's values in `file_lines` plus this run's counts. A
// file value that is no whole number above 0 counts as 0 (the minutes as 1).
void MergeUsageCounters(const ConfigLineArray& file_lines, const RunUsage& usage,
                        std::chrono::system_clock::time_point now, ConfigStore& store);

}  // namespace folivant
