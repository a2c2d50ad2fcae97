/*
 * Checks how a typed list such as "5,1-2,5" becomes page numbers and then page names. Parts keep
 * their typed order and repeats, a part naming no page is dropped without spoiling the others, and
 * ranges are cut at the last page. Tests that depend on how fractions are read set the decimal
 * separator first.
 */
#include "app/page_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/value_helpers.h"

namespace folivant {
namespace {

// Names count from 1 while the vector counts from 0, so an index off by one shows up as a wrong
// name.
std::vector<std::string> Pages(int count) {
  std::vector<std::string> pages;
  for (int i = 1; i <= count; ++i) pages.push_back("page" + std::to_string(i) + ".jpg");
  return pages;
}

TEST(PageRange, ChosenPagesOnTenPages) {
  // Fractions need the point here: "1.4-2.6" rounds to 1-3, and "2.5" to 2.
  ScopedDecimalSeparator locale(".");
  const struct {
    std::string text;
    std::vector<int> pages;
  } cases[] = {
      {"1,3,5-7", {1, 3, 5, 6, 7}},
      {"8-12", {8, 9, 10}},
      {"11", {}},
      {"7-5", {}},
      {"0-3", {}},
      {"a,2", {2}},
      {" 2 - 4 ", {2, 3, 4}},
      {"\t2\t-\t4\t", {2, 3, 4}},
      {"", {}},
      {"3,3", {3, 3}},
      {"1-3,2", {1, 2, 3, 2}},
      {"2-3-5", {2, 3, 4, 5}},
      {"2-x-5", {2, 3, 4, 5}},   // middle pieces play no part
      {"5-5", {5}},
      {"10-10", {10}},
      {"10-11", {10}},
      {"11-20", {}},
      {",,1,,", {1}},            // empty parts name no page
      {",", {}},
      {"-", {}},
      {"-3", {}},                // empty first piece
      {"3-", {}},                // empty last piece
      {"--", {}},
      {"2--4", {2, 3, 4}},
      {"+2-+3", {2, 3}},
      {"1.4-2.6", {1, 2, 3}},    // fractions round halves to even
      {"2.5", {2}},
      {"0.5-1", {}},             // rounds to 0: not positive
      {"3000000000", {}},        // outside 32 bits
      {"1-3000000000", {}},
      {"2147483647", {}},
      {"10-2147483647", {10}},
      {"1 0", {}},
      {"0x2", {}},
      {"1e1", {}},
      {std::string("1\0" "2", 3), {}},
      {"\xFF,4", {4}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePageRange(c.text, 10), c.pages) << "'" << c.text << "'";
}

TEST(PageRange, FillPageRangeListReturnsTheEntriesInOrder) {
  const std::vector<std::string> pages = Pages(10);
  const std::vector<std::string> expected = {"page5.jpg", "page1.jpg", "page2.jpg", "page5.jpg"};
  EXPECT_EQ(FillPageRangeList("5,1-2,5", pages), expected);
  EXPECT_TRUE(FillPageRangeList("1-5", {}).empty());
  EXPECT_TRUE(FillPageRangeList("nothing valid", pages).empty());
}

TEST(PageRange, HugeRangesStopAtTheLastPage) {
  const std::vector<std::string> pages = Pages(10);
  EXPECT_EQ(FillPageRangeList("1-999999999", pages), pages);
  // The bound is the largest 32-bit signed value; a counter running up to and including it would
  // overflow.
  EXPECT_EQ(FillPageRangeList("1-2147483647", pages), pages);
  EXPECT_TRUE(FillPageRangeList("999999999-2147483647", pages).empty());
  EXPECT_TRUE(ParsePageRange("1-999999999", 0).empty());

  // Many huge parts: the work follows the text and the pages, never the
  // bounds typed (this would loop for hours otherwise).
  std::string text;
  // Each part starts far beyond page 3 and adds nothing, so the result comes from the last part
  // alone.
  for (int i = 0; i < 2000; ++i) text += "2000000000-2147483647,";
  text += "1-2147483647";
  EXPECT_EQ(ParsePageRange(text, 3), (std::vector<int>{1, 2, 3}));
}

TEST(PageRange, CommaAsDecimalSeparatorStillSplitsParts) {
  ScopedDecimalSeparator locale(",");
  // The comma splits before numbers are read, giving 2 and 5 instead of 2.5 rounded to 2.
  EXPECT_EQ(ParsePageRange("2,5", 10), (std::vector<int>{2, 5}));
  EXPECT_EQ(ParsePageRange("2.5", 10), std::vector<int>{});
}

}  // namespace
}  // namespace folivant
