/*
 * Runs the start-up repair pass over small, deliberately broken configurations and compares the
 * text of the lines that come back. A shared fixture supplies the clock, decimal separator,
 * globals, mouse tables and font source that the pass works with, so results do not depend on the
 * machine. Most tests fill a few lines, send a copy through the pass and check the returned array,
 * then the globals or tables filled along the way. Later tests feed whole garbage configurations
 * through twice to show that a second pass changes nothing more. The last two work on the store
 * itself: one on the program-wide instance, which is put back afterwards, and one on the change
 * marks of a local instance.
 */
#include "app/config_validation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/shortcut_tables.h"
#include "app/text_scrambler.h"
#include "app/value_helpers.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

// Stands in for the font lookup and counts the calls, so a test can tell a line that was kept from
// one that was replaced by the same text.
class RecordingEnvironment : public ConfigValidationEnvironment {
 public:
  std::string CommonFontName() override {
    ++font_requests;
    return "Test Sans";
  }
  int font_requests = 0;
};

// A millisecond counter that moves by one at every read, so the period
// measure ends at once.
class TickingClock : public platform::Clock {
 public:
  // The count is raised before it is returned, so the first reading is 1 and no two readings are
  // equal. The interface method is const, hence the mutable counter.
  std::int64_t MonotonicMs() const override { return ++now_ms_; }
  // Gives the clock's epoch on every call. A test that checks the written start time has to
  // install another clock, as the last-start test does.
  std::chrono::system_clock::time_point Now() const override { return {}; }

 private:
  mutable std::int64_t now_ms_ = 0;
};

// A counter that gives the listed readings, then keeps moving by `tail_step`.
class ScriptedClock : public platform::Clock {
 public:
  // Readings are given as 64-bit values so that a script can step past the 32-bit limit. With
  // readings {5, 6} and a tail step of 1 the clock returns 5, 6, 7, 8 and so on.
  ScriptedClock(std::vector<std::int64_t> readings, std::int64_t tail_step)
      : readings_(std::move(readings)), tail_step_(tail_step) {}
  std::int64_t MonotonicMs() const override {
    // Remembers the reading as it is returned, because the tail continues from the last listed
    // value and not from zero.
    if (next_ < readings_.size()) return last_ = readings_[next_++];
    // A non-zero step keeps the counter moving after the script runs out, so a measure that waits
    // for a change still gets one.
    return last_ += tail_step_;
  }
  std::chrono::system_clock::time_point Now() const override { return {}; }

 private:
  std::vector<std::int64_t> readings_;
  std::int64_t tail_step_;
  mutable std::size_t next_ = 0;
  mutable std::int64_t last_ = 0;
};

// GoogleTest builds a new fixture for each test, so the globals, mouse tables and font counter
// start fresh every time. Within one test they carry over from one Validate call to the next.
class ConfigValidationTest : public ::testing::Test {
 protected:
  // Takes the array by value and returns the repaired copy. The caller's lines stay as they were,
  // so a test can change one of them and validate the same input again.
  ConfigLineArray Validate(ConfigLineArray lines) {
    ValidateConfigLines(lines, globals_, mouse_, environment_);
    return lines;
  }
  // Empty lines except `line`.
  std::string ValidateOne(int line, const std::string& text) {
    // With the other lines empty, the rule for this line runs against a configuration that has no
    // version, no start count and no neighbouring settings. Rules that look at several lines need
    // a test that fills those lines itself.
    ConfigLineArray lines;
    lines[line] = text;
    return Validate(lines)[line];
  }

  // Must be declared before the override, which holds its address. Members are destroyed in
  // reverse order, so the override is gone before the clock it points to.
  TickingClock clock_;
  platform::ScopedClockOverride clock_override_{&clock_};
  // Fixes the decimal point for the number texts in the tables. A test for another separator puts
  // its own override on top of this one.
  ScopedDecimalSeparator separator_{"."};
  ConfigGlobals globals_;
  MouseActionTables mouse_;
  RecordingEnvironment environment_;
};

// Texts that are no number and match no kept value exactly.
const std::vector<std::string> kJunk = {
    "",     " ",    "abc",  "nan", "inf", "1e9",  "0x1", "true",
    "\x01", "\xff", "\xc3", "- 1", "1-",  "1,5,", "++1", "99999999999999999999999999",
    "\r"};

