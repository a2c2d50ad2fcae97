// Feeds arbitrary configuration files to the start-up repair and checks that
// it never crashes, that every line with a rule ends in its domain, that the
// tables built on the way hold only real actions, and that a second pass
// changes nothing but the time of the start.
//
// Input: the first byte chooses the decimal separator and the version line's
// treatment; the rest is the file, split into lines at LF (a CR before it is
// dropped); a short file leaves the last lines empty.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "app/mouse_actions.h"
#include "app/shortcut_tables.h"
#include "app/text_scrambler.h"
#include "app/value_helpers.h"
#include "platform/clock.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace folivant;

using folivant::fuzz::Check;

// Moves one millisecond per read, so the period measure ends at once.
class TickingClock : public platform::Clock {
 public:
  std::int64_t MonotonicMs() const override { return ++now_ms_; }
  std::chrono::system_clock::time_point Now() const override { return {}; }

 private:
  mutable std::int64_t now_ms_ = 0;
};

class FixedFont : public ConfigValidationEnvironment {
 public:
  std::string CommonFontName() override { return "Fuzz Sans"; }
};

bool NumberIn(const std::string& text, std::int32_t low, std::int32_t high) {
  const auto value = ParseLong(text);
  return value && *value >= low && *value <= high;
}

void CheckDomains(const ConfigLineArray& lines, const MouseActionTables& mouse,
                  const ConfigGlobals& globals) {
  Check(lines[CfgFormatMarker] == "201", "format marker");
  Check(lines[CfgProgramVersion] == "231", "version marker");
  Check(lines[CfgHighQualityEnlarge] == "1" && lines[CfgCaptionImageDate] == "1", "forced lines");
  Check(NumberIn(UnscrambleTextAOrError(lines[CfgStartCount]), 1, 1000000000), "start count");
  const auto seconds = ParseDouble(lines[CfgSlideshowSeconds]);
  Check(seconds && *seconds >= 0.1 && *seconds <= 999, "slide-show seconds");
  Check(globals.PageTimes[1] == *seconds && globals.PageTimes[kMaxPageTimes] == *seconds,
        "page times");
  Check(globals.RefreshPeriodMs > 0, "refresh period");
  for (int line = CfgBookmarkPage1; line <= CfgBookmarkPage9; ++line) {
    Check(NumberIn(lines[line], 1, 9999), "bookmark page");
  }
  Check(NumberIn(lines[CfgLastDocumentPage], 1, 2147483647), "last page");
  Check(NumberIn(lines[CfgTransitionType], 0, 12), "transition type");
  Check(NumberIn(lines[CfgTransitionSpeed], 1, 11), "transition speed");
  Check(NumberIn(lines[CfgScrollAttemptsToTurn], 1, 19), "scroll attempts");
  Check(NumberIn(lines[CfgLineJumpLevel], 1, 20), "line-jump level");
  Check(NumberIn(lines[CfgBackColour], -2147483647 - 1, 2147483647), "background colour");
  for (int line : {CfgCustomMenuColour, CfgCustomControlColour, CfgCustomTextColour}) {
    Check(NumberIn(lines[line], -2147483647 - 1, 2147483647), "custom colour");
  }
  for (int line : {CfgHintDoublePageDone, CfgHintColourDone, CfgHintTransitionDone,
                   CfgExtractWithImprovement, CfgFullScreenAllMonitors, CfgAutoBackColour,
                   CfgUseExifOrientation, CfgIncludeSubfolders}) {
    Check(lines[line] == "0" || lines[line] == "1", "flag");
  }
  for (int line :
       {CfgMinutesUsed, CfgCountContainersOpened, CfgCountFoldersOpened, CfgCountPdfsOpened,
        CfgCountImagesPrinted, CfgCountContainersCreated, CfgCountImagesExtracted}) {
    Check(NumberIn(lines[line], 0, 1000000000), "counter");
  }
  for (int line :
       {CfgControlBarLock, CfgFullScreenPageNumber, CfgRotatedSaveQuality, CfgReduceMargins}) {
    Check(NumberIn(lines[line], 0, 2) && lines[line].size() == 1, "choice 0-2");
  }
  for (int button : {kMouseLeft, kMouseRight, kMouseMiddle, kMouseExtra5, kMouseExtra6}) {
    for (int side = 0; side < 2; ++side) {
      const int click = mouse.MouseClickActions[button][side];
      const int twice = mouse.MouseDoubleClickActions[button][side];
      Check(click >= 1 && click <= 18, "click action");
      Check(twice >= 1 && twice <= 18 && twice != kActionDragImage, "double-click action");
      Check(button <= kMouseMiddle || click != kActionDragImage, "extra button drags");
    }
  }
  for (int row = 0; row < kFirstExtraShortcutRow; ++row) {
    Check(IsShortcutEntryValid(lines, row), "shortcut row");
  }
  Check(IsExtraShortcutEntryValid(lines, 0) && IsExtraShortcutEntryValid(lines, 1),
        "extra shortcut row");
  Check(lines[CfgShortcutModifier3] == "0" && lines[CfgShortcutKey3] == "0", "row 3");
  for (int row = 0; row < kShortcutRowCount; ++row) {
    const std::string& modifier = lines[ShortcutModifierLine(row)];
    const std::string& key = lines[ShortcutKeyLine(row)];
    if (modifier == "0" && key == "0") continue;
    for (int other = 0; other < row; ++other) {
      Check(
          !(lines[ShortcutModifierLine(other)] == modifier && lines[ShortcutKeyLine(other)] == key),
          "duplicate shortcut");
    }
    (void)GetShortcutText(modifier, key, row % 2 == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TickingClock clock;
  platform::ScopedClockOverride use_clock(&clock);
  ScopedDecimalSeparator separator((data[0] & 1) ? "," : ".");

  // Lines past 291 are not part of the configuration; missing ones stay empty.
  ConfigLineArray lines;
  int next_line = 0;
  std::string current;
  for (std::size_t i = 1; i < size && next_line < kConfigLineCount; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines[next_line++] = current;
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (next_line < kConfigLineCount) lines[next_line] = current;
  // Reach the version-dependent migrations more often than chance would.
  if ((data[0] & 6) == 2) lines[CfgProgramVersion] = "224";
  if ((data[0] & 6) == 4) lines[CfgProgramVersion] = "230";

  FixedFont font;
  ConfigGlobals globals;
  MouseActionTables mouse;
  ValidateConfigLines(lines, globals, mouse, font);
  CheckDomains(lines, mouse, globals);

  ConfigLineArray again = lines;
  MouseActionTables mouse_again;
  ValidateConfigLines(again, globals, mouse_again, font);
  for (int line = 0; line < kConfigLineCount; ++line) {
    if (line == CfgLastStartTime) continue;
    Check(again[line] == lines[line], "second pass changed a line");
  }
  Check(mouse_again.MouseClickActions == mouse.MouseClickActions &&
            mouse_again.MouseDoubleClickActions == mouse.MouseDoubleClickActions,
        "second pass changed the mouse tables");
  return 0;
}
