// The move filter that decides when a resting pointer shows again.
#include "viewer/pointer_rest.h"

#include <gtest/gtest.h>

namespace folivant {
namespace {

TEST(PointerMoveFilter, OnlyMovesBeyond350TwipsFromTheLastCountedOneCount) {
  PointerMoveFilter filter;
  struct Step {
    double x, y;
    bool counts;
  };
  const Step steps[] = {
      {350, 350, false},  // from the start at (0, 0): not beyond
      {351, 0, true},
      {600, 300, false},  // jitter around the new reference
      {10, -350, false},
      {351, 351, true},   // down by 351
      {1, 1, false},      // 350 back both ways
      {0.5, 351, true},   // 350.5 across
      {1, 351, false},    // jitter
  };
  for (const Step& s : steps) EXPECT_EQ(filter.Counts(s.x, s.y), s.counts) << s.x << "," << s.y;
}

}  // namespace
}  // namespace folivant
