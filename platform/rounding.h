#pragma once
// Rounding of decimal values to whole numbers, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Stored files and layouts depend on it, so
// every conversion goes through here rather than std::round, which rounds
// halves away from zero.
#include <cstdint>
#include <optional>

namespace folivant::platform {

// Nearest whole value, halves to even. NaN and infinities come back unchanged.
double RoundHalfEven(double value);

// The rounded value as a 64-bit integer, or nullopt when it is not finite or
// does not fit.
std::optional<std::int64_t> RoundHalfEvenToInt64(double value);

// The rounded value as an int, held within the int range (0 for NaN).
int RoundHalfEvenToInt(double value);

}  // namespace folivant::platform
