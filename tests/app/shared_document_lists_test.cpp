// The recent documents and bookmarks as lists that running viewers share
// through the configuration file: each change is in the file at once, an
// entry another viewer stored meanwhile is kept, and two viewers changing
// the lists at the same moment (two real processes) lose nothing.
#include "app/shared_document_lists.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/config_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::TempDir;

class SharedDocumentListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_.b_SetPath(dir_.File("settings.cfg"), false, true);
    ASSERT_TRUE(WriteConfigLines(file_, ConfigLineArray{}));
  }

  ConfigLineArray FileLines() {
    ConfigLineArray lines;
    EXPECT_TRUE(ReadConfigLines(file_, lines));
    return lines;
  }

  std::vector<std::string> RecentInFile() {
    const ConfigLineArray lines = FileLines();
    return {lines.begin() + CfgRecentFile1, lines.begin() + CfgRecentFile10 + 1};
  }

  // Another viewer's change of one line of the file.
  void OtherViewerWrites(int line, const std::string& text) {
    ConfigLineArray lines = FileLines();
    lines[line] = text;
    ASSERT_TRUE(WriteConfigLines(file_, lines));
  }

  TempDir dir_;
  CReadWriteFile file_;
  ConfigStore store_;
};

TEST_F(SharedDocumentListsTest, RecentDocumentsAreWrittenAtOnceAndKeepAnotherViewersEntries) {
  AddRecentDocument(store_, &file_, "/c/A.cbz");
  OtherViewerWrites(CfgRecentFile2, "/other/X.cbz");
  AddRecentDocument(store_, &file_, "/c/B.cbz");
  AddRecentDocument(store_, &file_, "/c/A.cbz");
  AddRecentDocument(store_, &file_, "/c/a.cbz");
  const std::vector<std::string> expected = {"/c/a.cbz", "/c/A.cbz", "/c/B.cbz", "/other/X.cbz", "", "", "", "", "", ""};
  EXPECT_EQ(RecentInFile(), expected);
  for (int line = CfgRecentFile1; line <= CfgRecentFile10; ++line) {
    EXPECT_EQ(store_.ConfigLines[line], expected[line - CfgRecentFile1]);
    EXPECT_FALSE(store_.ConfigLineChanged[line]) << "written, nothing left for the deferred writer";
  }
}

TEST_F(SharedDocumentListsTest, ElevenDocumentsKeepTheLastTenAndLine207StopsTheList) {
  for (int i = 1; i <= 11; ++i) AddRecentDocument(store_, &file_, "/c/" + std::to_string(i) + ".cbz");
  std::vector<std::string> expected;
  for (int i = 11; i >= 2; --i) expected.push_back("/c/" + std::to_string(i) + ".cbz");
  EXPECT_EQ(RecentInFile(), expected);

  store_.ConfigLines[CfgDoNotSaveRecent] = "1";
  EXPECT_FALSE(AddRecentDocument(store_, &file_, "/c/new.cbz"));
  EXPECT_EQ(RecentInFile(), expected);
  store_.ConfigLines[CfgDoNotSaveRecent] = "0";
  EXPECT_FALSE(AddRecentDocument(store_, &file_, ""));

  // Clearing does not re-read: another viewer's entry goes too.
  OtherViewerWrites(CfgRecentFile1, "/other/X.cbz");
  ClearRecentDocuments(store_, &file_);
  EXPECT_EQ(RecentInFile(), std::vector<std::string>(10));
}