// Covers the lines that accept a fixed list of texts. The comparison is by text and not by number,
// so "01" or "1.0" is replaced even where "1" is kept.
TEST_F(ConfigValidationTest, ChoiceAndFlagLinesKeepOnlyTheirExactValues) {
  // The fallback need not appear among the kept texts. For CfgControlBarLock the kept texts are
  // "0" and "1", while "2" is what any other text turns into, "2" itself included.
  const struct {
    int line;
    std::vector<std::string> kept;
    std::string fallback;
  } cases[] = {
      {CfgControlBarLock, {"0", "1"}, "2"},
      {CfgSelectFilesThumbnail, {"0"}, "1"},
      {CfgNoBanner, {"1"}, "0"},
      {CfgShowPageList, {"0", "1"}, "1"},
      {CfgMangaDirection, {"0", "1"}, "0"},
      {CfgFullScreenPageNumber, {"0", "1", "2"}, "2"},
      {CfgWheelChangesPage, {"0"}, "1"},
      {CfgWheelJump, {"1", "2", "3"}, "1"},
      {CfgLibraryFullPath, {"0"}, "1"},
      {CfgLibraryShowDescription, {"0"}, "1"},
      {CfgCentreZoomHorizontal, {"1"}, "0"},
      {CfgCentreZoomVertical, {"1"}, "0"},
      {CfgMediaBarMode, {"0", "1", "2", "3"}, "0"},
      {CfgShowFileInfo, {"0"}, "1"},
      {CfgSoftLineJump, {"0"}, "1"},
      {CfgFitMode, {"0", "1", "2", "3"}, "0"},
      {CfgAllowEnlargeOnFit, {"1"}, "0"},
      {CfgDoublePage, {"0", "1"}, "0"},
      {CfgDoublePageVertical, {"0", "1"}, "0"},
      {CfgOpenContainerFilter, {"2", "3", "4"}, "1"},
      {CfgCreateContainerFilter, {"2"}, "1"},
      {CfgNoRememberedFolders, {"1"}, "0"},
      {CfgMangaDoublePage, {"1"}, "0"},
      {CfgStartFullScreen, {"1"}, "0"},
      {CfgFirstPageAlone, {"1"}, "0"},
      {CfgColourImprovement, {"1"}, "0"},
      {CfgNormaliseLevel, {"0", "1", "2", "3"}, "2"},
      {CfgContrastLevel, {"0", "1", "2", "3"}, "1"},
      {CfgSmoothLevel, {"0", "1", "2", "3"}, "0"},
      {CfgDoublePageSeparation, {"1"}, "0"},
      {CfgRotatedSaveQuality, {"0", "1", "2"}, "1"},
      {CfgLoupeZoom, {"0", "1", "2"}, "1"},
      {CfgLoupeSize, {"0", "1", "2"}, "1"},
      {CfgResumeLastDocument, {"1"}, "0"},
      {CfgAskRating, {"0"}, "1"},
      {CfgInterfaceStyle, {"0", "1", "2", "3", "4", "5", "6"}, "0"},
      {CfgAutoSaveRotated, {"1"}, "0"},
      {CfgTransitionDirection, {"1"}, "0"},
      {CfgControlBarPosition, {"1", "2"}, "0"},
      {CfgRotateAllDirection, {"1", "2"}, "0"},
      {CfgWindowMaximised, {"0"}, "1"},
      {CfgDoNotSaveRecent, {"1"}, "0"},
      {CfgSlideshowByLineJump, {"1"}, "0"},
      {CfgBrightness, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "5"},
      {CfgAllowDeformOnFit, {"0"}, "1"},
      {CfgSaturation, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "6"},
      {CfgImproveOnlyComics, {"1"}, "0"},
      {CfgRememberPasswords, {"1"}, "0"},
      {CfgUseComplexPdfConverter, {"1"}, "0"},
      {CfgNativeDoublePages, {"1"}, "0"},
      {CfgSmoothScrolling, {"1"}, "0"},
      {CfgFilterAutoApply, {"1"}, "0"},
      {CfgLineJumpBase, {"1"}, "0"},
      {CfgExtractNaming, {"1", "2"}, "0"},
      {CfgMouseByScreenHalf, {"1"}, "0"},
      {CfgRememberReadingPosition, {"0"}, "1"},
      {CfgReduceMargins, {"1", "2"}, "0"},
      {CfgReduceMarginsVariant, {"2"}, "1"},
  };
  // Exact text: blanks, leading zeros, signs and neighbouring values all fail.
  const std::vector<std::string> near_misses = {" 0", "0 ", "01", "+1", "-1", "1.0", "11", "7"};
  for (const auto& c : cases) {
    for (const std::string& kept : c.kept) {
      EXPECT_EQ(ValidateOne(c.line, kept), kept) << "line " << c.line;
    }
    // Joins texts that are no plain number with texts that come close to a valid one, so both a
    // loose comparison and a numeric one would show up as a failure.
    std::vector<std::string> bad = kJunk;
    bad.insert(bad.end(), near_misses.begin(), near_misses.end());
    for (const std::string& text : bad) {
      // A near miss for one line can be valid for another: "7" is a proper value for CfgBrightness
      // and CfgSaturation, so it has to be left out there.
      bool is_kept = false;
      for (const std::string& kept : c.kept) is_kept = is_kept || kept == text;
      if (is_kept) continue;
      EXPECT_EQ(ValidateOne(c.line, text), c.fallback)
          << "line " << c.line << " text '" << text << "'";
    }
  }
}

