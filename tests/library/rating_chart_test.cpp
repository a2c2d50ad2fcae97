/*
 * Checks the pure arithmetic behind the rating chart: ratings are tallied into one count per bar,
 * and the counts become percents, heights and tops measured down from a given offset.
 */
#include "library/rating_chart.h"

#include <gtest/gtest.h>

namespace folivant {
namespace {

std::array<int, kChartBars> Heights(const std::array<RatingChartBar, kChartBars>& bars) {
  std::array<int, kChartBars> heights{};
  for (int k = 0; k < kChartBars; ++k) heights[k] = bars[k].height;
  return heights;
}

TEST(RatingChartTest, TheExampleCountsGiveTheirPercentsAndHeights) {
  const auto bars = RatingChartBars({10, 0, 2, 5, 3, 0}, 1935, 60);
  // The scale is 0.8 x 10 + 0.2 x 20 = 12, so 10 gives 83.33, rounded to 83 before scaling: 1935 x
  // 0.83 = 1606, where the unrounded value would give 1612.5.
  EXPECT_EQ(Heights(bars), (std::array<int, kChartBars>{1606, 0, 329, 813, 484, 0}));
  const std::array<int, kChartBars> percents = {50, 0, 10, 25, 15, 0};
  for (int k = 0; k < kChartBars; ++k) {
    EXPECT_EQ(bars[k].percent, percents[k]) << k;
    // Every bar stands on the common base line.
    EXPECT_EQ(bars[k].top + bars[k].height, 60 + 1935) << k;
  }
}

TEST(RatingChartTest, OnlyOneRatingFillsTheHeightAndEqualCountsHalfOfIt) {
  // 7 x 100 / (0.8 x 7 + 0.2 x 7) = 100, the full height.
  EXPECT_EQ(RatingChartBars({0, 0, 7, 0, 0, 0}, 1935, 60)[2].height, 1935);
  const auto equal = RatingChartBars({4, 4, 4, 4, 4, 4}, 1935, 60);
  // 4 x 100 / (0.8 x 4 + 0.2 x 24) = 50.
  for (const RatingChartBar& bar : equal) EXPECT_EQ(bar.height, 968);  // 967.5, halves to even
  for (const RatingChartBar& bar : equal) EXPECT_EQ(bar.percent, 17);  // 16.67
}

// With no counts both the total and the largest count are zero, so neither may be divided by.
TEST(RatingChartTest, NothingCountedGivesEmptyBarsAtZeroPercent) {
  for (const RatingChartBar& bar : RatingChartBars({0, 0, 0, 0, 0, 0}, 1935, 60)) {
    EXPECT_EQ(bar.count, 0);
    EXPECT_EQ(bar.percent, 0);
    EXPECT_EQ(bar.height, 0);
    EXPECT_EQ(bar.top, 60 + 1935);
  }
}

TEST(RatingChartTest, CountsOnlyTheRatingsFinishedToExcellent) {
  std::vector<LibraryResult> results;
  for (const std::int16_t rating : {0, 1, 2, 2, 5, 7, 8, -1, 3}) {
    LibraryResult r;
    r.Rating = rating;
    results.push_back(r);
  }
  // Bar k counts rating k + 2; 0, 1, 8 and -1 fall outside 2 to 7 and are skipped.
  EXPECT_EQ(CountRatingStatistics(results), (std::array<std::int32_t, kChartBars>{2, 1, 0, 1, 0, 1}));
}

}  // namespace
}  // namespace folivant
