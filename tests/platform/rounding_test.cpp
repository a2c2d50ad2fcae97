/*
 * Checks rounding to the nearest whole number with ties going to the even one, and how the integer
 * forms treat values they cannot hold.
 */
#include "platform/rounding.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace folivant::platform {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  // The large case is 2^52 - 0.5, in the last range where doubles still have halves; its tie goes
  // up to the even 2^52.
  const struct {
    double in, out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, -0.0}, {-1.5, -2}, {-2.5, -2},
               {2.4999999, 2}, {2.5000001, 3}, {-2.5000001, -3}, {7, 7}, {0, 0},
               {4503599627370495.5, 4503599627370496.0}, {1e300, 1e300}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(RoundHalfEven, NonFiniteAndOutOfRange) {
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
  EXPECT_EQ(RoundHalfEvenToInt64(std::nan("")), std::nullopt);
  EXPECT_EQ(RoundHalfEvenToInt64(std::numeric_limits<double>::infinity()), std::nullopt);
  EXPECT_EQ(RoundHalfEvenToInt64(9.3e18), std::nullopt);
  // -2^63 is exactly the smallest int64 and is accepted, while 9.3e18 lies above the largest,
  // about 9.22e18, and gives no value.
  EXPECT_EQ(RoundHalfEvenToInt64(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(RoundHalfEvenToInt64(2.5), 2);
  EXPECT_EQ(RoundHalfEvenToInt64(-3.5), -4);
}

TEST(RoundHalfEven, ToIntHoldsTheIntRange) {
  EXPECT_EQ(RoundHalfEvenToInt(2.5), 2);
  EXPECT_EQ(RoundHalfEvenToInt(-3.5), -4);
  // Unlike the int64 form, this one always returns a number here: NaN becomes 0 and values beyond
  // the range stop at its nearer end.
  EXPECT_EQ(RoundHalfEvenToInt(std::nan("")), 0);
  EXPECT_EQ(RoundHalfEvenToInt(3e9), std::numeric_limits<int>::max());
  EXPECT_EQ(RoundHalfEvenToInt(-3e9), std::numeric_limits<int>::min());
  EXPECT_EQ(RoundHalfEvenToInt(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace folivant::platform
