#include "app/language_choice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "app/value_helpers.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;
using testing::TempDir;
using testing::WriteBytes;

// Local civil time as a time point (the tests compare local times only).
system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&t));
}

void SetModificationTime(const std::string& path, system_clock::time_point when, long nanoseconds) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = system_clock::to_time_t(when);
  times[0].tv_nsec = times[1].tv_nsec = nanoseconds;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

bool SameFields(const DateTimeFields& a, const DateTimeFields& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// ---- Reading line 209 ------------------------------------------------------

// Whatever date format the user's locale has, the text the validation pass
// stores as the last start reads back as the same instant.
TEST(ReadLastStartTime, ReadsBackWhatTheStartWroteInEveryLocaleFormat) {
  const std::vector<std::optional<std::string>> formats = {
      "%d/%m/%Y", "%m/%d/%Y", "%m/%d/%y",  "%d.%m.%Y", "%Y-%m-%d", "%e/%-m/%Y",
      "%F",       "%D",       "%d. %m. %Y", "%Y年%m月%d日",
      "%d/%m/%Y h",  // a letter of the pattern language as literal text
      std::nullopt,  // a locale that cannot be read: the fallback pattern
  };
  const std::vector<DateTimeFields> instants = {
      {2024, 2, 29, 23, 59, 59}, {2026, 1, 1, 0, 0, 0}, {2026, 12, 5, 7, 8, 9}, {2031, 10, 9, 14, 3, 0}};
  platform::FakeClock clock;
  platform::ScopedClockOverride clock_override(&clock);
  for (const std::optional<std::string>& format : formats) {
    ScopedUserDateFormat user_format(format);
    for (const DateTimeFields& when : instants) {
      clock.SetNow(LocalTime(when.year, when.month, when.day, when.hour, when.minute, when.second));
      const std::string stored = CurrentDateTimeText();
      const std::optional<DateTimeFields> read = ReadLastStartTime(stored);
      ASSERT_TRUE(read.has_value()) << format.value_or("(none)") << " -> " << stored;
      EXPECT_TRUE(SameFields(*read, when)) << format.value_or("(none)") << " -> " << stored;
    }
  }
}

// Texts that are no time the writer could have made under the pattern
// "dd/mm/yyyy hh:nn:ss" are not read, so the caller detects.
TEST(ReadLastStartTime, RefusesWhatTheWriterCannotHaveWritten) {
  ScopedUserDateFormat user_format(std::string("%d/%m/%Y"));
  ASSERT_TRUE(ReadLastStartTime("12/05/2026 10:00:00").has_value());
  ASSERT_TRUE(ReadLastStartTime(" 12/05/2026 10:00:00\t").has_value());  // blanks around
  const char* refused[] = {
      "",
      "   ",
      "2026-05-12 10:00:00",   // another locale's format
      "05/12/2026 10:00:00 PM",
      "12-05-2026 10:00:00",
      "12/05/2026",            // no time
      "10:00:00",
      "12/05/2026 10:00:00x",  // trailing text
      "12/05/2026  10:00:00",
      "1/05/2026 10:00:00",    // unpadded under a padded pattern
      "12/05/26 10:00:00",
      "12/05/02026 10:00:00",
      "31/04/2026 10:00:00",   // no 31 April
      "29/02/2025 10:00:00",   // 2025 is no leap year
      "29/02/1900 10:00:00",   // nor is 1900
      "00/05/2026 10:00:00",
      "12/13/2026 10:00:00",
      "12/05/2026 24:00:00",
      "12/05/2026 10:60:00",
      "12/05/2026 10:00:60",
      "+2/05/2026 10:00:00",
      "１2/05/2026 10:00:00",  // a full-width digit
  };
  for (const char* text : refused) EXPECT_FALSE(ReadLastStartTime(text).has_value()) << '"' << text << '"';
  EXPECT_TRUE(ReadLastStartTime("29/02/2000 23:59:59").has_value());
}

TEST(ParseDateTimeText, ReadsThePatternLanguageAsTheFormatterWritesIt) {
  struct Case {
    const char* pattern;
    const char* text;
    DateTimeFields expected;
  };
  const Case cases[] = {
      // "m" after an hour or before seconds is minutes.
      {"yyyy-mm-dd hh:mm:ss", "2026-03-04 05:06:07", {2026, 3, 4, 5, 6, 7}},
      {"d.m.yyyy h:n:s", "4.3.2026 5:6:7", {2026, 3, 4, 5, 6, 7}},
      {"d.m.yyyy h:n:s", "14.11.2026 15:16:17", {2026, 11, 14, 15, 16, 17}},
      // Quoted and escaped letters are literal text.
      {"dd\\d mm\"m\" yyyy hh:nn:ss", "04d 03m 2026 05:06:07", {2026, 3, 4, 5, 6, 7}},
      // Fields without separators between them.
      {"yyyymmdd hhnnss", "20260304 050607", {2026, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    const std::optional<DateTimeFields> read = ParseDateTimeText(c.pattern, c.text);
    ASSERT_TRUE(read.has_value()) << c.pattern << " / " << c.text;
    EXPECT_TRUE(SameFields(*read, c.expected)) << c.pattern << " / " << c.text;
  }
  // A pattern that leaves out a part of the date or time gives no instant.
  EXPECT_FALSE(ParseDateTimeText("dd/mm hh:nn:ss", "04/03 05:06:07").has_value());
  EXPECT_FALSE(ParseDateTimeText("dd/mm/yyyy hh:nn", "04/03/2026 05:06").has_value());
  // A field given twice must agree with itself.
  EXPECT_TRUE(ParseDateTimeText("dd/mm/yyyy hh:nn:ss (dd)", "04/03/2026 05:06:07 (04)").has_value());
  EXPECT_FALSE(ParseDateTimeText("dd/mm/yyyy hh:nn:ss (dd)", "04/03/2026 05:06:07 (05)").has_value());
}

// The line holds the previous start, so a two-digit year is placed near the
// clock's year: a start in 2031 under "%m/%d/%y" must not read as 1931, or
// every later start would take the installation for new.
TEST(ReadLastStartTime, TwoDigitYearsLieNearTheClocksYear) {
  ScopedUserDateFormat user_format(std::string("%m/%d/%y"));
  platform::FakeClock clock;
  platform::ScopedClockOverride clock_override(&clock);
  struct Case {
    int clock_year;
    const char* text;
    int year;
  };
  const Case cases[] = {
      {2026, "01/02/26 00:00:00", 2026}, {2026, "01/02/99 00:00:00", 1999},
      {2031, "01/02/31 00:00:00", 2031}, {2031, "01/02/29 00:00:00", 2029},
      {2098, "01/02/02 00:00:00", 2102}, {2026, "01/02/75 00:00:00", 2075},
      {2026, "01/02/76 00:00:00", 1976},
  };
  for (const Case& c : cases) {
    clock.SetNow(LocalTime(c.clock_year, 6, 15, 12, 0, 0));
    const std::optional<DateTimeFields> read = ReadLastStartTime(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_EQ(read->year, c.year) << c.clock_year << " " << c.text;
  }
}

// ---- The program folder ------------------------------------------------------

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_.SetNow(kInstalled); }

  void Install(system_clock::time_point when = kInstalled, long nanoseconds = 0) {
    WriteBytes(folder_.File("Folivant.url"), "[InternetShortcut]\r\n");
    SetModificationTime(folder_.File("Folivant.url"), when, nanoseconds);
  }
  void AddMarker(const std::string& name) { WriteBytes(folder_.File(name), ""); }
  // Line 209 as the validation pass writes it at a start at `when`.
  std::string StartedAt(system_clock::time_point when) {
    clock_.SetNow(when);
    return CurrentDateTimeText();
  }

  static inline const system_clock::time_point kInstalled = LocalTime(2026, 6, 15, 12, 34, 56);

  TempDir folder_;
  platform::FakeClock clock_;
  platform::ScopedClockOverride clock_override_{&clock_};
  ScopedUserDateFormat user_format_{std::string("%d/%m/%Y")};
};

TEST_F(ProgramFolderTest, InstallationIsNewWhenTheFileIsNewerThanTheLastStart) {
  EXPECT_FALSE(InstalledSinceLastStart(folder_.path(), "")) << "no Folivant.url";
  EXPECT_FALSE(InstalledSinceLastStart(folder_.path(), "garbage")) << "no Folivant.url";

  Install(kInstalled, 700'000'000);
  struct Case {
    const char* what;
    std::string last_start;
    bool installed;
  };
  const Case cases[] = {
      {"first start after installing", "", true},
      {"started a second before", StartedAt(kInstalled - seconds(1)), true},
      {"started a day before", StartedAt(kInstalled - std::chrono::hours(24)), true},
      // The start in the same second as the installation (the file's
      // fraction of a second is later) has seen it already.
      {"started in the same second", StartedAt(kInstalled), false},
      {"started a second after", StartedAt(kInstalled + seconds(1)), false},
      {"started a year after", StartedAt(kInstalled + std::chrono::hours(24 * 365)), false},
      {"blanks only", "  ", true},
      {"another locale's format", "2026-06-16 12:00:00", true},
      {"not a date", "yesterday", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstalledSinceLastStart(folder_.path(), c.last_start), c.installed)
        << c.what << ": \"" << c.last_start << '"';
  }
  // A trailing "/" on the folder changes nothing.
  EXPECT_TRUE(InstalledSinceLastStart(folder_.path() + "/", StartedAt(kInstalled - seconds(1))));
}

// "Folivant.url" whose date cannot be read (a link to nothing) counts as a
// new installation.
TEST_F(ProgramFolderTest, UnreadableInstallationDateCountsAsNew) {
  ASSERT_EQ(::symlink("missing-target", folder_.File("Folivant.url").c_str()), 0);
  EXPECT_TRUE(InstalledSinceLastStart(folder_.path(), StartedAt(kInstalled + std::chrono::hours(24))));
}

TEST_F(ProgramFolderTest, EachMarkerNamesItsLanguage) {
  const char* names[] = {"def_lang_en.txt", "def_lang_sp.txt", "def_lang_po.txt",
                         "def_lang_it.txt", "def_lang_fr.txt", "def_lang_de.txt",
                         "def_lang_cz.txt", "def_lang_sb.txt", "def_lang_ne.txt"};
  EXPECT_EQ(FindLanguageMarker(folder_.path()), std::nullopt);
  for (int index = 0; index < 9; ++index) {
    TempDir alone;
    WriteBytes(alone.File(names[index]), "");
    EXPECT_EQ(FindLanguageMarker(alone.path()), index) << names[index];
  }
  // With several markers the first in that order wins: marker i together
  // with all those after it gives i.
  for (int index = 8; index >= 0; --index) {
    AddMarker(names[index]);
    EXPECT_EQ(FindLanguageMarker(folder_.path()), index) << names[index];
  }
  // Names differing in case are not markers.
  TempDir other_case;
  WriteBytes(other_case.File("DEF_LANG_IT.TXT"), "");
  EXPECT_EQ(FindLanguageMarker(other_case.path()), std::nullopt);
}

// Without a program folder nothing is looked for in the working folder.
TEST_F(ProgramFolderTest, EmptyProgramFolderHoldsNoFiles) {
  AddMarker("def_lang_it.txt");
  Install();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  const std::optional<int> marker = FindLanguageMarker("");
  const bool installed = InstalledSinceLastStart("", "");
  ConfigLineArray lines;
  lines[CfgLanguage] = "x";
  const InterfaceLanguageChoice choice = DecideInterfaceLanguage(lines, "");
  std::filesystem::current_path(previous);
  EXPECT_EQ(marker, std::nullopt);
  EXPECT_FALSE(installed);
  EXPECT_EQ(choice, (InterfaceLanguageChoice{0, true}));
}

// ---- The decision ------------------------------------------------------------

enum class Url { None, NewerThanLastStart, SameSecondAsLastStart, OlderThanLastStart, DateUnreadable };
enum class LastStart { Written, Empty, OtherLocale };

struct DecisionRow {
  const char* what;
  Url url;
  LastStart last_start;
  const char* line1;
  std::vector<std::string> markers;
  InterfaceLanguageChoice expected;
};

class DecisionTableTest : public ProgramFolderTest, public ::testing::WithParamInterface<DecisionRow> {};

TEST_P(DecisionTableTest, ChoosesTheLanguage) {
  const DecisionRow& row = GetParam();
  ConfigLineArray lines;
  lines[CfgLanguage] = row.line1;
  switch (row.last_start) {
    case LastStart::Written: {
      const system_clock::time_point last = row.url == Url::NewerThanLastStart ? kInstalled - seconds(5)
                                            : row.url == Url::OlderThanLastStart ? kInstalled + seconds(5)
                                                                                 : kInstalled;
      lines[CfgLastStartTime] = StartedAt(last);
      break;
    }
    case LastStart::Empty: break;
    case LastStart::OtherLocale: {
      ScopedUserDateFormat american(std::string("%m/%d/%Y"));
      lines[CfgLastStartTime] = StartedAt(kInstalled + std::chrono::hours(24 * 30));
      break;
    }
  }
  switch (row.url) {
    case Url::None: break;
    case Url::DateUnreadable:
      ASSERT_EQ(::symlink("missing-target", folder_.File("Folivant.url").c_str()), 0);
      break;
    default: Install(kInstalled, 250'000'000); break;
  }
  for (const std::string& marker : row.markers) AddMarker(marker);

  EXPECT_EQ(DecideInterfaceLanguage(lines, folder_.path()), row.expected)
      << "line 1 \"" << row.line1 << "\", line 209 \"" << lines[CfgLastStartTime] << '"';
}

const std::vector<std::string> kItalian = {"def_lang_it.txt"};
const std::vector<std::string> kAllMarkers = {
    "def_lang_ne.txt", "def_lang_sb.txt", "def_lang_cz.txt", "def_lang_de.txt", "def_lang_fr.txt",
    "def_lang_it.txt", "def_lang_po.txt", "def_lang_sp.txt", "def_lang_en.txt"};
const std::vector<std::string> kAllButEnglish = {
    "def_lang_ne.txt", "def_lang_sb.txt", "def_lang_cz.txt", "def_lang_de.txt",
    "def_lang_fr.txt", "def_lang_it.txt", "def_lang_po.txt", "def_lang_sp.txt"};

const DecisionRow kDecisionRows[] = {
    // Line 1 holds a language and nothing was installed since: it is used
    // as it stands and no marker is looked at.
    {"line 1 used", Url::None, LastStart::Written, "3", kAllMarkers, {3, false}},
    {"line 1 English", Url::None, LastStart::Empty, "0", kItalian, {0, false}},
    {"line 1 Dutch", Url::None, LastStart::Written, "8", kItalian, {8, false}},
    {"installed before the last start", Url::OlderThanLastStart, LastStart::Written, "5", kItalian, {5, false}},
    {"installed in the last start's second", Url::SameSecondAsLastStart, LastStart::Written, "5", kItalian,
     {5, false}},
    // Line 1 holds no language: detection, with or without "Folivant.url".
    {"line 1 empty", Url::None, LastStart::Written, "", kItalian, {3, true}},
    {"line 1 blank", Url::None, LastStart::Written, " ", kItalian, {3, true}},
    {"line 1 9", Url::None, LastStart::Written, "9", kItalian, {3, true}},
    {"line 1 leading blank", Url::None, LastStart::Written, " 1", kItalian, {3, true}},
    {"line 1 trailing blank", Url::None, LastStart::Written, "1 ", kItalian, {3, true}},
    {"line 1 01", Url::None, LastStart::Written, "01", kItalian, {3, true}},
    {"line 1 -1", Url::None, LastStart::Written, "-1", kItalian, {3, true}},
    {"line 1 +1", Url::None, LastStart::Written, "+1", kItalian, {3, true}},
    {"line 1 letter", Url::None, LastStart::Written, "x", kItalian, {3, true}},
    {"line 1 invalid, old installation", Url::OlderThanLastStart, LastStart::Written, "9", kItalian, {3, true}},
    // A new installation overrides a valid line 1.
    {"installed after the last start", Url::NewerThanLastStart, LastStart::Written, "5", kItalian, {3, true}},
    {"first start after installing", Url::SameSecondAsLastStart, LastStart::Empty, "5", kItalian, {3, true}},
    {"last start in another format", Url::OlderThanLastStart, LastStart::OtherLocale, "5", kItalian,
     {3, true}},
    {"installation date unreadable", Url::DateUnreadable, LastStart::Written, "5", kItalian, {3, true}},
    // Order of the markers, and the last resort.
    {"all markers", Url::NewerThanLastStart, LastStart::Written, "5", kAllMarkers, {0, true}},
    {"all markers but English", Url::None, LastStart::Written, "", kAllButEnglish, {1, true}},
    {"Dutch alone", Url::None, LastStart::Written, "", {"def_lang_ne.txt"}, {8, true}},
    {"Dutch loses to Serbian", Url::None, LastStart::Written, "", {"def_lang_ne.txt", "def_lang_sb.txt"},
     {7, true}},
    {"no marker, line 1 invalid", Url::None, LastStart::Written, "9", {}, {0, true}},
    {"no marker, new installation", Url::NewerThanLastStart, LastStart::Written, "6", {}, {0, true}},
    {"no marker, first start", Url::SameSecondAsLastStart, LastStart::Empty, "6", {"def_lang_xx.txt"},
     {0, true}},
};

INSTANTIATE_TEST_SUITE_P(EveryRow, DecisionTableTest, ::testing::ValuesIn(kDecisionRows),
                         [](const ::testing::TestParamInfo<DecisionRow>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c) {
                             if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                                 (*c >= '0' && *c <= '9')) {
                               name += *c;
                             } else {
                               name += '_';
                             }
                           }
                           return name + "_" + std::to_string(info.index);
                         });