// These lines are judged by their numeric value but stored as text. A number in range keeps its
// exact spelling, and anything else becomes the default of that line.
TEST_F(ConfigValidationTest, NumberLinesKeepNumbersInRangeAsWritten) {
  // The rows sit on both sides of each limit. 12.5 has to round to 12 to be kept, since 13 is
  // refused, while 12.51 rounds to 13 and becomes "0". For the counters the 32-bit limit matters
  // too: 2147483647 is a number above 10^9 and is cut to 100000000, but 2147483648 does not fit,
  // counts as no number and gives "0".
  const struct {
    int line;
    std::string text;
    std::string expected;
  } cases[] = {
      // Transition type: positive, at most 12.
      {CfgTransitionType, "12", "12"},
      {CfgTransitionType, "13", "0"},
      {CfgTransitionType, "-1", "0"},
      {CfgTransitionType, "0", "0"},
      // Transition speed: 1 to 11.
      {CfgTransitionSpeed, "11", "11"},
      {CfgTransitionSpeed, "1", "1"},
      {CfgTransitionSpeed, "12", "6"},
      {CfgTransitionSpeed, "0", "6"},
      // Scroll attempts: positive, at most 19.
      {CfgScrollAttemptsToTurn, "19", "19"},
      {CfgScrollAttemptsToTurn, "20", "4"},
      {CfgScrollAttemptsToTurn, "0", "4"},
      // Line-jump level: positive, at most 20.
      {CfgLineJumpLevel, "20", "20"},
      {CfgLineJumpLevel, "21", "10"},
      {CfgLineJumpLevel, "1", "1"},
      // Bookmark pages: 1 to 9999.
      {CfgBookmarkPage1, "9999", "9999"},
      {CfgBookmarkPage1, "10000", "1"},
      {CfgBookmarkPage9, "", "1"},
      {CfgBookmarkPage5, "0", "1"},
      {CfgBookmarkPage5, "77", "77"},
      // Last page: any positive 32-bit number; larger values take the default.
      {CfgLastDocumentPage, "2147483647", "2147483647"},
      {CfgLastDocumentPage, "2147483648", "1"},
      {CfgLastDocumentPage, "3000000000", "1"},
      {CfgLastDocumentPage, "0", "1"},
      {CfgLastDocumentPage, "40000", "40000"},
      // Window geometry: positive, else 0.
      {CfgWindowLeft, "-15", "0"},
      {CfgWindowTop, "0", "0"},
      {CfgWindowWidth, "12000", "12000"},
      {CfgWindowHeight, "9000", "9000"},
      // The number test allows blanks around the number and a fraction that
      // rounds into range; such a text is kept as it is.
      {CfgWindowLeft, " 12 ", " 12 "},
      {CfgTransitionType, "11.6", "11.6"},
      {CfgTransitionType, "12.5", "12.5"},
      {CfgTransitionType, "12.51", "0"},
      {CfgWindowLeft, "0.4", "0"},
      {CfgWindowLeft, "0.6", "0.6"},
      // Background colour: any 32-bit whole number.
      {CfgBackColour, "-1", "-1"},
      {CfgBackColour, "16777215", "16777215"},
      {CfgBackColour, "-2147483633", "-2147483633"},
      {CfgBackColour, "abc", "0"},
      {CfgBackColour, "4294967295", "0"},
      {CfgBackColour, "", "0"},
      // Counters: positive, else the replacement; above 10^9 back to 10^8.
      {CfgMinutesUsed, "", "1"},
      {CfgMinutesUsed, "0", "1"},
      {CfgMinutesUsed, "59", "59"},
      {CfgCountContainersOpened, "-5", "0"},
      {CfgCountContainersOpened, "1000000000", "1000000000"},
      {CfgCountContainersOpened, "1000000001", "100000000"},
      {CfgCountFoldersOpened, "2147483647", "100000000"},
      {CfgCountFoldersOpened, "2147483648", "0"},
      {CfgCountPdfsOpened, "3", "3"},
      {CfgCountImagesPrinted, "x", "0"},
      {CfgCountContainersCreated, "1000000001", "100000000"},
      {CfgCountImagesExtracted, "-0", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidateOne(c.line, c.text), c.expected)
        << "line " << c.line << " text '" << c.text << "'";
  }

  // Pairs each number line with the text that replaces unreadable input. The defaults differ
  // between similar lines: CfgMinutesUsed falls back to "1", the other counters to "0".
  const struct {
    int line;
    std::string fallback;
  } number_lines[] = {
      {CfgTransitionType, "0"},
      {CfgTransitionSpeed, "6"},
      {CfgScrollAttemptsToTurn, "4"},
      {CfgLineJumpLevel, "10"},
      {CfgBookmarkPage1, "1"},
      {CfgBookmarkPage2, "1"},
      {CfgBookmarkPage3, "1"},
      {CfgBookmarkPage4, "1"},
      {CfgBookmarkPage5, "1"},
      {CfgBookmarkPage6, "1"},
      {CfgBookmarkPage7, "1"},
      {CfgBookmarkPage8, "1"},
      {CfgBookmarkPage9, "1"},
      {CfgLastDocumentPage, "1"},
      {CfgWindowLeft, "0"},
      {CfgWindowTop, "0"},
      {CfgWindowWidth, "0"},
      {CfgWindowHeight, "0"},
      {CfgBackColour, "0"},
      {CfgMinutesUsed, "1"},
      {CfgCountContainersOpened, "0"},
      {CfgCountFoldersOpened, "0"},
      {CfgCountPdfsOpened, "0"},
      {CfgCountImagesPrinted, "0"},
      {CfgCountContainersCreated, "0"},
      {CfgCountImagesExtracted, "0"},
  };
  for (const auto& n : number_lines) {
    for (const std::string& text : kJunk) {
      EXPECT_EQ(ValidateOne(n.line, text), n.fallback)
          << "line " << n.line << " text '" << text << "'";
    }
  }
}

