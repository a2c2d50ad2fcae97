// The rows of the side page list.
#include "mainwindow/side_page_list_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folivant {
namespace {

TEST(SidePageRows, TheNumberWidthFollowsThePageCount) {
  const std::pair<int, int> cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {999, 3}, {1000, 4}, {25000, 4}};
  for (const auto& [count, width] : cases) EXPECT_EQ(SidePageNumberWidth(count), width) << count;
}

TEST(SidePageRows, ARowIsThePaddedNumberAndTheNameWithoutItsOwnNumberPrefix) {
  struct Case {
    std::string entry;
    int page, width;
    bool folder;
    std::string text;
  };
  const Case cases[] = {
      {"/c/007_cover.jpg", 7, 3, false, "007: cover"},
      {"/c/007_cover.jpg", 8, 3, false, "008: 007_cover"},
      {"007_.jpg", 7, 3, false, "007: 007_"},  // nothing would be left: kept
      {"07_cover.jpg", 7, 3, false, "007: 07_cover"},
      {"Saga\\12_x.png", 12, 2, false, "12: x"},
      {"page.one.png", 1, 1, false, "1: page.one"},
      {"/books/Saga 1/p01.jpg", 3, 2, true, "03: Saga 1/p01"},
      {"/c/120_end.jpg", 120, 3, true, "120: c/end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SidePageRowText(c.entry, c.page, c.width, c.folder), c.text) << c.entry << " @" << c.page;
  }
}

TEST(SidePageRows, FoldersAreShownOnlyWhenThePagesSpanMoreThanOne) {
  const std::vector<std::string> one = {"/a/x/1.jpg", "/a/x/2.jpg"};
  EXPECT_EQ(SidePageRowTexts(one), (std::vector<std::string>{"1: 1", "2: 2"}));
  const std::vector<std::string> two = {"/a/x/1.jpg", "/a/y/2.jpg"};
  EXPECT_EQ(SidePageRowTexts(two), (std::vector<std::string>{"1: x/1", "2: y/2"}));
  EXPECT_FALSE(EntriesSpanFolders({}));
}

TEST(SidePageRows, WithAHundredAndTwentyPagesTheRowsRunFrom001To120) {
  std::vector<std::string> entries;
  for (int i = 1; i <= 120; ++i) entries.push_back("/c/p" + std::to_string(i) + ".jpg");
  const std::vector<std::string> rows = SidePageRowTexts(entries);
  EXPECT_EQ(rows.front(), "001: p1");
  EXPECT_EQ(rows[6], "007: p7");
  EXPECT_EQ(rows.back(), "120: p120");
}

}  // namespace
}  // namespace folivant
