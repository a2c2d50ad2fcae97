#include "app/config_validation.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "app/shortcut_tables.h"
#include "app/text_scrambler.h"
#include "app/value_helpers.h"
#include "platform/clock.h"
#include "platform/rounding.h"

namespace folivant {

namespace {

// Counters are kept below this; a larger stored value is taken back to
// kCounterResetValue.
constexpr std::int32_t kCounterCeiling = 1000000000;
constexpr std::string_view kCounterResetValue = "100000000";

enum class RuleKind {
  Keeps,        // the line is one of `values` (exact text), else `fallback`
  Positive,     // a positive whole number from `low` to `high`, else `fallback`
  Count,        // a positive whole number, else `fallback`; above the ceiling reset
  WholeNumber,  // a whole number of either sign, else `fallback`
  SetTo,        // `fallback` at every start
};

struct LineRule {
  int step;  // the point of the pass at which the rule runs
  int line;
  RuleKind kind;
  std::string_view fallback;
  std::string_view values = {};  // Keeps: the kept texts, separated by blanks
  std::int32_t low = 1;
  std::int32_t high = std::numeric_limits<std::int32_t>::max();
};

constexpr LineRule Keeps(int step, int line, std::string_view values, std::string_view fallback) {
  return {step, line, RuleKind::Keeps, fallback, values};
}
constexpr LineRule Positive(int step, int line, std::int32_t high, std::string_view fallback) {
  return {step, line, RuleKind::Positive, fallback, {}, 1, high};
}
constexpr LineRule AnyPositive(int step, int line, std::string_view fallback) {
  return {step, line, RuleKind::Positive, fallback};
}
constexpr LineRule Count(int step, int line, std::string_view fallback) {
  return {step, line, RuleKind::Count, fallback};
}
constexpr LineRule SetTo(int step, int line, std::string_view value) {
  return {step, line, RuleKind::SetTo, value};
}

// The lines whose rule needs nothing but the line itself, grouped by the step
// of the pass that repairs them. Lines with rules of their own (the time
// line, the slide-show seconds, the start count, the mouse and shortcut
// lines, the version, the font and the hint lines) are handled in the pass.
constexpr LineRule kLineRules[] = {
    Keeps(5, CfgControlBarLock, "0 1", "2"),
    Keeps(5, CfgSelectFilesThumbnail, "0", "1"),

    Count(7, CfgMinutesUsed, "1"),
    Count(7, CfgCountContainersOpened, "0"),
    Count(7, CfgCountFoldersOpened, "0"),
    Count(7, CfgCountPdfsOpened, "0"),
    Count(7, CfgCountContainersCreated, "0"),
    Count(7, CfgCountImagesExtracted, "0"),
    Count(7, CfgCountImagesPrinted, "0"),
    Keeps(7, CfgReduceMargins, "1 2", "0"),
    Keeps(7, CfgReduceMarginsVariant, "2", "1"),

    Keeps(8, CfgResumeLastDocument, "1", "0"),
    AnyPositive(8, CfgLastDocumentPage, "1"),
    {8, CfgBackColour, RuleKind::WholeNumber, "0"},
    Keeps(8, CfgShowPageList, "0 1", "1"),
    Keeps(8, CfgMangaDirection, "0 1", "0"),
    Keeps(8, CfgFullScreenPageNumber, "0 1 2", "2"),
    SetTo(8, CfgFormatMarker, "201"),
    Keeps(8, CfgMouseByScreenHalf, "1", "0"),
    Keeps(8, CfgRememberReadingPosition, "0", "1"),

    Keeps(10, CfgWheelChangesPage, "0", "1"),
    Keeps(10, CfgWheelJump, "1 2 3", "1"),
    Keeps(10, CfgAskRating, "0", "1"),
    Keeps(10, CfgLibraryFullPath, "0", "1"),
    Keeps(10, CfgLibraryShowDescription, "0", "1"),
    Keeps(10, CfgCentreZoomHorizontal, "1", "0"),
    Keeps(10, CfgCentreZoomVertical, "1", "0"),
    Keeps(10, CfgMediaBarMode, "0 1 2 3", "0"),
    Keeps(10, CfgShowFileInfo, "0", "1"),
    Keeps(10, CfgSoftLineJump, "0", "1"),
    Keeps(10, CfgFitMode, "0 1 2 3", "0"),
    Keeps(10, CfgAllowEnlargeOnFit, "1", "0"),
    Keeps(10, CfgOpenContainerFilter, "2 3 4", "1"),
    SetTo(10, CfgHighQualityEnlarge, "1"),
    Keeps(10, CfgAutoSaveRotated, "1", "0"),
    Keeps(10, CfgCreateContainerFilter, "2", "1"),
    Keeps(10, CfgNoRememberedFolders, "1", "0"),
    Keeps(10, CfgMangaDoublePage, "1", "0"),
    Keeps(10, CfgDoublePageSeparation, "1", "0"),
    Keeps(10, CfgBrightness, "0 1 2 3 4 5 6 7 8 9 10", "5"),
    Keeps(10, CfgSaturation, "0 1 2 3 4 5 6 7 8 9 10", "6"),

    Keeps(12, CfgAllowDeformOnFit, "0", "1"),
    Keeps(12, CfgRotatedSaveQuality, "0 1 2", "1"),
    Keeps(12, CfgLoupeZoom, "0 1 2", "1"),
    Keeps(12, CfgLoupeSize, "0 1 2", "1"),
    Keeps(12, CfgFirstPageAlone, "1", "0"),
    Keeps(12, CfgColourImprovement, "1", "0"),
    Keeps(12, CfgImproveOnlyComics, "1", "0"),
    Keeps(12, CfgRememberPasswords, "1", "0"),
    Keeps(12, CfgUseComplexPdfConverter, "1", "0"),
    // The colours and flags of the custom style and the views: a value their
    // readers cannot use is repaired as if the line were empty.
    {12, CfgCustomMenuColour, RuleKind::WholeNumber, "-2147483633"},     // button face
    {12, CfgCustomControlColour, RuleKind::WholeNumber, "-2147483633"},  // button face
    {12, CfgCustomTextColour, RuleKind::WholeNumber, "-2147483640"},     // window text
    SetTo(12, CfgCaptionImageDate, "1"),
    Keeps(12, CfgExtractWithImprovement, "0 1", "0"),
    Keeps(12, CfgFullScreenAllMonitors, "0 1", "0"),
    Keeps(12, CfgUseExifOrientation, "0 1", "1"),
    Keeps(12, CfgIncludeSubfolders, "0 1", "1"),
    Positive(12, CfgScrollAttemptsToTurn, 19, "4"),
    Keeps(12, CfgNativeDoublePages, "1", "0"),
    Keeps(12, CfgSmoothScrolling, "1", "0"),
    Keeps(12, CfgFilterAutoApply, "1", "0"),
    Positive(12, CfgLineJumpLevel, 20, "10"),
    Keeps(12, CfgLineJumpBase, "1", "0"),
    Keeps(12, CfgExtractNaming, "1 2", "0"),
    Keeps(12, CfgAutoBackColour, "0 1", "0"),
    Keeps(12, CfgNormaliseLevel, "0 1 2 3", "2"),
    Keeps(12, CfgContrastLevel, "0 1 2 3", "1"),
    Keeps(12, CfgSmoothLevel, "0 1 2 3", "0"),

    Keeps(13, CfgDoublePage, "0 1", "0"),
    Keeps(13, CfgDoublePageVertical, "0 1", "0"),
    Keeps(13, CfgNoBanner, "1", "0"),
    Keeps(13, CfgStartFullScreen, "1", "0"),
    Keeps(13, CfgInterfaceStyle, "0 1 2 3 4 5 6", "0"),
    Keeps(13, CfgControlBarPosition, "1 2", "0"),
    Keeps(13, CfgRotateAllDirection, "1 2", "0"),
    Keeps(13, CfgWindowMaximised, "0", "1"),
    AnyPositive(13, CfgWindowLeft, "0"),
    AnyPositive(13, CfgWindowTop, "0"),
    AnyPositive(13, CfgWindowWidth, "0"),
    AnyPositive(13, CfgWindowHeight, "0"),
    Positive(13, CfgTransitionSpeed, 11, "6"),
    Positive(13, CfgTransitionType, 12, "0"),
    Keeps(13, CfgDoNotSaveRecent, "1", "0"),
    Keeps(13, CfgSlideshowByLineJump, "1", "0"),
    Keeps(13, CfgTransitionDirection, "1", "0"),

    Positive(14, CfgBookmarkPage1, 9999, "1"),
    Positive(14, CfgBookmarkPage2, 9999, "1"),
    Positive(14, CfgBookmarkPage3, 9999, "1"),
    Positive(14, CfgBookmarkPage4, 9999, "1"),
    Positive(14, CfgBookmarkPage5, 9999, "1"),
    Positive(14, CfgBookmarkPage6, 9999, "1"),
    Positive(14, CfgBookmarkPage7, 9999, "1"),
    Positive(14, CfgBookmarkPage8, 9999, "1"),
    Positive(14, CfgBookmarkPage9, 9999, "1"),
};

bool IsOneOf(std::string_view text, std::string_view values) {
  while (!values.empty()) {
    const std::size_t blank = values.find(' ');
    if (text == values.substr(0, blank)) return true;
    if (blank == std::string_view::npos) break;
    values.remove_prefix(blank + 1);
  }
  return false;
}

// The count rule: "no positive whole number" or "above the ceiling" gives the
// replacement; any other text is kept as it is.
std::optional<std::string_view> CountRepair(std::string_view text, std::string_view fallback) {
  if (!IsValidLong(text, true)) return fallback;
  if (*ParseLong(text) > kCounterCeiling) return kCounterResetValue;
  return std::nullopt;
}

void ApplyRule(const LineRule& rule, std::string& text) {
  std::optional<std::string_view> replacement;
  switch (rule.kind) {
    case RuleKind::Keeps:
      if (!IsOneOf(text, rule.values)) replacement = rule.fallback;
      break;
    case RuleKind::Positive: {
      const bool ok =
          IsValidLong(text, true) && *ParseLong(text) >= rule.low && *ParseLong(text) <= rule.high;
      if (!ok) replacement = rule.fallback;
      break;
    }
    case RuleKind::Count:
      replacement = CountRepair(text, rule.fallback);
      break;
    case RuleKind::WholeNumber:
      if (!IsValidLong(text, false)) replacement = rule.fallback;
      break;
    case RuleKind::SetTo:
      replacement = rule.fallback;
      break;
  }
  if (replacement) text = *replacement;
}

void ApplyStep(int step, ConfigLineArray& lines) {
  for (const LineRule& rule : kLineRules) {
    if (rule.step == step) ApplyRule(rule, lines[rule.line]);
  }
}

// The slide-show seconds: a number from 0.1 to 999 rounded to one decimal,
// else 2.
double SlideshowSeconds(std::string_view text) {
  const std::optional<double> value = ParseDouble(text);
  if (value && *value >= 0.1 && *value <= 999) return platform::RoundHalfEven(*value * 10) / 10;
  return 2;
}

// The counter the animation timing is based on: milliseconds, wrapping at 32
// bits like the classic system counter.
std::int32_t MillisecondCounter() {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(platform::GetClock().MonotonicMs()));
}

// Reads the counter until it moves and returns the step it moved by. A step
// across the 32-bit wrap is not a period, so that measure is repeated.
std::int32_t MeasureRefreshPeriod() {
  // A counter that never moves can only be a stopped test clock; rather than
  // spin for ever, the measure then settles on the counter's 1 ms unit.
  constexpr long kMaxReadsPerMeasure = 10'000'000;
  constexpr int kMaxMeasures = 4;
  for (int measure = 0; measure < kMaxMeasures; ++measure) {
    const std::int32_t t0 = MillisecondCounter();
    std::int32_t t1 = t0;
    for (long reads = 0; t1 == t0 && reads < kMaxReadsPerMeasure; ++reads)
      t1 = MillisecondCounter();
    if (t1 == t0) break;
    if (t1 > t0) return static_cast<std::int32_t>(std::int64_t{t1} - t0);
  }
  return 1;
}

}  // namespace

