#include "viewer/page_drag.h"

#include "platform/rounding.h"

namespace folivant {
namespace {

using platform::RoundHalfEven;

// The turn a pull along `axis` asks for: pulled towards the start (down or
// right) at the start of the range goes back, pushed the other way at its
// end goes forward.
DragTurn TurnOf(const DragAxis& axis, bool back_enabled, bool forward_enabled) {
  const double threshold = DragTurnThreshold(axis.page_length, axis.screen_length);
  const bool fixed = axis.unit <= 0;
  if (axis.pointer - axis.grab > threshold && (axis.bar_value == axis.bar_min || fixed) && back_enabled) {
    return DragTurn::Back;
  }
  if (axis.grab - axis.pointer > threshold && (axis.bar_value == axis.bar_max || fixed) && forward_enabled) {
    return DragTurn::Forward;
  }
  return DragTurn::None;
}

// Scrolls along `axis`: the page edge that brings the grab point back under
// the pointer, held inside the range; the bar follows in whole units and
// the edge snaps to the bar's end position at an end.
bool Follow(const DragAxis& axis, int& value, double& edge) {
  value = axis.bar_value;
  edge = axis.picture_edge;
  if (axis.unit <= 0) return false;
  double e = RoundHalfEven(axis.pointer - axis.grab + axis.picture_edge);
  if (e < -axis.bar_max * axis.unit) e = RoundHalfEven(-axis.bar_max * axis.unit);
  if (e > -axis.bar_min * axis.unit) e = RoundHalfEven(-axis.bar_min * axis.unit);
  double v = RoundHalfEven(axis.bar_min - e / axis.unit);
  if (v < axis.bar_value) v = RoundHalfEven(axis.bar_min - e / axis.unit + 0.4);
  if (v > axis.bar_min && v < axis.bar_max) {
    value = static_cast<int>(v);
  } else if (v >= axis.bar_max) {
    value = axis.bar_max;
    e = RoundHalfEven(-axis.bar_max * axis.unit);
  } else {
    value = axis.bar_min;
    e = RoundHalfEven(-axis.bar_min * axis.unit);
  }
  edge = e;
  return axis.picture_edge != e;
}

}  // namespace

DragStep PlanDragStep(const DragAxis& vertical, const DragAxis& horizontal, bool back_enabled, bool forward_enabled,
                      DragFlags& flags) {
  DragStep step;
  if (!flags.moved) {
    step.turn = TurnOf(vertical, back_enabled, forward_enabled);
    if (step.turn != DragTurn::None) {
      flags.moved = flags.passed = true;
      step.vertical_turn = true;
      return step;
    }
  }
  if (!flags.moved_x) {
    step.turn = TurnOf(horizontal, back_enabled, forward_enabled);
    if (step.turn != DragTurn::None) {
      flags.moved_x = flags.passed = true;
      return step;
    }
  }
  step.vertical_value = vertical.bar_value;
  step.horizontal_value = horizontal.bar_value;
  step.top = vertical.picture_edge;
  step.left = horizontal.picture_edge;
  if (flags.passed) return step;
  step.move_vertical = Follow(vertical, step.vertical_value, step.top);
  step.move_horizontal = Follow(horizontal, step.horizontal_value, step.left);
  return step;
}

}  // namespace folivant