// Covers lines that get a fixed value whatever they held, and lines whose default is written only
// when the text is empty or unusable.
TEST_F(ConfigValidationTest, ForcedAndEmptyOnlyLines) {
  for (const std::string& text : {std::string(), std::string("0"), std::string("abc")}) {
    EXPECT_EQ(ValidateOne(CfgFormatMarker, text), "201");
    EXPECT_EQ(ValidateOne(CfgHighQualityEnlarge, text), "1");
    EXPECT_EQ(ValidateOne(CfgCaptionImageDate, text), "1");
  }
  // Colours must be whole numbers and flags "0" or "1"; anything else (a
  // blank included) is repaired as the empty text is. The font name is any
  // text: only the empty one is replaced.
  const struct {
    int line;
    std::string for_empty;
    std::vector<std::string> kept;
  } repaired[] = {
      {CfgCustomMenuColour, "-2147483633", {"255", "-2147483633", "0"}},
      {CfgCustomControlColour, "-2147483633", {"16777215"}},
      {CfgCustomTextColour, "-2147483640", {"0"}},
      {CfgExtractWithImprovement, "0", {"0", "1"}},
      {CfgFullScreenAllMonitors, "0", {"0", "1"}},
      {CfgAutoBackColour, "0", {"0", "1"}},
      {CfgUseExifOrientation, "1", {"0", "1"}},
      {CfgIncludeSubfolders, "1", {"0", "1"}},
  };
  for (const auto& e : repaired) {
    // The long row of digits is a whole number but does not fit 32 bits, so the colour lines must
    // refuse it as they refuse letters.
    for (const char* bad : {"", " ", "abc", "nan", "1e9", "99999999999", "\x01"}) {
      EXPECT_EQ(ValidateOne(e.line, bad), e.for_empty) << "line " << e.line << " '" << bad << "'";
    }
    for (const std::string& good : e.kept) EXPECT_EQ(ValidateOne(e.line, good), good) << e.line;
  }
  // A whole number is not enough for a flag line: "2" would pass as a colour but is replaced here.
  EXPECT_EQ(ValidateOne(CfgExtractWithImprovement, "2"), "0");
  EXPECT_EQ(ValidateOne(CfgCustomFontName, ""), "Test Sans");
  // A single blank counts as a name, so only a text of length zero leads to the font lookup.
  EXPECT_EQ(ValidateOne(CfgCustomFontName, " "), " ");
  EXPECT_EQ(ValidateOne(CfgCustomFontName, "DejaVu Sans"), "DejaVu Sans");
}

// The counter belongs to the fixture and adds up over both calls. It must still be 0 after the
// first, and the empty line then raises it to exactly 1.
TEST_F(ConfigValidationTest, TheFontIsAskedForOnlyWhenItsLineIsEmpty) {
  ConfigLineArray lines;
  lines[CfgCustomFontName] = "Serif";
  EXPECT_EQ(Validate(lines)[CfgCustomFontName], "Serif");
  EXPECT_EQ(environment_.font_requests, 0);
  lines[CfgCustomFontName] = "";
  EXPECT_EQ(Validate(lines)[CfgCustomFontName], "Test Sans");
  EXPECT_EQ(environment_.font_requests, 1);
}

// Guards against a rule being attached to the wrong line. The lines listed here belong to no
// repair rule, so their text has to come back byte for byte.
TEST_F(ConfigValidationTest, LinesWithoutARuleAreKeptAsFound) {
  ConfigLineArray lines;
  const int free_lines[] = {CfgLanguage,         CfgLastOpenedFolder,  CfgReserved6,
                            CfgRecentFile1,      CfgRecentFile10,      CfgRarProgramPath,
                            CfgReserved34,       CfgBookmarkPath1,     CfgDirectExtractFolder,
                            CfgReserved69,       CfgRandomStamp,       CfgUsingSince,
                            CfgLibrarySortOrder, CfgLastDocumentPath,  CfgReserved100,
                            CfgSevenZipPath,     CfgKeepDesignFont,    CfgOpenLibraryAtStart,
                            CfgReserved229,      CfgFavouriteFolder9,  CfgRecentExtractFolder1,
                            CfgExtractPrefix,    CfgNewVersionNotices, CfgMarkerLine};
  // The byte 0xFF is not valid UTF-8, so any conversion of the text would show. The line number at
  // the end makes each text different, which would reveal two lines being exchanged.
  for (int line : free_lines) lines[line] = "keep \xff me " + std::to_string(line);
  lines[CfgProgramVersion] = "231";  // else line 208 is reset
  const ConfigLineArray result = Validate(lines);
  for (int line : free_lines) EXPECT_EQ(result[line], lines[line]) << "line " << line;
}

