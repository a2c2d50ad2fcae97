// The slide-show preview player's arithmetic: preload order, slot reuse,
// ticks and page times.
#include "printing/slideshow_player_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace folivant {
namespace {

TEST(SlideshowPlayerRulesTest, PreloadWrapsOnceAroundTheEnds) {
  EXPECT_EQ(PreloadPages(1, 25), (std::vector<int>{2, 25, 3, 24}));
  EXPECT_EQ(PreloadPages(25, 25), (std::vector<int>{1, 24, 2, 23}));
  EXPECT_EQ(PreloadPages(10, 40), (std::vector<int>{11, 9, 12, 8}));
  EXPECT_EQ(PreloadPages(1, 2), (std::vector<int>{2, 2, 1, 1}));
  // One page: the pages two away are still outside after their wrap.
  EXPECT_EQ(PreloadPages(1, 1), (std::vector<int>{1, 1}));
}

TEST(SlideshowPlayerRulesTest, TheSlotOfAPageOutsideTheWindowIsReused) {
  // Page 10 of 40 shown: its window is 8 to 12.
  const std::array<int, kPlayerSlots> around_ten = {10, 11, 9, 12, 8};
  EXPECT_EQ(ChooseSlot(around_ten, 10, 40), -1);
  // Page 11 shown: page 8 has left the window, page 13 takes its slot.
  EXPECT_EQ(ChooseSlot(around_ten, 11, 40), 4);
  EXPECT_EQ(ChooseSlot({3, 0, 5, 6, 7}, 5, 40), 1) << "a free slot";
  // The window wraps: around page 1 of 25, pages 24 and 25 are inside.
  EXPECT_FALSE(OutsideCacheWindow(25, 1, 25));
  EXPECT_FALSE(OutsideCacheWindow(24, 1, 25));
  EXPECT_TRUE(OutsideCacheWindow(23, 1, 25));
  EXPECT_FALSE(OutsideCacheWindow(1, 25, 25));
  EXPECT_TRUE(OutsideCacheWindow(4, 1, 25));
}

TEST(SlideshowPlayerRulesTest, ATimeIsUpStrictlyAfterIt) {
  struct Case {
    double seconds;
    int last_tick_kept;  // the page stays through this tick and turns on the next
  };
  for (const Case& c : {Case{2, 20}, Case{0.1, 1}, Case{999, 9990}, Case{2.25, 22}}) {
    EXPECT_FALSE(TimeIsUp(c.last_tick_kept, kPlayerTickMs, c.seconds)) << c.seconds;
    EXPECT_TRUE(TimeIsUp(c.last_tick_kept + 1, kPlayerTickMs, c.seconds)) << c.seconds;
  }
}

TEST(SlideshowPlayerRulesTest, TheTickCountStopsAtItsLargestValue) {
  EXPECT_EQ(NextTick(0), 1);
  // A count kept in 16 bits would have wrapped here, after under an hour.
  EXPECT_EQ(NextTick(32767), 32768);
  const std::int32_t top = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(NextTick(top), top);
  EXPECT_TRUE(TimeIsUp(top, kPlayerTickMs, 999));
}

TEST(SlideshowPlayerRulesTest, PagesPastTheTableTakeItsLastTime) {
  std::vector<double> times(10000, 1.0);
  times[9999] = 7.5;
  times[3] = 2;
  EXPECT_EQ(PlayerPageTime(times, 3), 2);
  EXPECT_EQ(PlayerPageTime(times, 9999), 7.5);
  EXPECT_EQ(PlayerPageTime(times, 12000), 7.5);
}

}  // namespace
}  // namespace folivant