// ---- The start-up step -------------------------------------------------------

class RecordingCatalogue {
 public:
  void SetLanguageSelected(int index) { calls.push_back(index); }
  std::vector<int> calls;
};

TEST_F(ProgramFolderTest, StartUpStepWritesOnlyADetectedLanguageAndSetsTheCatalogueOnce) {
  AddMarker("def_lang_it.txt");
  ConfigStore store;
  store.ConfigLines[CfgLanguage] = "6";
  store.ConfigLines[CfgLastStartTime] = StartedAt(kInstalled - seconds(10));
  {
    RecordingCatalogue catalogue;
    ChooseInterfaceLanguage(store.ConfigLines, catalogue, folder_.path());
    EXPECT_EQ(catalogue.calls, std::vector<int>{6});
    EXPECT_EQ(store.ConfigLines[CfgLanguage], "6");
  }
  store.ConfigLines[CfgLanguage] = "01";
  {
    RecordingCatalogue catalogue;
    ChooseInterfaceLanguage(store.ConfigLines, catalogue, folder_.path());
    EXPECT_EQ(catalogue.calls, std::vector<int>{3});
    EXPECT_EQ(store.ConfigLines[CfgLanguage], "3");
  }
  // The line is stored by the full write of the start, not by the writer.
  for (int line = 0; line < kConfigLineCount; ++line) EXPECT_FALSE(store.ConfigLineChanged[line]) << line;
  EXPECT_FALSE(store.ConfigDirty);
  // Line 209 is only read.
  EXPECT_EQ(store.ConfigLines[CfgLastStartTime], StartedAt(kInstalled - seconds(10)));
}

