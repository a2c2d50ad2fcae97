#include "app/remembered_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::Exists;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

LineArray Lines(std::vector<std::string> lines) { return LineArray(std::move(lines)); }

TEST(RememberedLists, PositionLines) {
  struct Case {
    std::string line;
    std::string key;
    std::int32_t page;
  };
  const std::vector<Case> cases = {
      {"10004659 5", "10004659", 5},
      {"10004659 abc", "10004659", 1},          // not a number
      {"10004659 0", "10004659", 1},            // not above 0
      {"10004659 -3", "10004659", 1},
      {"10004659 0.4", "10004659", 1},          // rounds to 0
      {"10004659 2.5", "10004659", 2},          // halves to even
      {"10004659 3.5", "10004659", 4},
      {"10004659 2147483647", "10004659", 2147483647},
      {"10004659 2147483648", "10004659", 1},   // beyond 32 bits
      {"10004659  7 ", "10004659", 7},          // blanks around the number
      {"10004659 7 8", "10004659", 1},          // only the first blank splits
      {"10004659", "", 0},                      // no blank: no key, page 0
      {"", "", 0},
      {" 9", "", 9},                            // blank first: empty key
  };
  LineArray lines;
  for (const Case& c : cases) lines.items.push_back(c.line);
  RememberedLists lists;
  ParsePositionLines(lines, lists);
  ASSERT_EQ(lists.PositionKeys.size(), cases.size());
  ASSERT_EQ(lists.PositionPages.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(lists.PositionKeys[static_cast<std::int64_t>(i)], cases[i].key);
    EXPECT_EQ(lists.PositionPages[static_cast<std::int64_t>(i)], cases[i].page);
  }
}

TEST(RememberedLists, PasswordLinesKeepTheScrambledTextWhole) {
  RememberedLists lists;
  ParsePasswordLines(Lines({"10004659 0827364512 9", "nokey", " 55", "12 "}), lists);
  ASSERT_EQ(lists.PasswordKeys.size(), 4u);
  EXPECT_EQ(lists.PasswordKeys[0], "10004659");
  EXPECT_EQ(lists.PasswordValues[0], "0827364512 9");
  EXPECT_EQ(lists.PasswordKeys[1], "");
  EXPECT_EQ(lists.PasswordValues[1], "");
  EXPECT_EQ(lists.PasswordKeys[2], "");
  EXPECT_EQ(lists.PasswordValues[2], "55");
  EXPECT_EQ(lists.PasswordKeys[3], "12");
  EXPECT_EQ(lists.PasswordValues[3], "");
}

TEST(RememberedLists, LoadsBothFilesFromTheDataFolder) {
  TempDir dir;
  WriteBytes(dir.File("cbps.flp"), "111 9988\r\n\r\n222 7766\r\n");
  // A line feed alone ends a line as CR LF does; empty lines after the
  // first are skipped.
  WriteBytes(dir.File("cbpos.flp"), "\r\n333 4\r\n\r\n444 x\n555 6\r\n");
  RememberedLists lists;
  LoadRememberedLists(dir.path() + "/", lists);
  EXPECT_EQ(lists.PasswordKeys.items, (std::vector<std::string>{"111", "222"}));
  EXPECT_EQ(lists.PasswordValues.items, (std::vector<std::string>{"9988", "7766"}));
  EXPECT_EQ(lists.PositionKeys.items, (std::vector<std::string>{"", "333", "444", "555"}));
  EXPECT_EQ(lists.PositionPages.items, (std::vector<std::int32_t>{0, 4, 1, 6}));
}

TEST(RememberedLists, MissingFilesLeaveEmptyListsAndCreateNothing) {
  TempDir dir;
  RememberedLists lists;
  ParsePositionLines(Lines({"1 2"}), lists);  // stale content from before
  LoadRememberedLists(dir.path(), lists);
  EXPECT_TRUE(lists.PasswordKeys.empty());
  EXPECT_TRUE(lists.PasswordValues.empty());
  EXPECT_TRUE(lists.PositionKeys.empty());
  EXPECT_TRUE(lists.PositionPages.empty());
  EXPECT_FALSE(Exists(dir.File("cbps.flp")));
  EXPECT_FALSE(Exists(dir.File("cbpos.flp")));

  // A folder where a list file should be reads as no list.
  std::filesystem::create_directory(dir.File("cbpos.flp"));
  LoadRememberedLists(dir.path(), lists);
  EXPECT_TRUE(lists.PositionKeys.empty());
}

TEST(RememberedLists, WithoutADataFolderNothingIsReadFromTheCurrentDirectory) {
  TempDir dir;
  WriteBytes(dir.File("cbpos.flp"), "333 4\r\n");
  WriteBytes(dir.File("cbps.flp"), "333 4\r\n");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  RememberedLists lists;
  LoadRememberedLists("", lists);
  std::filesystem::current_path(previous);
  EXPECT_TRUE(lists.PositionKeys.empty());
  EXPECT_TRUE(lists.PasswordKeys.empty());
}

TEST(RememberedLists, RememberedPage) {
  TempDir dir;
  const std::string book = dir.File("Book.CBZ");
  const std::string zip = dir.File("book.zip");
  const std::string other = dir.File("other.cbr");
  const std::string big = dir.File("big.cb7");
  for (const std::string& path : {book, zip, other, big}) WriteBytes(path, "PK");
  const std::map<std::string, std::string> keys = {
      {book, "100"}, {zip, "100"}, {other, "300"}, {big, "400"}};
  int fingerprints = 0;
  const FingerprintFunction fingerprint = [&](const std::string& path) -> std::optional<std::string> {
    ++fingerprints;
    const auto it = keys.find(path);
    if (it == keys.end()) return std::nullopt;
    return it->second;
  };

  RememberedLists lists;
  ParsePositionLines(Lines({"nokey", "100 8", "100 9", "400 40000"}), lists);
  ConfigLineArray lines;
  lines[CfgRememberReadingPosition] = "1";

  EXPECT_EQ(RememberedPage(book, lines, lists, fingerprint), 8) << "first equal key, any letter case";
  EXPECT_EQ(RememberedPage(zip, lines, lists, fingerprint), 1) << "plain archive names are not remembered";
  EXPECT_EQ(RememberedPage(other, lines, lists, fingerprint), 1) << "no equal key";
  EXPECT_EQ(RememberedPage(big, lines, lists, fingerprint), 1) << "not a 16-bit page";
  EXPECT_EQ(RememberedPage(dir.File("gone.cbz"), lines, lists, fingerprint), 1);
  EXPECT_EQ(RememberedPage(dir.File("unread.cbz"), lines, lists, fingerprint), 1);

  lines[CfgRememberReadingPosition] = "0";
  fingerprints = 0;
  EXPECT_EQ(RememberedPage(book, lines, lists, fingerprint), 1);
  EXPECT_EQ(fingerprints, 0) << "switched off: the file is not read";

  lines[CfgRememberReadingPosition] = "1";
  EXPECT_EQ(RememberedPage(book, lines, RememberedLists{}, fingerprint), 1);

  // An empty fingerprint never matches the empty key of a damaged line.
  const FingerprintFunction empty = [](const std::string&) { return std::optional<std::string>(""); };
  EXPECT_EQ(RememberedPage(book, lines, lists, empty), 1);
}

}  // namespace
}  // namespace folivant