// Unlike the other number lines, this one is rewritten from its rounded value, so " 7.04 " comes
// back as "7". The range 0.1 to 999 applies before rounding: 0.09 is refused although it would
// round to 0.1. Ties go to the even tenth, so 2.25 becomes 2.2 while 2.35 becomes 2.4.
TEST_F(ConfigValidationTest, SlideshowSecondsAreRoundedToATenthAndFillEveryPage) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"999", "999"},  {"999.5", "2"},  {"0.09", "2"}, {"0.1", "0.1"},  {"2.25", "2.2"},
      {"2.35", "2.4"}, {"0.15", "0.2"}, {"5", "5"},    {" 7.04 ", "7"}, {"", "2"},
      {"abc", "2"},    {"-3", "2"},     {"nan", "2"},  {"1e2", "2"},    {"1000", "2"},
  };
  for (const auto& c : cases) {
    ConfigLineArray lines;
    lines[CfgSlideshowSeconds] = c.text;
    EXPECT_EQ(Validate(lines)[CfgSlideshowSeconds], c.expected) << c.text;
    const double seconds = std::stod(c.expected);
    // Looks at the first and last page entry, so a fill loop that starts late or stops early is
    // caught. The comparison is exact: the stored number has to equal the one read back from the
    // written text.
    EXPECT_EQ(globals_.PageTimes[1], seconds) << c.text;
    EXPECT_EQ(globals_.PageTimes[kMaxPageTimes], seconds) << c.text;
  }
}

TEST_F(ConfigValidationTest, SlideshowSecondsFollowTheDecimalComma) {
  // Replaces the fixture's point for this test only. As a local object it is destroyed before the
  // fixture's own override, so the two unwind in nested order.
  ScopedDecimalSeparator comma(",");
  ConfigLineArray lines;
  lines[CfgSlideshowSeconds] = "2,25";
  EXPECT_EQ(Validate(lines)[CfgSlideshowSeconds], "2,2");
  // The separator affects only the text. The page times hold the plain number 2.2, checked here at
  // an entry in the middle of the table.
  EXPECT_DOUBLE_EQ(globals_.PageTimes[500], 2.2);
  lines[CfgSlideshowSeconds] = "2.25";  // a point is no decimal separator here
  EXPECT_EQ(Validate(lines)[CfgSlideshowSeconds], "2");
}

// The count is stored scrambled, so the pass has to unscramble it, check it and scramble any
// replacement again. Values above 10^9 drop to 10^8, while zero, negative or unreadable ones
// become 1.
TEST_F(ConfigValidationTest, StartCountIsRepairedInItsScrambledForm) {
  const struct {
    std::string plain_or_raw;
    bool scramble;
    std::string expected_plain;
  } cases[] = {
      {"7", true, "7"},
      {"1000000000", true, "1000000000"},
      {"1000000001", true, "100000000"},
      {"0", true, "1"},
      {"-4", true, "1"},
      {"abc", true, "1"},
      {"", false, "1"},
      {"1234", false, "1"},  // not a whole number of triplets
      {"12", false, "1"},
  };
  for (const auto& c : cases) {
    ConfigLineArray lines;
    // Raw texts go in unscrambled to test input that cannot be decoded. The others are scrambled
    // first, so that the check on the number inside is what decides.
    lines[CfgStartCount] = c.scramble ? ScrambleTextA(c.plain_or_raw) : c.plain_or_raw;
    const ConfigLineArray result = Validate(lines);
    EXPECT_EQ(UnscrambleTextAOrError(result[CfgStartCount]), c.expected_plain) << c.plain_or_raw;
  }
  // A valid count is left exactly as stored.
  ConfigLineArray lines;
  lines[CfgStartCount] = ScrambleTextA("42");
  EXPECT_EQ(Validate(lines)[CfgStartCount], ScrambleTextA("42"));
}

// An empty hint line is filled from the start count: "0" when the count is 1, "1" when it is
// higher. The count therefore has to be repaired before the hints are looked at.
TEST_F(ConfigValidationTest, HintLinesFollowTheStartCountWhenEmpty) {
  const int hints[] = {CfgHintDoublePageDone, CfgHintColourDone, CfgHintTransitionDone};
  ConfigLineArray lines;
  lines[CfgStartCount] = ScrambleTextA("1");
  // The results go into a separate array, so the hint lines in the input stay empty and the next
  // steps need to change only the count.
  ConfigLineArray result = Validate(lines);
  for (int line : hints) EXPECT_EQ(result[line], "0") << line;

  // An older configuration without the hint lines, started for the 5th time.
  lines[CfgStartCount] = ScrambleTextA("5");
  result = Validate(lines);
  for (int line : hints) EXPECT_EQ(result[line], "1") << line;

  // An unreadable count is first repaired to 1, so the hints count as new.
  lines[CfgStartCount] = "garbage";
  result = Validate(lines);
  for (int line : hints) EXPECT_EQ(result[line], "0") << line;

  // A flag that is neither "0" nor "1" is repaired like an empty one; an
  // acknowledged hint stays acknowledged.
  lines[CfgHintColourDone] = "x";
  EXPECT_EQ(Validate(lines)[CfgHintColourDone], "0");
  // The count is still unreadable at this point and would give "0" to an empty hint, so a "1" in
  // the result can only come from the line itself.
  lines[CfgHintColourDone] = "1";
  EXPECT_EQ(Validate(lines)[CfgHintColourDone], "1");
}

