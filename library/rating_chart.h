#pragma once
// The numbers of the ratings chart: how many results of the list hold each
// of the ratings "Finished" to "Excellent", what share of them each is, and
// how tall each bar stands.
#include <array>
#include <cstdint>
#include <vector>

#include "library/library_results.h"

namespace folivant {

inline constexpr int kChartBars = 6;  // ratings 2 ("Finished") to 7 ("Excellent")

// Counter k counts the results rated k + 2; other ratings are not counted.
std::array<std::int32_t, kChartBars> CountRatingStatistics(const std::vector<LibraryResult>& results);

struct RatingChartBar {
  std::int32_t count = 0;
  int percent = 0;       // share of all counted results, rounded halves to even
  int height = 0;        // twips
  int top = 0;           // twips; every bar stands on the base line top + height
};

// The bars for the counters, with the bar design's full height and top (in
// twips). The bars are scaled by 0.8 x the largest count + 0.2 x the total,
// so the tallest reaches the full height only when one rating holds every
// counted result. With nothing counted every bar is empty at 0 %.
std::array<RatingChartBar, kChartBars> RatingChartBars(const std::array<std::int32_t, kChartBars>& counts,
                                                       int full_height, int design_top);

}  // namespace folivant
