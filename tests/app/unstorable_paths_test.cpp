// Paths that one line of the configuration file cannot hold: Linux allows a
// carriage return or a line feed in a file or folder name, and written as it
// stands such a name would split into two lines and move every line after
// it. Each store that remembers a path leaves such a path out: the file
// stays byte for byte as it was, the lines in memory too, and a plain path
// beside it is still remembered.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/file_associations.h"
#include "app/one_line_text.h"
#include "app/shared_document_lists.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::TempDir;

// The names Linux allows and the line format cannot hold.
const std::vector<std::string> kUnstorableNames = {"evil\rname.cbz", "evil\nname.cbz"};

// Every line filled and different, with real-looking entries in the lists,
// so that any shift or change shows.
ConfigLineArray FullConfiguration() {
  ConfigLineArray lines;
  for (int i = 0; i < kConfigLineCount; ++i) lines[i] = "v" + std::to_string(i);
  for (int i = 0; i < kRecentDocumentCount; ++i) lines[CfgRecentFile1 + i] = "/books/recent" + std::to_string(i) + ".cbz";
  for (int i = 0; i < kBookmarkCount; ++i) {
    lines[CfgBookmarkPath1 + i] = "/books/mark" + std::to_string(i) + ".cbz";
    lines[CfgBookmarkPage1 + i] = std::to_string(10 + i);
  }
  for (int i = 0; i < kFavouriteFolderCount; ++i) lines[CfgFavouriteFolder1 + i] = "/books/fav" + std::to_string(i);
  return lines;
}

// One store that remembers a path, and the line where a plain path lands.
struct PathStore {
  const char* what;
  bool takes_folder;
  std::function<void(ConfigStore&, const CReadWriteFile&, const std::string&)> remember;
  int line_of_plain_path;
};

class UnstorablePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_.b_SetPath(dir_.File("folivant.cfg"), false, true);
    ASSERT_TRUE(WriteConfigLines(file_, FullConfiguration()));
    ASSERT_TRUE(ReadConfigLines(file_, store_.ConfigLines));
    // Real files and folders with those names.
    for (const std::string& name : kUnstorableNames) {
      testing::WriteBytes(docs_.File(name), "PK");
      std::filesystem::create_directory(docs_.File(name + ".d"));
    }
    testing::WriteBytes(docs_.File("good.cbz"), "PK");
    std::filesystem::create_directory(docs_.File("good.cbz.d"));
  }

  // The path of the document `name`, or of its folder.
  std::string PathOf(const std::string& name, bool folder) const { return docs_.File(folder ? name + ".d" : name); }

  TempDir dir_;
  TempDir docs_;
  CReadWriteFile file_;
  ConfigStore store_;
  NoFileAssociations associations_;
};