// The stored version decides two things before it is overwritten: whether the notices line is
// reset and whether two shortcut keys are exchanged. As the line then reads "231", the next pass
// does neither.
TEST_F(ConfigValidationTest, VersionLineSteersMigrationAndResetsNotices) {
  // The notices survive only the exact text "231", so "0231" resets them although the number is
  // the same. The exchange needs a positive number below 225: "224" causes it, while "0", "-5" and
  // the empty text do not.
  const struct {
    std::string version;
    bool notices_reset;
    bool swap_migration;  // keys of rows 16 / 17 swapped (versions before 225)
  } cases[] = {
      {"231", false, false}, {"224", true, true},  {"225", true, false},
      {"", true, false},     {"abc", true, false}, {"0231", true, false},
      {"0", true, false},    {"-5", true, false},  {"230", true, false},
  };
  for (const auto& c : cases) {
    ConfigLineArray lines;
    lines[CfgProgramVersion] = c.version;
    lines[CfgNewVersionNotices] = "3";
    // Both rows share the same modifier, so only the keys can show the exchange: 26 and 14 go in,
    // and 14 and 26 come out for version 224.
    lines[CfgShortcutModifier16] = "1";
    lines[CfgShortcutKey16] = "26";
    lines[CfgShortcutModifier17] = "1";
    lines[CfgShortcutKey17] = "14";
    const ConfigLineArray result = Validate(lines);
    EXPECT_EQ(result[CfgProgramVersion], "231") << c.version;
    EXPECT_EQ(result[CfgNewVersionNotices], c.notices_reset ? "0" : "3") << c.version;
    EXPECT_EQ(result[CfgShortcutKey16], c.swap_migration ? "14" : "26") << c.version;
    EXPECT_EQ(result[CfgShortcutKey17], c.swap_migration ? "26" : "14") << c.version;
  }
}

TEST_F(ConfigValidationTest, LastStartTimeIsNowInTheUserFormats) {
  // The clock gives a point in time and the line holds local time, so the zone has to be fixed for
  // the expected hour to hold everywhere.
  const testing::ScopedTimeZone utc("UTC");
  {
    platform::FakeClock fake;
    // 2026-03-04 05:06:07 UTC
    fake.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(1772600767)));
    platform::ScopedClockOverride use_fake(&fake);
    ScopedUserDateFormat date_format(std::string("%d/%m/%Y"));
    ConfigLineArray lines;
    // Starts from an older time and not from an empty line, to show that the value is replaced at
    // each pass and not just filled in when absent.
    lines[CfgLastStartTime] = "01/01/2000 00:00:00";
    // The fake counter never moves; the period measure still ends.
    EXPECT_EQ(Validate(lines)[CfgLastStartTime], "04/03/2026 05:06:07");
    // With a counter that stands still there is no step to measure, and the period comes out as 1,
    // never 0.
    EXPECT_EQ(globals_.RefreshPeriodMs, 1);
  }
}

// The period is the difference between two successive distinct readings: 100, 100, 100, 116 gives
// 16. In the last case the low 32 bits go from -1 to 0, which is an ordinary step of 1. Starting
// again there would give 3 instead.
TEST_F(ConfigValidationTest, RefreshPeriodIsTheCounterStep) {
  const struct {
    std::vector<std::int64_t> readings;
    std::int64_t tail_step;
    std::int32_t expected;
  } cases[] = {
      {{100, 100, 100, 116}, 1, 16},
      {{5, 6}, 1, 1},
      // The counter wraps at 32 bits and is compared signed: a step from
      // 0x7FFFFFFF to 0x80000000 is no period, so the measure starts again.
      {{0x7FFFFFFF, 0x7FFFFFFF, 0x80000000, 0x80000000, 0x8000000A}, 1, 10},
      {{0xFFFFFFFF, 0x100000000, 0x100000000, 0x100000003}, 1, 1},
  };
  for (const auto& c : cases) {
    // Declared before the override that points to it, so that it outlives the override in each
    // round of the loop.
    ScriptedClock clock(c.readings, c.tail_step);
    platform::ScopedClockOverride use(&clock);
    Validate({});
    EXPECT_EQ(globals_.RefreshPeriodMs, c.expected) << c.readings.front();
  }
}

TEST_F(ConfigValidationTest, RunGlobalsAreReset) {
  // Each field gets a value that differs from the expected one, because fresh globals could pass
  // the checks without any reset taking place.
  globals_.LoopPages = true;
  globals_.DropInProgress = true;
  globals_.PresentationActive = true;
  globals_.PaletteMode = 3;
  globals_.NewContainerWithSlideshow = true;
  globals_.EditedLoopPages = true;
  globals_.ScrollSpeedDivisor = 1.5;
  globals_.ScrollChangedByProgram = true;
  Validate({});
  EXPECT_FALSE(globals_.LoopPages);
  EXPECT_FALSE(globals_.DropInProgress);
  EXPECT_FALSE(globals_.PresentationActive);
  EXPECT_EQ(globals_.PaletteMode, 0);
  EXPECT_FALSE(globals_.NewContainerWithSlideshow);
  EXPECT_FALSE(globals_.EditedLoopPages);
  EXPECT_EQ(globals_.ScrollSpeedDivisor, 2.9);
  EXPECT_FALSE(globals_.ScrollChangedByProgram);
  EXPECT_GT(globals_.RefreshPeriodMs, 0);
}

