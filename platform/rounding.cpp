/*
 * Rounds by comparing the distance to the floor with one half; the integer conversions check that
 * result's range before they cast it.
 */
#include "platform/rounding.h"

#include <cmath>

namespace folivant::platform {

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double lower = std::floor(value);
  const double diff = value - lower;  // exact for doubles in [0, 1)
  if (diff < 0.5) return lower;
  if (diff > 0.5) return lower + 1.0;
  // A tie: 2.5 has the even floor 2 and keeps it, while -2.5 has the odd floor -3 and goes up to
  // -2.
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::optional<std::int64_t> RoundHalfEvenToInt64(double value) {
  const double r = RoundHalfEven(value);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(r);
}

int RoundHalfEvenToInt(double value) {
  const double r = RoundHalfEven(value);
  if (std::isnan(r)) return 0;
  // Infinities are caught by these two comparisons as well, so the cast sees only values an int
  // can hold.
  if (r < -2147483648.0) return -2147483647 - 1;
  if (r > 2147483647.0) return 2147483647;
  return static_cast<int>(r);
}

}  // namespace folivant::platform
