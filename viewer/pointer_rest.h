#pragma once
// The pointer over the page hides when it rests: a move counts only when
// it goes more than 350 twips from the last counted position across or
// down, so jitter of a hidden pointer keeps it hidden.
#include <cmath>
#include <cstdint>

#include "platform/rounding.h"

namespace folivant {

inline constexpr double kPointerMoveFilterTwips = 350;

class PointerMoveFilter {
 public:
  // True for a move that counts (x, y in twips of the viewport); it becomes
  // the new reference.
  bool Counts(double x, double y) {
    if (std::abs(x - last_x_) <= kPointerMoveFilterTwips && std::abs(y - last_y_) <= kPointerMoveFilterTwips) {
      return false;
    }
    last_x_ = static_cast<std::int32_t>(platform::RoundHalfEven(x));
    last_y_ = static_cast<std::int32_t>(platform::RoundHalfEven(y));
    return true;
  }

 private:
  std::int32_t last_x_ = 0, last_y_ = 0;
};

}  // namespace folivant
