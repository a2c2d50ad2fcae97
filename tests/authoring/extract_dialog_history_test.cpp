// The destination history of the extract dialog (configuration lines
// 260-269): re-read from the file, an equal folder moved to the top, the
// eleventh dropped, the list shown with each folder once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/read_write_file.h"
#include "authoring/extract_dialog_history.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

std::vector<std::string> History(const ConfigStore& store) {
  std::vector<std::string> lines;
  for (int line = CfgRecentExtractFolder1; line <= CfgRecentExtractFolder10; ++line) lines.push_back(store.Line(line));
  return lines;
}

void SetHistory(ConfigStore& store, const std::vector<std::string>& folders) {
  for (int i = 0; i < 10; ++i) {
    store.ConfigLines[CfgRecentExtractFolder1 + i] = i < static_cast<int>(folders.size()) ? folders[i] : "";
  }
}

TEST(ExtractDialogHistoryTest, ChosenFolderGoesOnTopOnceAndTheEleventhDrops) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    const char* chosen;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"empty history", {}, "/out", {"/out", "", "", "", "", "", "", "", "", ""}},
      {"already second", {"/a", "/out", "/b"}, "/out", {"/out", "/a", "/b", "", "", "", "", "", "", ""}},
      {"already first", {"/out", "/a"}, "/out", {"/out", "/a", "", "", "", "", "", "", "", ""}},
      {"trailing separator stored without it",
       {"/a"},
       "/out/",
       {"/out", "/a", "", "", "", "", "", "", "", ""}},
      // A folder typed with its separator does not match its stored form.
      {"typed with separator", {"/out", "/a"}, "/out/", {"/out", "/out", "/a", "", "", "", "", "", "", ""}},
      {"eleventh drops",
       {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"},
       "/new",
       {"/new", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}},
      {"tenth slot equal falls off with the shift",
       {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/out"},
       "/out",
       {"/out", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}},
  };
  for (const Case& c : cases) {
    ConfigStore store;
    SetHistory(store, c.before);
    UpdateExtractFolderHistory(store, nullptr, c.chosen);
    EXPECT_EQ(History(store), c.after) << c.what;
    for (int line = CfgRecentExtractFolder1; line <= CfgRecentExtractFolder10; ++line) {
      EXPECT_TRUE(store.ConfigLineChanged[line]) << c.what << " line " << line;
    }
    EXPECT_TRUE(store.ConfigDirty);
  }
}

// Another running viewer added a folder to the file since this one loaded
// it: that folder is kept below the new one.
TEST(ExtractDialogHistoryTest, HistoryIsReadFromTheFileFirst) {
  testing::TempDir dir;
  CReadWriteFile file;
  ASSERT_TRUE(file.b_SetPath(dir.File("folivant.cfg"), false, true));
  ConfigLineArray on_disk;
  on_disk[CfgRecentExtractFolder1] = "/from-other";
  on_disk[CfgRecentExtractFolder2] = "/mine";
  ASSERT_TRUE(WriteConfigLines(file, on_disk));

  ConfigStore store;
  SetHistory(store, {"/mine"});
  UpdateExtractFolderHistory(store, &file, "/new");
  EXPECT_EQ(History(store), (std::vector<std::string>{"/new", "/from-other", "/mine", "", "", "", "", "", "", ""}));

  // An unreadable file keeps the lines in memory.
  CReadWriteFile missing;
  missing.b_SetPath(dir.File("absent.cfg"), false, false);
  ConfigStore other;
  SetHistory(other, {"/a"});
  UpdateExtractFolderHistory(other, &missing, "/b");
  EXPECT_EQ(History(other), (std::vector<std::string>{"/b", "/a", "", "", "", "", "", "", "", ""}));
}

// A folder whose name holds a line break cannot be one line of the
// configuration file: it is not remembered, and the history keeps its
// order (without the check every folder moved down and the tenth was lost).
TEST(ExtractDialogHistoryTest, AFolderWithALineBreakLeavesTheHistoryAsItWas) {
  const std::vector<std::string> full = {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"};
  for (const char* target : {"/out/evil\rname", "/out/evil\nname"}) {
    ConfigStore store;
    SetHistory(store, full);
    UpdateExtractFolderHistory(store, nullptr, target);
    EXPECT_EQ(History(store), full);
    for (int line = CfgRecentExtractFolder1; line <= CfgRecentExtractFolder10; ++line) {
      EXPECT_FALSE(store.ConfigLineChanged[line]) << line;
    }
    EXPECT_FALSE(store.ConfigDirty);
  }
}

TEST(ExtractDialogHistoryTest, DestinationListShowsEachFolderOnce) {
  ConfigStore store;
  SetHistory(store, {"/a", "/out", "", "/b/", "/a"});
  EXPECT_EQ(ExtractDestinationList(store, "/out/"), (std::vector<std::string>{"/out", "/a", "/b"}));
  // Exact comparison: another letter case is another folder.
  EXPECT_EQ(ExtractDestinationList(store, "/A"), (std::vector<std::string>{"/A", "/a", "/out", "/b"}));
}

}  // namespace
}  // namespace folivant