TEST_F(UnstorablePathsTest, EveryStoreLeavesTheFileAsItWasAndStillTakesAPlainPath) {
  const std::vector<PathStore> stores = {
      {"recent documents", false,
       [](ConfigStore& s, const CReadWriteFile& f, const std::string& p) { AddRecentDocument(s, &f, p); },
       CfgRecentFile1},
      {"bookmark", false,
       [](ConfigStore& s, const CReadWriteFile& f, const std::string& p) { StoreBookmark(s, &f, 4, p, 3); },
       CfgBookmarkPath5},
      {"favourite folder", true,
       [](ConfigStore& s, const CReadWriteFile& f, const std::string& p) { StoreFavouriteFolder(s, &f, 2, p); },
       CfgFavouriteFolder3},
      // A remembered folder line, written by the deferred writer.
      {"last container folder", true,
       [this](ConfigStore& s, const CReadWriteFile& f, const std::string& p) {
         ConfigWriter writer(s, f, associations_, ProgramLocation{});
         writer.tmrReWriteCfg_Timer();  // the first tick only starts the rhythm
         s.ChangeLine(CfgLastContainerFolder, p);
         writer.tmrReWriteCfg_Timer();
       },
       CfgLastContainerFolder},
  };
  for (const PathStore& store : stores) {
    for (const std::string& name : kUnstorableNames) {
      SCOPED_TRACE(std::string(store.what) + " / " + (name.find('\r') != std::string::npos ? "CR" : "LF"));
      ASSERT_TRUE(WriteConfigLines(file_, FullConfiguration()));
      store_ = ConfigStore{};
      ASSERT_TRUE(ReadConfigLines(file_, store_.ConfigLines));
      const std::string before = testing::ReadBytes(file_.GetPath());
      const ConfigLineArray lines_before = store_.ConfigLines;

      store.remember(store_, file_, PathOf(name, store.takes_folder));

      EXPECT_EQ(testing::ReadBytes(file_.GetPath()), before) << "the file is byte for byte unchanged";
      EXPECT_EQ(store_.ConfigLines, lines_before) << "no line in memory changed";
      for (int line = 0; line < kConfigLineCount; ++line) {
        EXPECT_FALSE(store_.ConfigLineChanged[line]) << "line " << line << " marked";
      }
      EXPECT_FALSE(store_.ConfigDirty);

      // A plain path next to it is remembered, and the rest stays in place.
      const std::string plain = PathOf("good.cbz", store.takes_folder);
      store.remember(store_, file_, plain);
      ConfigLineArray on_disk;
      ASSERT_TRUE(ReadConfigLines(file_, on_disk));
      EXPECT_EQ(on_disk[store.line_of_plain_path], plain);
      EXPECT_EQ(on_disk[kConfigLineCount - 1], lines_before[kConfigLineCount - 1]) << "the last line stays last";
      EXPECT_EQ(on_disk[CfgNewVersionNotices], lines_before[CfgNewVersionNotices]);
    }
  }
}

// The recent list does not move for a path it cannot keep: the entries stay
// in their slots, and none falls off the end.
TEST_F(UnstorablePathsTest, RecentDocumentsKeepTheirSlotsAndReportNothingAdded) {
  for (const std::string& name : kUnstorableNames) {
    EXPECT_FALSE(AddRecentDocument(store_, &file_, PathOf(name, false)));
    EXPECT_FALSE(AddRecentDocument(store_, nullptr, PathOf(name, false))) << "without a bound file too";
  }
  const ConfigLineArray expected = FullConfiguration();
  for (int i = 0; i < kRecentDocumentCount; ++i) {
    EXPECT_EQ(store_.ConfigLines[CfgRecentFile1 + i], expected[CfgRecentFile1 + i]) << i;
  }
  EXPECT_TRUE(AddRecentDocument(store_, &file_, PathOf("good.cbz", false)));
  EXPECT_EQ(store_.ConfigLines[CfgRecentFile2], expected[CfgRecentFile1]);
}

// Whatever the caller, a value holding a line break never reaches a line of
// the store: it is refused and nothing is marked for the writer.
TEST(ConfigStoreChangeLineTest, ATextWithALineBreakIsRefused) {
  struct Case {
    const char* text;
    bool taken;
  };
  const Case cases[] = {{"/books/a.cbz", true}, {"", true},          {"a\rb", false}, {"a\nb", false},
                        {"a\r\nb", false},      {"trailing\r", false}, {"\n", false}};
  for (const Case& c : cases) {
    ConfigStore store;
    store.ConfigLines[CfgLastOpenedFolder] = "/before";
    EXPECT_EQ(store.ChangeLine(CfgLastOpenedFolder, c.text), c.taken) << ::testing::PrintToString(std::string(c.text));
    EXPECT_EQ(store.ConfigLines[CfgLastOpenedFolder], c.taken ? c.text : "/before");
    EXPECT_EQ(store.ConfigLineChanged[CfgLastOpenedFolder], c.taken);
    EXPECT_EQ(store.ConfigDirty, c.taken);
    EXPECT_EQ(FitsOneLine(c.text), c.taken);
  }
}

}  // namespace
}  // namespace folivant
