#pragma once
// The start-up repair of the configuration lines. Once per start, after the
// file was loaded and before any window is shown, every line that has a rule
// is tested and anything else (an empty or missing line, hand-edited text) is
// replaced by the line's default. The rest of the program then reads the
// lines without testing them again.
//
// The same pass sets the slide-show times and a few run globals, measures
// the period of the millisecond counter, and builds the mouse-action tables
// and the shortcut rows.
#include <cstdint>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/mouse_actions.h"

namespace folivant {

// Highest page number that has its own slide-show time.
inline constexpr int kMaxPageTimes = 9999;

// Run globals that the pass resets.
struct ConfigGlobals {
  // Seconds each page is shown by the slide show, for pages 1 to 9999
  // (element 0 is unused).
  std::vector<double> PageTimes = std::vector<double>(kMaxPageTimes + 1, 0.0);
  bool LoopPages = false;
  bool DropInProgress = false;
  bool PresentationActive = false;
  std::uint8_t PaletteMode = 0;
  bool NewContainerWithSlideshow = false;
  bool EditedLoopPages = false;
  double ScrollSpeedDivisor = 2.9;
  // Period of the millisecond counter, measured at start; smooth scrolling
  // scales its steps by it.
  std::int32_t RefreshPeriodMs = 0;
  bool ScrollChangedByProgram = false;
};

// The globals of the running program.
ConfigGlobals& GetConfigGlobals();

// What the pass needs from parts of the program that are not configuration.
class ConfigValidationEnvironment {
 public:
  virtual ~ConfigValidationEnvironment() = default;
  // Name of the common interface font chosen by the resource window; the
  // default of the custom style's font line.
  virtual std::string CommonFontName() = 0;
};

// The current date and time as the last-start line stores it: the user's
// short-date pattern followed by hours, minutes and seconds.
std::string CurrentDateTimeText();

// Repairs `lines` in memory (no changed flag is set, nothing is written),
// fills `globals` and both mouse tables.
void ValidateConfigLines(ConfigLineArray& lines, ConfigGlobals& globals,
                         MouseActionTables& mouse_tables, ConfigValidationEnvironment& environment);

// The same on the program's store, globals and mouse tables.
void ValidateConfigLines(ConfigValidationEnvironment& environment);

}  // namespace folivant
