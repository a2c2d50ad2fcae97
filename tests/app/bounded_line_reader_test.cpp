// The bounded line reader: its line rule, and that it hands out no more
// than its limits whatever the file holds.
#include "app/bounded_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

using Lines = std::vector<std::string>;

Lines LinesOf(std::string_view data, std::size_t max_lines = 100) {
  Lines lines;
  ForEachLineOf(data, max_lines, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

TEST(BoundedLineReaderTest, CrLfLoneLfAndLoneCrEachEndOneLine) {
  const struct {
    std::string data;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb\r\n\r\n", {"a", "b", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      // Mixed ends; LF CR is two line ends, CR CR LF too.
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\r\r", {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.data));
    EXPECT_EQ(LinesOf(c.data), c.lines);
  }
}

TEST(BoundedLineReaderTest, StopsAfterItsLineLimit) {
  EXPECT_EQ(LinesOf("a\nb\nc\nd\n", 2), (Lines{"a", "b"}));
  EXPECT_EQ(LinesOf("a\nb", 0), Lines{});
  // Millions of line ends cost no more than the lines handed out.
  const std::string many(8u << 20, '\r');
  EXPECT_EQ(LinesOf(many, 3), (Lines{"", "", ""}));
}

TEST(BoundedLineReaderTest, ReadsOnlyTheFileStart) {
  folivant::testing::TempDir dir;
  const auto read = [&](const std::string& bytes, LineLimits limits) {
    const std::string path = dir.File("member.txt");
    folivant::testing::WriteBytes(path, bytes);
    Lines lines;
    EXPECT_TRUE(ReadLinesBounded(path, limits, [&](std::string_view line) { lines.emplace_back(line); }));
    return lines;
  };
  // A file of exactly the byte limit is read whole; a longer one ends where
  // the limit falls, the cut line included.
  EXPECT_EQ(read("ab\r\ncd", {6, 10}), (Lines{"ab", "cd"}));
  EXPECT_EQ(read("ab\r\ncdef\r\ngh", {6, 10}), (Lines{"ab", "cd"}));
  // A cut inside a UTF-8 character drops the character's start, so the
  // text stays UTF-8 throughout; whole characters before it stay.
  EXPECT_EQ(read("x\xC3\xA9\xE2\x82\xAC", {5, 10}), Lines{"x\xC3\xA9"});
  EXPECT_EQ(read("x\xC3\xA9\xE2\x82\xAC", {3, 10}), Lines{"x\xC3\xA9"});
  EXPECT_EQ(read("x\xC3\xA9\xE2\x82\xAC", {2, 10}), Lines{"x"});
  // Windows-1252 text keeps its bytes; only its last ones can look like an
  // unfinished character.
  EXPECT_EQ(read("Jos\xE9 and more", {6, 10}), Lines{"Jos\xE9 a"});
  // An empty file is one empty line, as the line file reads it.
  EXPECT_EQ(read("", {100, 10}), Lines{""});
  // Many megabytes of line ends: no more lines than asked for.
  EXPECT_EQ(read(std::string(4u << 20, '\r'), {1u << 20, 5}).size(), 5u);
}

TEST(BoundedLineReaderTest, AMissingFileOrAFolderCannotBeRead) {
  folivant::testing::TempDir dir;
  int visits = 0;
  const auto visit = [&](std::string_view) { ++visits; };
  EXPECT_FALSE(ReadLinesBounded(dir.File("missing.txt"), {100, 10}, visit));
  EXPECT_FALSE(ReadLinesBounded(dir.path(), {100, 10}, visit));
  EXPECT_FALSE(ReadLinesBounded("", {100, 10}, visit));
  EXPECT_EQ(visits, 0);
}

}  // namespace
}  // namespace folivant
