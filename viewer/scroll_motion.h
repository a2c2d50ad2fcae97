#pragma once
// The arithmetic of scrolling the page picture, without a window: the timed
// move of a smooth scroll, the bar steps of the arrow keys, the count of
// presses spent at an end of the range before the page turns, and the step
// of the line jump (reading by screenfuls).
//
// A move is a function of the monotonic clock, not of the number of frames:
// however slow the repaints, the page arrives when its time is up.
#include <cstdint>

namespace folivant {

// The speed of a smooth scroll before its divisor, in twips per
// millisecond: one two-hundredth of the scrollable overhang (bar maximum x
// unit), at least half a unit and at least 25.
double SmoothScrollBaseSpeed(int bar_max, double unit);

// One move from `from` to `to` at a constant speed, started at `start_ms` on
// the monotonic clock. Positions are in any length (twips, bar units).
class ScrollMotion {
 public:
  ScrollMotion() = default;
  // `speed` is in lengths per millisecond and must be above 0.
  ScrollMotion(double from, double to, double speed, std::int64_t start_ms);

  // Where the move is at `now_ms`: `from` before the start, `to` once the
  // time is up, in between on a straight line.
  double PositionAt(std::int64_t now_ms) const;
  bool DoneAt(std::int64_t now_ms) const { return now_ms - start_ms_ >= DurationMs(); }
  // The whole move's time, rounded up to the millisecond.
  std::int64_t DurationMs() const;
  double Target() const { return to_; }

 private:
  double from_ = 0, to_ = 0, speed_ = 1;
  std::int64_t start_ms_ = 0;
};

// A smooth scroll of the page picture's edge from `from` to `to` (twips):
// the speed is `base_speed` / `divisor`, and a distance no longer than the
// first step (one clock period at that speed) is not animated at all.
// Empty when the page should simply be put at `to`.
struct SmoothScrollPlan {
  bool animate = false;
  ScrollMotion motion;
};
SmoothScrollPlan PlanSmoothScroll(double from, double to, double base_speed, double divisor,
                                  std::int32_t refresh_period_ms, std::int64_t now_ms);

// A bar's value after a step of `units` towards its minimum or maximum,
// held at that end when the step would reach or pass it.
int StepBarValue(int value, int min, int max, int units, bool towards_max);

// Presses of Up or Down made at an end of the vertical range: with N the
// configured attempts, a page that scrolls turns on the (N + 1)-th press at
// its end and one that does not scroll on the first; any scroll of either
// bar starts the count again.
class ScrollEndPresses {
 public:
  // Counts a press at the end; true when this press turns the page.
  bool PressAtEnd(bool page_scrolls, int attempts);
  void Reset() { presses_ = 0; }
  int Presses() const { return presses_; }

 private:
  std::int16_t presses_ = 0;
};

// The line jump's vertical step in bar units, to the nearest whole unit
// (halves to even). `level` is in twentieths of the basis: the page
// picture's height, or the main window's height over 1.01 in full screen
// and 1.09 otherwise. Heights in twips; `unit` above 0.
int LineJumpStepUnits(int level, bool page_basis, double page_height, double window_height, double unit,
                      bool full_screen);

}  // namespace folivant
