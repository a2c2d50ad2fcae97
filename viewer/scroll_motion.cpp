#include "viewer/scroll_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/rounding.h"

namespace folivant {

double SmoothScrollBaseSpeed(int bar_max, double unit) {
  double base = bar_max * unit / 200.0;
  if (2 * base < unit) base = unit / 2;
  return std::max(base, 25.0);
}

ScrollMotion::ScrollMotion(double from, double to, double speed, std::int64_t start_ms)
    : from_(from), to_(to), speed_(speed > 0 ? speed : 1), start_ms_(start_ms) {}

std::int64_t ScrollMotion::DurationMs() const {
  return static_cast<std::int64_t>(std::ceil(std::abs(to_ - from_) / speed_));
}

double ScrollMotion::PositionAt(std::int64_t now_ms) const {
  if (DoneAt(now_ms)) return to_;
  const double travelled = speed_ * static_cast<double>(std::max<std::int64_t>(0, now_ms - start_ms_));
  return to_ > from_ ? std::min(to_, from_ + travelled) : std::max(to_, from_ - travelled);
}

SmoothScrollPlan PlanSmoothScroll(double from, double to, double base_speed, double divisor,
                                  std::int32_t refresh_period_ms, std::int64_t now_ms) {
  SmoothScrollPlan plan;
  if (!(divisor > 0) || !(base_speed > 0)) return plan;
  const double speed = base_speed / divisor;
  // The first step covers one period of the clock; a shorter way is jumped.
  const double first_step = std::max<std::int32_t>(1, refresh_period_ms) * speed;
  if (!(std::abs(to - from) > first_step)) return plan;
  plan.animate = true;
  plan.motion = ScrollMotion(from, to, speed, now_ms);
  return plan;
}

int StepBarValue(int value, int min, int max, int units, bool towards_max) {
  if (towards_max) return value < max - units ? value + units : max;
  return value > min + units ? value - units : min;
}

bool ScrollEndPresses::PressAtEnd(bool page_scrolls, int attempts) {
  if (page_scrolls && presses_ < attempts) {
    ++presses_;
    return false;
  }
  return true;
}

int LineJumpStepUnits(int level, bool page_basis, double page_height, double window_height, double unit,
                      bool full_screen) {
  double step;
  if (page_basis) {
    step = level * page_height / (unit * 20);
  } else {
    step = level * window_height / (unit * (full_screen ? 1.01 : 1.09) * 20);
  }
  const double rounded = platform::RoundHalfEven(step);
  if (!(rounded > -2e9 && rounded < 2e9)) return 0;
  return static_cast<int>(rounded);
}

}  // namespace folivant
