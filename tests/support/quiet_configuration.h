#pragma once
// The configuration file of a reader who turned the new-version question
// off, for tests that start the real program: at the end of its start the
// program would otherwise put that question up over its window, and a test
// that closes the window or counts the windows would race with it. Every
// other line is empty, so the program fills in its defaults as on a first
// start.
#include <filesystem>
#include <string>

#include "app/config_lines.h"
#include "settings/new_version_reminder.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

inline void WriteQuietConfiguration(const std::string& file) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::string configuration;
  for (int line = 0; line < kConfigLineCount; ++line) {
    configuration += line == CfgProgramVersion ? "231" : line == CfgNewVersionNotices ? kNoticesSwitchedOff : "";
    configuration += "\r\n";
  }
  WriteBytes(file, configuration);
}

}  // namespace folivant::testing
