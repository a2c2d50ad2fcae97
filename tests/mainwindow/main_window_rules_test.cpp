// Rules of the main window that need no window: the menu table, captions
// put together from pieces, the start geometry and the usage counters.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "mainwindow/main_window_start.h"
#include "mainwindow/main_window_texts.h"
#include "mainwindow/menu_table.h"
#include "mainwindow/usage_counters.h"
#include "mainwindow/window_geometry.h"

namespace folivant {
namespace {

// The table is walked once, from top to bottom, so its order is part of what is checked. Entries
// with an empty parent or with kPopupRoot as parent need no menu before them; for the others the
// parent must already have been met as an entry of kind Menu.
TEST(MenuTable, NamesAreUniqueAndParentsComeFirst) {
  std::set<std::string> names;
  std::set<std::string> menus;
  std::set<std::string> groups;
  // The group names are gathered before the walk because entries refer to their group by name
  // only; a misspelt group would otherwise go unnoticed.
  for (const MenuGroup& group : MenuGroups()) groups.insert(std::string(group.name));
  for (const MenuEntry& entry : MenuTable()) {
    if (!entry.parent.empty() && entry.parent != kPopupRoot) {
      EXPECT_TRUE(menus.count(std::string(entry.parent)))
          << entry.name << " comes before its menu " << entry.parent;
    }
    // Added only after the parent check above, so a menu that names itself as its parent fails
    // too.
    if (entry.kind == MenuEntryKind::Menu) menus.insert(std::string(entry.name));
    // insert() reports false in second when the name is already in the set, which turns a
    // duplicate into a failure naming the entry.
    EXPECT_TRUE(names.insert(std::string(entry.name)).second) << "twice: " << entry.name;
    if (!entry.group.empty()) {
      EXPECT_TRUE(groups.count(std::string(entry.group))) << entry.name;
      EXPECT_TRUE(entry.design & kDesignCheckable) << entry.name << " is in a group";
    }
  }
}

TEST(MenuTable, EveryGroupHasAtLeastTwoItems) {
  for (const MenuGroup& group : MenuGroups()) {
    int members = 0;
    for (const MenuEntry& entry : MenuTable()) {
      // An entry with an array_count above 0 stands for that many items, so a single entry with an
      // array_count of 3 fills a group by itself. An array_count of 0 counts as one item.
      if (entry.group == group.name) members += entry.array_count > 0 ? entry.array_count : 1;
    }
    EXPECT_GE(members, 2) << group.name;
  }
}

// The limits are counted in characters, not bytes: the 13 accented letters below take 26 bytes in
// UTF-8 and are still kept whole. A path over 14 characters shrinks to its last folder, and a last
// folder that is still too long is cut to 13 characters plus "..". An empty folder gives just the
// slash.
TEST(MainWindowTexts, QuickExtractionFolderPart) {
  struct Case {
    const char* folder;
    const char* part;
  } cases[] = {
      {"", " /"},
      {"/data/Comics", " /data/Comics/"},
      {"/data/Comics/", " /data/Comics/"},
      {"/data/Comics12", " /data/Comics12/"},                  // 14 characters: whole
      {"/data/Comics123", " /Comics123/"},                     // 15: last folder only
      {"/home/reader/Library/Extracted", " /Extracted/"},
      {"/home/reader/A very long folder name", " /A very long f../"},  // 15 with ".."
      {"/srv/ÄÖÜäöüßéèêëçà", " /ÄÖÜäöüßéèêëçà/"},            // 18 characters, 1 folder
      {"/ÄÖÜäöüß", " /ÄÖÜäöüß/"},                             // 8 characters, 15 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(DirectExtractFolderPart(c.folder), c.part) << c.folder;
}

// The last argument asks for the form with a leading space and brackets. A row without a key must
// stay empty in that form as well, not turn into a pair of empty brackets.
TEST(MainWindowTexts, ShortcutRowLabelReadsTheRowsLines) {
  ConfigLineArray lines;
  lines[CfgShortcutModifier11] = "1";
  lines[CfgShortcutKey11] = "26";  // N
  lines[CfgShortcutModifier44] = "2";
  lines[CfgShortcutKey44] = "0";  // no key: no label, modifier or not
  lines[CfgShortcutModifier47] = "0";
  lines[CfgShortcutKey47] = "49";  // Del, in the second block of lines
  EXPECT_EQ(ShortcutRowLabel(lines, 11, false), "Ctrl+N");
  EXPECT_EQ(ShortcutRowLabel(lines, 11, true), " (Ctrl+N)");
  EXPECT_EQ(ShortcutRowLabel(lines, 44, false), "");
  EXPECT_EQ(ShortcutRowLabel(lines, 44, true), "");
  EXPECT_EQ(ShortcutRowLabel(lines, 47, false), "Del");
}

// A drive root has no last part and is shown whole, and a trailing slash is dropped before the
// last part is taken. The cut applies to the name alone, without its folder: 80 characters become
// 68 plus "..", 70 in all.
TEST(MainWindowStart, RecentItemCaptions) {
  EXPECT_EQ(RecentItemCaption("D:\\"), "D:\\");
  EXPECT_EQ(RecentItemCaption("/comics/Issue 1.cbz"), "Issue 1.cbz");
  EXPECT_EQ(RecentItemCaption("/comics/Saga/"), "Saga");
  const std::string long_name(80, 'x');
  EXPECT_EQ(RecentItemCaption("/c/" + long_name), std::string(68, 'x') + "..");
}

TEST(MainWindowStart, FullScreenOnlyWithAnExistingStartDocument) {
  // Stands in for the file system, so that the cases depend on no real file.
  auto exists = [](const std::string& path) { return path == "/here.cbz"; };
  struct Case {
    const char* start_full;
    const char* resume;
    const char* last;
    const char* command_line;
    bool expected;
  } cases[] = {
      {"1", "0", "", "/here.cbz", true},
      {"1", "0", "", "/gone.cbz", false},
      {"1", "0", "/here.cbz", "", false},  // nothing to resume: windowed
      {"1", "1", "/here.cbz", "", true},
      {"1", "1", "/gone.cbz", "", false},
      {"0", "1", "/here.cbz", "/here.cbz", false},
      {"1", "1", "/gone.cbz", "/here.cbz", true},  // the command line wins
  };
  // Each case starts from a new ConfigLineArray, so no setting carries over from the row before.
  for (const Case& c : cases) {
    ConfigLineArray lines;
    lines[CfgStartFullScreen] = c.start_full;
    lines[CfgResumeLastDocument] = c.resume;
    lines[CfgLastDocumentPath] = c.last;
    EXPECT_EQ(StartsInFullScreen(lines, c.command_line, exists), c.expected)
        << c.start_full << c.resume << " " << c.last << " " << c.command_line;
  }
}

// A desktop of one 1920 x 1080 screen at 15 twips per pixel.
constexpr std::int64_t kScreenW = 28800;
constexpr std::int64_t kScreenH = 16200;

// The far edges are tested last and against the unclamped l and t, so they win over the near ones:
// l = 20000 with w = 12000 ends at 32000, past 28800, and gives 16800. A window wider than the
// screen would get a negative left, so the caller has to limit the size first.
std::pair<std::int64_t, std::int64_t> ClampToOneScreen(std::int64_t l, std::int64_t t,
                                                       std::int64_t w, std::int64_t h) {
  std::int64_t left = std::max<std::int64_t>(l, 0);
  std::int64_t top = std::max<std::int64_t>(t, 0);
  if (l + w > kScreenW) left = kScreenW - w;
  if (t + h > kScreenH) top = kScreenH - h;
  return {left, top};
}

// The oversized row also fixes the order of the steps: the size is limited before the position is
// clamped. With the stored width of 40000, ClampToOneScreen would return 28800 - 40000 = -11200
// instead of 0.
TEST(WindowGeometry, RestoreClampsSizeAndPosition) {
  struct Case {
    const char* left;
    const char* top;
    const char* width;
    const char* height;
    std::optional<std::int64_t> width_out;
    std::optional<std::int64_t> height_out;
    std::int64_t left_out;
    std::int64_t top_out;
  } cases[] = {
      // Stored size within bounds: kept.
      {"300", "450", "12000", "9000", 12000, 9000, 300, 450},
      // Above the screen: exactly the screen, then moved back to the edge.
      {"300", "450", "40000", "20000", kScreenW, kScreenH, 0, 0},
      // Below 15 %: 15 % of the screen (4320 x 2430).
      {"100", "100", "1000", "500", 4320, 2430, 100, 100},
      // "0": the designed size (14640 x 8925) stays; the position is clamped.
      {"20000", "9000", "0", "0", std::nullopt, std::nullopt, kScreenW - 14640, kScreenH - 8925},
      {"-500", "-15", "12000", "9000", 12000, 9000, 0, 0},
      // Running past the right and bottom edges: ends at them.
      {"20000", "10000", "12000", "9000", 12000, 9000, kScreenW - 12000, kScreenH - 9000},
  };
  for (const Case& c : cases) {
    ConfigLineArray lines;
    lines[CfgWindowLeft] = c.left;
    lines[CfgWindowTop] = c.top;
    lines[CfgWindowWidth] = c.width;
    lines[CfgWindowHeight] = c.height;
    lines[CfgWindowMaximised] = "0";
    const RestoredGeometry g =
        RestoreWindowGeometry(lines, kScreenW, kScreenH, 14640, 8925, ClampToOneScreen);
    // Both sides are optional, so the "0" row passes only if no size is returned at all; returning
    // the designed size would fail.
    EXPECT_EQ(g.width, c.width_out) << c.width;
    EXPECT_EQ(g.height, c.height_out) << c.height;
    EXPECT_EQ(g.left, c.left_out) << c.left << "," << c.width;
    EXPECT_EQ(g.top, c.top_out) << c.top << "," << c.height;
    EXPECT_FALSE(g.maximised);
  }
}

// The position function hands back what it gets, leaving only the size under test. The height
// tells this rounding from rounding halves up, which would give 155. The size is worked out even
// though the window is maximised.
TEST(WindowGeometry, FifteenPercentRoundsHalvesToEven) {
  ConfigLineArray lines;
  lines[CfgWindowWidth] = "1";
  lines[CfgWindowHeight] = "1";
  lines[CfgWindowMaximised] = "1";
  // 0.15 x 1010 = 151.5 -> 152; 0.15 x 1030 = 154.5 -> 154.
  const RestoredGeometry g = RestoreWindowGeometry(
      lines, 1010, 1030, 10, 10, [](auto l, auto t, auto, auto) { return std::pair{l, t}; });
  EXPECT_EQ(g.width, 152);
  EXPECT_EQ(g.height, 154);
  EXPECT_TRUE(g.maximised);
}

TEST(WindowGeometry, TwipConversionsRoundHalvesToEven) {
  EXPECT_EQ(PixelsFromTwips(14640, 15.0), 976);
  EXPECT_EQ(PixelsFromTwips(22, 15.0), 1);   // 1.47
  EXPECT_EQ(PixelsFromTwips(37, 10.0), 4);   // 3.7
  EXPECT_EQ(PixelsFromTwips(25, 10.0), 2);   // 2.5 -> 2
  EXPECT_EQ(PixelsFromTwips(35, 10.0), 4);   // 3.5 -> 4
  // The way back is exact only because 14640 is a multiple of 15.
  EXPECT_EQ(TwipsFromPixels(976, 15.0), 14640);
}

using std::chrono::seconds;
using std::chrono::system_clock;

// Counts from the clock's epoch, so multiples of 60 are the minute boundaries the tests below rely
// on.
system_clock::time_point At(long long s) { return system_clock::time_point(seconds(s)); }

// The clock minutes are compared, not the elapsed time: two seconds across a boundary count as 1,
// while 59 seconds within one minute count as 0.
TEST(UsageCounters, MinutesCountBoundariesCrossed) {
  EXPECT_EQ(MinutesBetween(At(36000 + 59), At(36000 + 61)), 1);  // 10:00:59 -> 10:01:01
  EXPECT_EQ(MinutesBetween(At(36000), At(36000 + 59)), 0);
  EXPECT_EQ(MinutesBetween(At(36000), At(36000 + 600)), 10);
}

// Each result is the value from the file plus this run's count. A value that is unreadable, empty
// or negative adds nothing, so "-4" plus 4 gives 4, not 0.
TEST(UsageCounters, FileValuesPlusThisRun) {
  ConfigLineArray file;
  file[CfgMinutesUsed] = "100";
  file[CfgCountContainersOpened] = "7";
  file[CfgCountFoldersOpened] = "junk";
  file[CfgCountPdfsOpened] = "0";  // not above 0: counts as 0
  file[CfgCountContainersCreated] = "-4";
  file[CfgCountImagesExtracted] = "12";
  file[CfgCountImagesPrinted] = "";
  RunUsage usage;
  usage.RunStartTime = At(36000);
  usage.RunContainersOpened = 3;
  usage.RunFoldersOpened = 2;
  usage.RunPdfsOpened = 1;
  usage.RunContainersCreated = 4;
  usage.RunImagesExtracted = 5;
  usage.RunImagesPrinted = 6;
  ConfigStore store;
  store.ConfigLines[CfgCountContainersOpened] = "999";  // memory plays no part
  // The run lasts 601 seconds and crosses 10 minute boundaries, so the 100 minutes in the file
  // become 110.
  MergeUsageCounters(file, usage, At(36000 + 601), store);
  EXPECT_EQ(store.ConfigLines[CfgMinutesUsed], "110");
  EXPECT_EQ(store.ConfigLines[CfgCountContainersOpened], "10");
  EXPECT_EQ(store.ConfigLines[CfgCountFoldersOpened], "2");
  EXPECT_EQ(store.ConfigLines[CfgCountPdfsOpened], "1");
  EXPECT_EQ(store.ConfigLines[CfgCountContainersCreated], "4");
  EXPECT_EQ(store.ConfigLines[CfgCountImagesExtracted], "17");
  EXPECT_EQ(store.ConfigLines[CfgCountImagesPrinted], "6");
  for (int line : {CfgMinutesUsed, CfgCountContainersOpened, CfgCountFoldersOpened,
                   CfgCountPdfsOpened, CfgCountContainersCreated, CfgCountImagesExtracted,
                   CfgCountImagesPrinted}) {
    EXPECT_TRUE(store.ConfigLineChanged[line]) << line;
  }
  EXPECT_TRUE(store.ConfigDirty);

  ConfigLineArray empty_file;
  // No minute boundary lies between 0 and 59 seconds, so the 1 comes from the missing file value
  // alone, unlike the other counters, which fall back to 0. The store still holds 110 from the
  // merge above, which must not be added to.
  MergeUsageCounters(empty_file, RunUsage{At(0)}, At(59), store);
  EXPECT_EQ(store.ConfigLines[CfgMinutesUsed], "1");  // an unreadable value counts as 1
}

}  // namespace
}  // namespace folivant
