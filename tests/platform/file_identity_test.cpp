// Telling files and folders apart by what they are, not by how they are named.
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

// Checks identity on real files in a temporary folder: SameFolder over a table of path pairs, then
// IdentifyRegularFile before and after one file is rewritten and on paths that hold no regular
// file.
TEST(SameFolder, NamesOfOneFolderAreTheSameFolder) {
  testing::TempDir dir;
  // b must exist too, since the system walks through it to resolve "a/b/..".
  std::filesystem::create_directories(dir.File("a/b"));
  std::filesystem::create_directory(dir.File("c"));
  std::filesystem::create_directory_symlink(dir.File("a"), dir.File("link"));
  // Equal text is not enough: "missing" does not match even itself, while "a" and "link" differ in
  // text and match.
  const struct {
    std::string first;
    std::string second;
    bool same;
  } cases[] = {
      {dir.File("a"), dir.File("a"), true},
      {dir.File("a"), dir.File("link"), true},
      {dir.File("a"), dir.File("a/b/.."), true},
      {dir.File("a"), dir.File("a/b"), false},
      {dir.File("a"), dir.File("c"), false},
      {dir.File("missing"), dir.File("missing"), false},
      {dir.File("a"), "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameFolder(c.first, c.second), c.same) << c.first << " / " << c.second;
}

TEST(IdentifyRegularFile, OnlyARegularFileHasAnIdentityAndAChangeGivesAnother) {
  testing::TempDir dir;
  const std::string file = dir.File("book.cbz");
  testing::WriteBytes(file, "first");
  const std::optional<FileIdentity> before = IdentifyRegularFile(file);
  // Ends the test on an empty optional, which *before below must not dereference.
  ASSERT_TRUE(before.has_value());
  FileIdentity examined;
  ASSERT_TRUE(IdentifyFile(file, examined));
  EXPECT_EQ(*before, examined);
  EXPECT_EQ(before->size, 5);

  // 13 bytes replace 5, so the sizes differ even if both writes share a timestamp.
  testing::WriteBytes(file, "written again");
  const std::optional<FileIdentity> after = IdentifyRegularFile(file);
  ASSERT_TRUE(after.has_value());
  EXPECT_FALSE(*after == *before);

  EXPECT_FALSE(IdentifyRegularFile(dir.path()).has_value());
  EXPECT_FALSE(IdentifyRegularFile(dir.File("missing")).has_value());
  EXPECT_FALSE(IdentifyRegularFile("").has_value());
}

}  // namespace
}  // namespace folivant::platform