// Over several starts: a (re-)installation is detected at exactly one start,
// the first after it, and the user's later choice then holds.
TEST_F(ProgramFolderTest, ReinstallationIsDetectedAtExactlyOneStart) {
  AddMarker("def_lang_de.txt");
  Install(kInstalled, 900'000'000);
  ConfigLineArray lines;  // a new configuration: every line empty
  RecordingCatalogue catalogue;
  // One start at `when`: the language step, then the validation pass's
  // new last-start line.
  auto start = [&](system_clock::time_point when) {
    ChooseInterfaceLanguage(lines, catalogue, folder_.path());
    lines[CfgLastStartTime] = StartedAt(when);
    return lines[CfgLanguage];
  };
  EXPECT_EQ(start(kInstalled), "5");  // the first start, in the installer's second
  lines[CfgLanguage] = "2";         // the user picks another language
  EXPECT_EQ(start(kInstalled + seconds(60)), "2");
  EXPECT_EQ(start(kInstalled + seconds(120)), "2");
  Install(kInstalled + seconds(150));  // installed again
  EXPECT_EQ(start(kInstalled + seconds(180)), "5");
  lines[CfgLanguage] = "7";
  EXPECT_EQ(start(kInstalled + seconds(240)), "7");
  EXPECT_EQ(catalogue.calls, (std::vector<int>{5, 2, 2, 5, 7}));
}

}  // namespace
}  // namespace folivant
