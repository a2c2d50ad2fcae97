#include "library/result_list_order.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ratings_store.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

LibraryResult Result(const std::string& path, std::int16_t rating = 0) {
  LibraryState state;
  state.AppendResult(path, 1, rating);
  return state.LibraryResults[0];
}

TEST(ResultListOrderTest, StoredSortOrderLine) {
  EXPECT_EQ(SortOrderFromLine("0"), 0);
  EXPECT_EQ(SortOrderFromLine("4"), 4);
  for (const char* bad : {"", "9", "5", "-1", "01", "x"}) EXPECT_EQ(SortOrderFromLine(bad), kSortStartedFirst) << bad;
}

TEST(ResultListOrderTest, RatingAndStatusOrders) {
  // By rating: Excellent first ... Not seen last; started-first: Started,
  // Not seen, Finished, Excellent ... Bad.
  const std::vector<int> by_rating = {7, 6, 5, 4, 3, 2, 1, 0};
  const std::vector<int> by_status = {1, 0, 2, 7, 6, 5, 4, 3};
  for (int order : {kSortByRating, kSortStartedFirst}) {
    SortedResultList list;
    for (int r = 0; r <= 7; ++r) list.Insert(SortText(order, Result("/c/n.cbz", static_cast<std::int16_t>(r)), false), r);
    std::vector<int> got;
    for (std::size_t i = 0; i < list.size(); ++i) got.push_back(static_cast<int>(list[i].index));
    EXPECT_EQ(got, order == kSortByRating ? by_rating : by_status);
  }
  EXPECT_EQ(SortText(kSortByRating, Result("/c/B.cbz", 7), false), "0 B.cbz");
  EXPECT_EQ(SortText(kSortStartedFirst, Result("/c/B.cbz", 3), true), "7 /c/B.cbz");
  // Codes outside 0-7 sort as Not seen and never index past the tables.
  for (std::int16_t odd : {std::int16_t{-1}, std::int16_t{8}, std::int16_t{32767}, std::int16_t{-32768}}) {
    EXPECT_EQ(RatingSortPrefix(odd), "7");
    EXPECT_EQ(StatusSortPrefix(odd), "1 ");
  }
}

TEST(ResultListOrderTest, SizeAndDateKeys) {
  EXPECT_EQ(SizeSortKey(1000), "8999999999000");
  EXPECT_LT(SizeSortKey(123456789), SizeSortKey(1000));
  // 1 May 2014 18:00 is 67,814.25 days before 2200: serial 67814.25 is
  // 30 August 2085, 06:00.
  EXPECT_EQ(DateSortKey({2014, 5, 1, 18, 0, 0}), "20850830060000");
  EXPECT_GT(DateSortKey({2014, 5, 1, 18, 0, 0}), DateSortKey({2014, 5, 2, 0, 0, 0}));

  testing::TempDir dir;
  testing::WriteBytes(dir.File("big.cbz"), std::string(5000, 'x'));
  testing::WriteBytes(dir.File("small.cbz"), std::string(10, 'x'));
  LibraryState state;
  state.AppendResult(dir.File("small.cbz"), 1, 0);
  state.AppendResult(dir.File("big.cbz"), 2, 0);
  state.AppendResult(dir.File("gone.cbz"), 3, 0);
  // The sort reads what a look at each file gave, never the file itself.
  for (LibraryResult& r : state.LibraryResults) r.Facts = ExamineFile(r.Path);
  EXPECT_TRUE(state.LibraryResults[2].Facts.examined);
  EXPECT_FALSE(state.LibraryResults[2].Facts.length);
  SortedResultList list;
  for (std::size_t i = 0; i < 3; ++i) list.Insert(SortText(kSortBySize, state.LibraryResults[i], false), i);
  EXPECT_EQ(list[0].text, "8999999995000big.cbz");
  EXPECT_EQ(list[1].text, "8999999999990small.cbz");
  EXPECT_EQ(list[2].text, "gone.cbz") << "an unmeasured file sorts by its bare name";
  EXPECT_EQ(SortText(kSortByDate, state.LibraryResults[2], false), "gone.cbz");
  EXPECT_EQ(SortText(kSortByDate, state.LibraryResults[0], false).size(), 14 + 9u);
  EXPECT_EQ(SortText(kSortBySize, Result("/c/not examined.cbz", 0), false), "not examined.cbz");
}

TEST(ResultListOrderTest, SortedListIgnoresCaseAndKeepsArrivalForEqualTexts) {
  SortedResultList list;
  EXPECT_EQ(list.Insert("b.cbz", 0), 0u);
  EXPECT_EQ(list.Insert("A.cbz", 1), 0u);
  EXPECT_EQ(list.Insert("a.cbz", 2), 1u);
  EXPECT_EQ(list.Insert("C.cbz", 3), 3u);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < list.size(); ++i) order.push_back(list[i].index);
  EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 0, 3}));
}

TEST(ResultListOrderTest, DisplayPathIsRelativeOnlyInsideTheSearchFolder) {
  LibraryState state;
  state.LibrarySearchMode = kSearchModeFolder;
  state.LibrarySearchFolder = "/a/Comics";
  struct Case {
    const char* path;
    const char* shown;
  };
  const Case cases[] = {
      {"/a/Comics/Marvel/x.cbz", "Marvel/x.cbz"},
      {"/a/ComicsX/y.cbz", "/a/ComicsX/y.cbz"},
      {"/b/z.cbz", "/b/z.cbz"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDisplayPath(Result(c.path), state), c.shown) << c.path;
  state.LibrarySearchFolder = "/a/Comics/";
  EXPECT_EQ(GetDisplayPath(Result("/a/Comics/x.cbz"), state), "x.cbz");
  state.LibrarySearchMode = kSearchModeLocalVolumes;
  EXPECT_EQ(GetDisplayPath(Result("/a/Comics/x.cbz"), state), "/a/Comics/x.cbz");
  state.LibrarySearchMode = kSearchModeFolder;
  state.LibrarySearchFolder = "";
  EXPECT_EQ(GetDisplayPath(Result("/a/Comics/x.cbz"), state), "/a/Comics/x.cbz");

  state.LibrarySearchFolder = "/a/Comics";
  EXPECT_EQ(RowText(Result("/a/Comics/M/x.cbz", 5), state, true), RatingGlyph(5, false) + "M/x.cbz");
  EXPECT_EQ(RowText(Result("/a/Comics/M/x.cbz", 5), state, false), RatingGlyph(5, false) + "x.cbz");
}

}  // namespace
}  // namespace folivant