// An array of empty lines stands for a missing file. This pins the complete set of starting
// values, including those that depend on other lines: the hints are "0" because the empty start
// count has become 1.
TEST_F(ConfigValidationTest, FirstStartWithNoFileGivesTheDefaults) {
  const ConfigLineArray lines = Validate({});
  const struct {
    int line;
    const char* value;
  } expected[] = {
      {CfgControlBarLock, "2"},
      {CfgSlideshowSeconds, "2"},
      {CfgSelectFilesThumbnail, "1"},
      {CfgMinutesUsed, "1"},
      {CfgBackColour, "0"},
      {CfgShowPageList, "1"},
      {CfgFullScreenPageNumber, "2"},
      {CfgFormatMarker, "201"},
      {CfgWheelJump, "1"},
      {CfgMediaBarMode, "0"},
      {CfgNormaliseLevel, "2"},
      {CfgContrastLevel, "1"},
      {CfgRotatedSaveQuality, "1"},
      {CfgTransitionType, "0"},
      {CfgTransitionSpeed, "6"},
      {CfgBrightness, "5"},
      {CfgProgramVersion, "231"},
      {CfgSaturation, "6"},
      {CfgCustomMenuColour, "-2147483633"},
      {CfgCustomControlColour, "-2147483633"},
      {CfgCustomTextColour, "-2147483640"},
      {CfgHintDoublePageDone, "0"},
      {CfgHintColourDone, "0"},
      {CfgHintTransitionDone, "0"},
      {CfgScrollAttemptsToTurn, "4"},
      {CfgLineJumpLevel, "10"},
      {CfgNewVersionNotices, "0"},
      {CfgClickLeftButton, "3"},
      {CfgDoubleClickLeftButton, "14"},
      {CfgShortcutModifier0, "1"},
      {CfgShortcutKey0, "13"},
      {CfgShortcutModifier46, "1"},
      {CfgShortcutKey46, "24"},
      {CfgLastDocumentPage, "1"},
      {CfgRememberReadingPosition, "1"},
  };
  for (const auto& e : expected) EXPECT_EQ(lines[e.line], e.value) << "line " << e.line;
  EXPECT_EQ(UnscrambleTextAOrError(lines[CfgStartCount]), "1");
  // The fixture's clock reports the epoch, and its text depends on the time zone and date format
  // in use, so only the presence of a value is checked.
  EXPECT_FALSE(lines[CfgLastStartTime].empty());
  EXPECT_EQ(globals_.PageTimes[1], 2.0);
  EXPECT_EQ(globals_.PageTimes[kMaxPageTimes], 2.0);
  // The action table is filled in the same pass, so the mouse buttons work from the defaults
  // without a second step.
  EXPECT_EQ(mouse_.MouseClickActions[kMouseExtra5][0], kActionNextPage);
}

// A domain check written from the line descriptions: a repaired configuration
// holds only values its readers can use directly.
void ExpectInDomain(const ConfigLineArray& lines, const std::string& context) {
  // Reads the line as a 32-bit number and tests for a value before using it, so an unreadable line
  // is reported as a failure with its text. EXPECT lets the remaining lines be checked as well.
  auto number_in = [&](int line, std::int32_t low, std::int32_t high) {
    const auto value = ParseLong(lines[line]);
    EXPECT_TRUE(value && *value >= low && *value <= high)
        << context << ": line " << line << " = '" << lines[line] << "'";
  };
  for (int line : {CfgControlBarLock, CfgFullScreenPageNumber}) number_in(line, 0, 2);
  for (int line :
       {CfgMediaBarMode, CfgFitMode, CfgNormaliseLevel, CfgContrastLevel, CfgSmoothLevel}) {
    number_in(line, 0, 3);
  }
  for (int line : {CfgBrightness, CfgSaturation}) number_in(line, 0, 10);
  // Relies on the nine page constants being consecutive. The mouse loops below depend on their
  // constants in the same way, so reordering them would check the wrong lines.
  for (int line = CfgBookmarkPage1; line <= CfgBookmarkPage9; ++line) number_in(line, 1, 9999);
  number_in(CfgTransitionType, 0, 12);
  number_in(CfgTransitionSpeed, 1, 11);
  number_in(CfgScrollAttemptsToTurn, 1, 19);
  number_in(CfgLineJumpLevel, 1, 20);
  number_in(CfgLastDocumentPage, 1, 2147483647);
  for (int line :
       {CfgMinutesUsed, CfgCountContainersOpened, CfgCountFoldersOpened, CfgCountPdfsOpened,
        CfgCountImagesPrinted, CfgCountContainersCreated, CfgCountImagesExtracted}) {
    // The lower limit is 0 because that is the default of the container, folder, PDF and image
    // counters. The minutes line, whose default is 1, fits inside it too.
    number_in(line, 0, 1000000000);
  }
  // The lowest 32-bit value is written as a subtraction because 2147483648 by itself does not fit
  // a 32-bit int. The limits span the whole type, so the check is only that the text is readable.
  number_in(CfgBackColour, -2147483647 - 1, 2147483647);
  for (int line = CfgClickLeftButton; line <= CfgClickRightButton; ++line) number_in(line, 1, 18);
  for (int line = CfgDoubleClickLeftButton; line <= CfgDoubleClickRightButton; ++line)
    number_in(line, 1, 18);
  for (int line = CfgClickButton5; line <= CfgDoubleClickButton6RightHalf; ++line)
    number_in(line, 1, 18);
  const auto seconds = ParseDouble(lines[CfgSlideshowSeconds]);
  EXPECT_TRUE(seconds && *seconds >= 0.1 && *seconds <= 999) << context;
  const auto count = ParseLong(UnscrambleTextAOrError(lines[CfgStartCount]));
  EXPECT_TRUE(count && *count >= 1 && *count <= 1000000000) << context;
  // Rows 0 to 45 share one validity check. The two extra entries are numbered from 0 again and
  // have their own.
  for (int row = 0; row < 46; ++row)
    EXPECT_TRUE(IsShortcutEntryValid(lines, row)) << context << " row " << row;
  EXPECT_TRUE(IsExtraShortcutEntryValid(lines, 0)) << context;
  EXPECT_TRUE(IsExtraShortcutEntryValid(lines, 1)) << context;
  EXPECT_EQ(lines[CfgFormatMarker], "201");
  EXPECT_EQ(lines[CfgProgramVersion], "231");
}

