// The routines that keep the cache slots numbered like the page list when
// pages are removed, inserted or moved.
#include <gtest/gtest.h>

#include "imaging/page_viewer.h"
#include "tests/imaging/viewer_fakes.h"

namespace folivant {
namespace {

using namespace folivant::testing;

// Checks that cache slots, the page list and the current page numbers agree after pages move,
// arrive or leave. The move and insert tests write page numbers straight into the slots, call one
// routine and read the slots back in place, so no picture is loaded. The removal tests first go to
// a page to fill the cache, because they also compare the page list, the window's side list and
// the slots' pictures.
class PageRenumberingTest : public ::testing::Test, public ViewerSetup {
 protected:
  // Slots given page numbers directly (-1 empty).
  void Number(const std::array<int, kPageCacheSlots>& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) cache[i].mPagNumber = static_cast<std::int16_t>(numbers[i]);
  }
  std::array<int, kPageCacheSlots> Numbers() const {
    std::array<int, kPageCacheSlots> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = cache[i].mPagNumber;
    return numbers;
  }
};

TEST_F(PageRenumberingTest, Moves) {
  using Slots = std::array<int, kPageCacheSlots>;
  // Slots keep their position and only their numbers change. In "pair 5 to 2", pages 5 and 6
  // become 2 and 3, pages 2 to 4 rise by two, and 7 stays.
  struct Case {
    const char* name;
    bool pair;
    int from, to;
    Slots before, after;
    int current, second;
  } cases[] = {
      {"page 5 to 2", false, 5, 2, {2, 3, 4, 5, 6, -1}, {3, 4, 5, 2, 6, -1}, 2, -1},
      {"page 2 to 5", false, 2, 5, {1, 2, 3, 4, 5, 6}, {1, 5, 2, 3, 4, 6}, 5, -1},
      {"page onto itself", false, 4, 4, {3, 4, 5, -1, -1, -1}, {3, 4, 5, -1, -1, -1}, 4, -1},
      {"pair 5 to 2", true, 5, 2, {2, 3, 4, 5, 6, 7}, {4, 5, 6, 2, 3, 7}, 2, 3},
      {"pair 2 to 5", true, 2, 5, {1, 2, 3, 4, 5, 6}, {1, 5, 6, 2, 3, 4}, 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Number(c.before);
    // No case expects 9 or 10, so a call that leaves either number unset fails.
    current_page = 9;
    second_page = 10;
    if (c.pair) {
      Viewer().RenumberCacheOnPairMove(c.from, c.to);
    } else {
      Viewer().RenumberCacheOnMove(c.from, c.to);
    }
    EXPECT_EQ(Numbers(), c.after);
    EXPECT_EQ(std::make_pair(current_page, second_page), std::make_pair(c.current, c.second));
  }
}

TEST_F(PageRenumberingTest, InsertRaisesThatPageAndLaterOnes) {
  // Numbers are out of order and include empty slots: -1 must stay -1, and no slot is left holding
  // 3.
  Number({-1, 2, 3, 4, 1, -1});
  current_page = 3;
  Viewer().RenumberCacheOnInsert(3);
  EXPECT_EQ(Numbers(), (std::array<int, kPageCacheSlots>{-1, 2, 4, 5, 1, -1}));
  EXPECT_EQ(current_page, 3) << "the caller shows what it inserted";
}

TEST_F(PageRenumberingTest, RemoveEmptiesThePageAndLowersLaterOnes) {
  ASSERT_TRUE(Viewer().GoToPage(4));
  ASSERT_EQ(Held(), (std::vector<int>{3, 4, 5}));
  Viewer().RemovePageFromList(4);
  EXPECT_EQ(Held(), (std::vector<int>{3, 4}));
  EXPECT_EQ(pages.items.size(), 9u);
  // List counts from zero, so index 3 is the new page 4.
  EXPECT_EQ(pages.List(3), "page5.png");
  EXPECT_EQ(window.side_list, pages.items);
  for (const PictureCache& slot : cache) {
    if (slot.mPagNumber == -1) {
      EXPECT_TRUE(slot.mPictureData.isNull());
    }
  }
}

TEST_F(PageRenumberingTest, RemovingTwoEmptiesBothAndLowersLaterOnesByTwo) {
  ASSERT_TRUE(Viewer().GoToPage(4));
  ASSERT_EQ(Held(), (std::vector<int>{3, 4, 5}));
  // Removes pages 2 and 3; only 3 was held, so one slot empties.
  Viewer().RemovePageFromList(2, 2);
  EXPECT_EQ(Held(), (std::vector<int>{2, 3})) << "pages 4 and 5 are pages 2 and 3 now";
  EXPECT_EQ(pages.items.size(), 8u);
  EXPECT_EQ(pages.List(1), "page4.png");
  EXPECT_EQ(window.side_list, pages.items);
}

}  // namespace
}  // namespace folivant
