/*
 * Turns the result list into chart bars in two steps: the ratings are counted, then the counters
 * become percentages, heights and tops, with no state kept between calls.
 */
#include "library/rating_chart.h"

#include <algorithm>

#include "app/ratings_store.h"
#include "platform/rounding.h"

namespace folivant {

std::array<std::int32_t, kChartBars> CountRatingStatistics(const std::vector<LibraryResult>& results) {
  std::array<std::int32_t, kChartBars> counts{};
  for (const LibraryResult& r : results) {
    // This test also guards the array index, since a rating outside the range would land outside
    // the counters.
    if (r.Rating >= kRatingFinished && r.Rating <= kHighestRating) ++counts[static_cast<std::size_t>(r.Rating - 2)];
  }
  return counts;
}

std::array<RatingChartBar, kChartBars> RatingChartBars(const std::array<std::int32_t, kChartBars>& counts,
                                                       int full_height, int design_top) {
  // Totals in 64 bits: no count of a list can overflow them.
  std::int64_t sum = 0;
  std::int64_t max = 0;
  for (const std::int32_t c : counts) {
    sum += c;
    max = std::max<std::int64_t>(max, c);
  }
  // Counters 3, 1, 0, 0, 0, 0 give 0.8 x 3 + 0.2 x 4 = 3.2; the first bar then has 75 % and the
  // value 300 / 3.2 = 93.75, rounded to 94, so 940 of a full height of 1000.
  const double weight = 0.8 * static_cast<double>(max) + 0.2 * static_cast<double>(sum);
  std::array<RatingChartBar, kChartBars> bars{};
  for (int k = 0; k < kChartBars; ++k) {
    RatingChartBar& bar = bars[static_cast<std::size_t>(k)];
    bar.count = counts[static_cast<std::size_t>(k)];
    int value = 0;
    // Both divisors are zero for an empty list.
    if (weight != 0 && sum != 0) {
      const double hundredfold = static_cast<double>(bar.count) * 100.0;
      bar.percent = platform::RoundHalfEvenToInt(hundredfold / static_cast<double>(sum));
      value = platform::RoundHalfEvenToInt(hundredfold / weight);
    }
    bar.height = platform::RoundHalfEvenToInt(static_cast<double>(value) * full_height / 100.0);
    bar.top = design_top + full_height - bar.height;
  }
  return bars;
}

}  // namespace folivant