// Two properties are tested for each fill: one pass brings every checked line into its range, and
// a second pass leaves the result alone. Without the second, a setting could drift a little
// further at each start of the program.
TEST_F(ConfigValidationTest, GarbageEverywhereIsRepairedOnceAndForAll) {
  const std::string fills[] = {
      "",         "abc",          "nan", "1e9", "-1",  "99999999999999999999",
      "\x01\x02", "\xff\xfe\xc3", "0",   "3.7", " 2 ", "1000000001"};
  for (const std::string& fill : fills) {
    ConfigLineArray lines;
    lines.fill(fill);
    const ConfigLineArray once = Validate(lines);
    ExpectInDomain(once, "fill '" + fill + "'");
    ConfigLineArray twice = Validate(once);
    // The start time is written anew by every pass, so it is taken out of the comparison by
    // copying the earlier text over it.
    twice[CfgLastStartTime] = once[CfgLastStartTime];
    for (int line = 0; line < kConfigLineCount; ++line) {
      EXPECT_EQ(twice[line], once[line]) << "fill '" << fill << "' line " << line;
    }
  }
}

// Uses the overload that takes only the environment and works on the program-wide store, mouse
// tables and globals in place of the fixture's own.
TEST_F(ConfigValidationTest, TheProgramStoreIsRepairedWithoutMarkingAnything) {
  ConfigStore& store = GetConfigStore();
  // A full copy, put back at the end so that later tests find the store as it was. The checks in
  // between are EXPECT and not ASSERT, since a failed ASSERT would return before the restore.
  const ConfigStore saved = store;
  store = ConfigStore();
  // The text "3" comes back as "2", so this line shows that the repaired text really reaches the
  // shared store.
  store.ConfigLines[CfgClickButton6] = "3";
  ValidateConfigLines(environment_);
  EXPECT_EQ(store.ConfigLines[CfgClickButton6], "2");
  EXPECT_EQ(store.ConfigLines[CfgFormatMarker], "201");
  EXPECT_EQ(GetMouseActionTables().MouseClickActions[kMouseExtra6][0], kActionPreviousPage);
  EXPECT_EQ(GetConfigGlobals().PageTimes[kMaxPageTimes], 2.0);
  // The start-up procedure writes the whole file itself; the pass marks nothing.
  EXPECT_FALSE(store.ConfigDirty);
  for (bool changed : store.ConfigLineChanged) EXPECT_FALSE(changed);
  store = saved;
}

// Changing a line has to set two marks together, one for the line and one for the store as a
// whole, and clearing has to remove both. The store is a local object, so nothing needs restoring.
TEST(ConfigStore, ChangeLineMarksTheLineAndTheStore) {
  ConfigStore store;
  EXPECT_FALSE(store.ConfigDirty);
  store.ChangeLine(CfgBackColour, "255");
  EXPECT_EQ(store.Line(CfgBackColour), "255");
  EXPECT_TRUE(store.ConfigLineChanged[CfgBackColour]);
  EXPECT_TRUE(store.ConfigDirty);
  // The neighbouring line must stay unmarked, which shows that the mark is set by index and not
  // for the whole array.
  EXPECT_FALSE(store.ConfigLineChanged[CfgBackColour + 1]);
  // Storing the same text again still marks it: the handler wants it on disk.
  store.ClearChangeMarks();
  store.ChangeLine(CfgBackColour, "255");
  EXPECT_TRUE(store.ConfigLineChanged[CfgBackColour]);
  store.ClearChangeMarks();
  EXPECT_FALSE(store.ConfigDirty);
  for (bool changed : store.ConfigLineChanged) EXPECT_FALSE(changed);
  // Valid indexes run from 0 to kConfigLineCount - 1. The count itself is the first one past the
  // end, and a negative index has to throw as well.
  EXPECT_THROW(store.ChangeLine(kConfigLineCount, "x"), std::out_of_range);
  EXPECT_THROW(store.Line(-1), std::out_of_range);
}

}  // namespace
}  // namespace folivant