TEST_F(SharedDocumentListsTest, ABookmarkWritesOnlyItsOwnSlot) {
  OtherViewerWrites(CfgBookmarkPath1 + 3, "/other/Four.cbz");
  OtherViewerWrites(CfgBookmarkPage1 + 3, "17");
  StoreBookmark(store_, &file_, 0, "/c/One.cbz", 45);
  const ConfigLineArray lines = FileLines();
  EXPECT_EQ(lines[CfgBookmarkPath1], "/c/One.cbz");
  EXPECT_EQ(lines[CfgBookmarkPage1], "45");
  EXPECT_EQ(lines[CfgBookmarkPath1 + 3], "/other/Four.cbz");
  EXPECT_EQ(lines[CfgBookmarkPage1 + 3], "17");
  EXPECT_EQ(store_.ConfigLines[CfgBookmarkPath1 + 3], "/other/Four.cbz") << "the re-read took it in";

  // A slot this viewer changed while the file could not be written stays
  // its own: the next change does not take the file's older copy over it.
  CReadWriteFile gone;
  gone.b_SetPath(dir_.File("gone/settings.cfg"), false, false);
  StoreBookmark(store_, &gone, 1, "/c/Two.cbz", 2);
  EXPECT_EQ(store_.ConfigLines[CfgBookmarkPath1 + 1], "/c/Two.cbz");
  EXPECT_TRUE(store_.ConfigLineChanged[CfgBookmarkPath1 + 1]);
  OtherViewerWrites(CfgBookmarkPath1 + 1, "/other/Older.cbz");
  StoreBookmark(store_, &file_, 2, "/c/Three.cbz", 3);
  EXPECT_EQ(FileLines()[CfgBookmarkPath1 + 1], "/c/Two.cbz");
  EXPECT_EQ(FileLines()[CfgBookmarkPath1 + 2], "/c/Three.cbz");
  EXPECT_FALSE(store_.ConfigLineChanged[CfgBookmarkPath1 + 1]);
}

#ifdef FOLIVANT_READING_MEMORY_PEER
// Two viewers, as two real processes, each adding five recent documents at
// the same moment: all ten are in the list afterwards, once each.
TEST_F(SharedDocumentListsTest, TwoViewersAddingRecentDocumentsAtOnceLoseNone) {
  const QString config = QString::fromStdString(dir_.File("settings.cfg"));
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE(round);
    ClearRecentDocuments(store_, &file_);
    const std::string go = dir_.File("go" + std::to_string(round));
    QProcess first;
    QProcess second;
    first.start(FOLIVANT_READING_MEMORY_PEER, {"recent", config, QString::fromStdString(go), "/p/", "5"});
    second.start(FOLIVANT_READING_MEMORY_PEER, {"recent", config, QString::fromStdString(go), "/q/", "5"});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(second.waitForStarted(10000));
    std::ofstream(go).put('1');
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0);
    ASSERT_EQ(second.exitCode(), 0);
    const std::vector<std::string> list = RecentInFile();
    const std::set<std::string> entries(list.begin(), list.end());
    std::set<std::string> expected;
    for (int i = 0; i < 5; ++i) {
      expected.insert("/p/" + std::to_string(i));
      expected.insert("/q/" + std::to_string(i));
    }
    EXPECT_EQ(entries, expected);
  }
}

// Two viewers setting bookmarks in different slots at the same time keep
// each other's slots.
TEST_F(SharedDocumentListsTest, TwoViewersSettingBookmarksAtOnceKeepEachOthersSlots) {
  constexpr int kRounds = 60;
  const QString config = QString::fromStdString(dir_.File("settings.cfg"));
  QProcess first;
  QProcess second;
  first.start(FOLIVANT_READING_MEMORY_PEER, {"bookmarks", config, "0", "3", "/p/", QString::number(kRounds)});
  second.start(FOLIVANT_READING_MEMORY_PEER, {"bookmarks", config, "4", "8", "/q/", QString::number(kRounds)});
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(second.waitForFinished(60000));
  ASSERT_EQ(first.exitCode(), 0);
  ASSERT_EQ(second.exitCode(), 0);
  const ConfigLineArray lines = FileLines();
  for (int slot = 0; slot < kBookmarkCount; ++slot) {
    EXPECT_EQ(lines[CfgBookmarkPath1 + slot], (slot <= 3 ? "/p/" : "/q/") + std::to_string(slot)) << slot;
    EXPECT_EQ(lines[CfgBookmarkPage1 + slot], std::to_string(kRounds)) << slot;
  }
}
#endif

}  // namespace
}  // namespace folivant
