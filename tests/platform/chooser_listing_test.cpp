// What the program's file dialog lists: a folder read as bytes, and its
// name filters.
#include "platform/chooser_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

TEST(ChooserListing, NameFilterCases) {
  struct Case {
    const char* name;
    const char* patterns;
    bool passes;
  };
  const Case cases[] = {
      {"a.cbz", "*.cbz;*.cbr", true},
      {"a.CBR", "*.cbz;*.cbr", true},           // without regard to case
      {"a.cbz.txt", "*.cbz;*.cbr", false},      // the whole name
      {"a.cbz", " *.cbz", true},                // blanks around a pattern
      {"a.jpg", "*.png ; *.jpg ", true},
      {"README", "*.*", true},                  // every file, also without a dot
      {"README", "*", true},
      {"7zz", "7z*", true},
      {"rar", "rar", true},
      {"unrar", "rar", false},
      {"a.cbz", "", false},
      {"a.cbz", ";;", false},
      {"caf\xE9.jpg", "*.jpg", true},          // bytes that are not UTF-8
      {"caf\xE9.jpg", "caf?.jpg", true},       // a stray byte counts as one
      {"\x83\x65\x83\x58.JPG", "*.jpg", true},  // Shift-JIS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " | " + c.patterns);
    EXPECT_EQ(PassesNameFilter(c.name, c.patterns), c.passes);
  }
}

TEST(ChooserListing, ReadsNamesAsBytesFoldersThroughLinksAndNoHiddenOrBroken) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("caf\xE9.jpg"), "12345");
  testing::WriteBytes(dir.File("caf\xEF\xBF\xBD.jpg"), "1");
  testing::WriteBytes(dir.File(".hidden"), "x");
  std::filesystem::create_directory(dir.File("sub\xE9"));
  std::filesystem::create_directory_symlink(dir.File("sub\xE9"), dir.File("link"));
  std::filesystem::create_symlink(dir.File("gone"), dir.File("broken"));

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ReadChooserEntries(dir.path(), entries));
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "caf\xE9.jpg");
  EXPECT_FALSE(entries[0].is_folder);
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_EQ(entries[1].name, "caf\xEF\xBF\xBD.jpg");
  EXPECT_EQ(entries[2].name, "link");
  EXPECT_TRUE(entries[2].is_folder);
  EXPECT_EQ(entries[3].name, "sub\xE9");
  EXPECT_TRUE(entries[3].is_folder);

  EXPECT_FALSE(ReadChooserEntries(dir.File("gone"), entries));
  EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace folivant::platform