ConfigGlobals& GetConfigGlobals() {
  static ConfigGlobals globals;
  return globals;
}

std::string CurrentDateTimeText() {
  return FormatDateTime(GetShortDateFormat("hh:nn:ss"), platform::GetClock().Now());
}

void ValidateConfigLines(ConfigLineArray& lines, ConfigGlobals& globals,
                         MouseActionTables& mouse_tables,
                         ConfigValidationEnvironment& environment) {
  // The time of this start (the language choice has read the previous one).
  lines[CfgLastStartTime] = CurrentDateTimeText();

  // Slide-show seconds, for every page and back into the line.
  const double seconds = SlideshowSeconds(lines[CfgSlideshowSeconds]);
  globals.PageTimes.assign(kMaxPageTimes + 1, seconds);
  globals.PageTimes[0] = 0;
  lines[CfgSlideshowSeconds] = FormatDouble(seconds);

  // The run's globals start from their defaults.
  globals.LoopPages = false;
  globals.DropInProgress = false;
  globals.PresentationActive = false;
  globals.NewContainerWithSlideshow = false;
  globals.EditedLoopPages = false;
  globals.PaletteMode = 0;
  globals.ScrollSpeedDivisor = 2.9;

  // The period of the millisecond counter.
  globals.RefreshPeriodMs = MeasureRefreshPeriod();
  globals.ScrollChangedByProgram = false;

  // The rule table's step 5.
  ApplyStep(5, lines);

  // The start count, kept scrambled.
  {
    const std::string count = UnscrambleTextAOrError(lines[CfgStartCount]);
    if (!IsValidLong(count, true)) {
      lines[CfgStartCount] = ScrambleTextA("1");
    } else if (*ParseLong(count) > kCounterCeiling) {
      lines[CfgStartCount] = ScrambleTextA(kCounterResetValue);
    }
  }

  // The rule table's steps 7 and 8.
  ApplyStep(7, lines);
  ApplyStep(8, lines);

  // The mouse actions.
  BuildMouseActionTables(lines, mouse_tables);

  // The rule table's step 10.
  ApplyStep(10, lines);

  // The version marker; its old value steers the shortcut migrations.
  std::int32_t previous_program_version = 231;
  if (IsValidLong(lines[CfgProgramVersion], true)) {
    previous_program_version = *ParseLong(lines[CfgProgramVersion]);
  }
  if (lines[CfgProgramVersion] != "231") {
    lines[CfgProgramVersion] = "231";
    lines[CfgNewVersionNotices] = "0";
  }

  // The rule table's step 12, the font and the hints. The hints need the
  // start count as its check above left it: the hints of a first start are
  // shown, those of a configuration from before the hints existed not.
  ApplyStep(12, lines);
  if (lines[CfgCustomFontName].empty()) lines[CfgCustomFontName] = environment.CommonFontName();
  const bool first_start = UnscrambleTextAOrError(lines[CfgStartCount]) == "1";
  for (int line : {CfgHintDoublePageDone, CfgHintColourDone, CfgHintTransitionDone}) {
    if (lines[line] != "0" && lines[line] != "1") lines[line] = first_start ? "0" : "1";
  }

  // The rule table's steps 13 and 14.
  ApplyStep(13, lines);
  ApplyStep(14, lines);

  // The shortcut rows.
  ApplyShortcutDefaults(lines, previous_program_version);
}

void ValidateConfigLines(ConfigValidationEnvironment& environment) {
  ValidateConfigLines(GetConfigStore().ConfigLines, GetConfigGlobals(), GetMouseActionTables(),
                      environment);
}

}  // namespace folivant
