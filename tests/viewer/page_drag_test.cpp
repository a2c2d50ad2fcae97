// Dragging the page: it follows the pointer, snaps at the ends of the
// range, and turns once per direction when pulled beyond an end.
#include "viewer/page_drag.h"

#include <gtest/gtest.h>

namespace folivant {
namespace {

// A page 30000 twips tall scrolling 100 units of 15 twips, shown at
// `value`, on a 16200-twip screen; grabbed at 5000 twips from its top.
DragAxis TallAxis(int value, double pull) {
  DragAxis a;
  a.bar_value = value;
  a.bar_max = 100;
  a.unit = 15;
  a.picture_edge = -value * 15.0;
  a.grab = 5000;
  a.pointer = 5000 + pull;
  a.page_length = 30000;
  a.screen_length = 16200;
  return a;
}

// A direction in which the page does not scroll: 6000 twips long.
DragAxis FixedAxis(double pull) {
  DragAxis a;
  a.picture_edge = 900;
  a.grab = 1000;
  a.pointer = 1000 + pull;
  a.page_length = 6000;
  a.screen_length = 28800;
  return a;
}

TEST(PageDrag, TheThresholdIsTheSmallerOfPageAndScreenShares) {
  EXPECT_DOUBLE_EQ(DragTurnThreshold(6000, 16200), 3900);
  EXPECT_DOUBLE_EQ(DragTurnThreshold(30000, 16200), 4860);
}

TEST(PageDrag, ThePageFollowsThePointerAndSnapsAtTheEnds) {
  struct Case {
    int value;
    double pull;  // pointer minus grab point
    int expected_value;
    double expected_top;
    bool moves;
  };
  const Case cases[] = {
      {50, -300, 70, -1050, true},   // pushed up: the grab point comes back under the pointer
      {50, 300, 30, -450, true},     // pulled down
      {50, -8, 51, -758, true},      // part of a unit: the thumb moves to the nearest unit
      {50, 8, 50, -742, true},       // backwards the thumb is biased to stay
      {98, -600, 100, -1500, true},  // beyond the bottom: snapped to the end
      {2, 600, 0, 0, true},          // beyond the top
      {0, 20000, 0, 0, false},       // at the top, pulled further: nothing moves (and no turn here)
      {50, 0, 50, -750, false},
  };
  for (const Case& c : cases) {
    DragFlags flags;
    DragAxis vertical = TallAxis(c.value, c.pull);
    const DragStep step = PlanDragStep(vertical, FixedAxis(0), false, false, flags);
    EXPECT_EQ(step.turn, DragTurn::None);
    EXPECT_EQ(step.vertical_value, c.expected_value) << c.value << " " << c.pull;
    EXPECT_DOUBLE_EQ(step.top, c.expected_top) << c.value << " " << c.pull;
    EXPECT_EQ(step.move_vertical, c.moves) << c.value << " " << c.pull;
    EXPECT_FALSE(step.move_horizontal);
  }
}

TEST(PageDrag, APullBeyondTheThresholdTurnsOnlyAtAnEndOfTheRange) {
  struct Case {
    int value;
    double pull;
    bool back_enabled, forward_enabled;
    DragTurn turn;
  };
  const Case cases[] = {
      {0, 4861, true, true, DragTurn::Back},       // at the top, pulled down
      {0, 4860, true, true, DragTurn::None},       // exactly the threshold
      {100, -4861, true, true, DragTurn::Forward}, // at the bottom, pushed up
      {50, 20000, true, true, DragTurn::None},     // in the middle the page scrolls instead
      {50, -20000, true, true, DragTurn::None},
      {0, 4861, false, true, DragTurn::None},      // first page: no previous
      {100, -4861, true, false, DragTurn::None},   // last page
  };
  for (const Case& c : cases) {
    DragFlags flags;
    const DragStep step = PlanDragStep(TallAxis(c.value, c.pull), FixedAxis(0), c.back_enabled,
                                       c.forward_enabled, flags);
    EXPECT_EQ(step.turn, c.turn) << c.value << " " << c.pull;
    EXPECT_EQ(flags.passed, c.turn != DragTurn::None);
  }
}

TEST(PageDrag, OneTurnPerDirectionAndPressAndNoScrollingAfterIt) {
  DragFlags flags;
  // A page that fits both ways: a pull down by more than 0.65 of its height.
  DragStep step = PlanDragStep(FixedAxis(3901), FixedAxis(0), true, true, flags);
  EXPECT_EQ(step.turn, DragTurn::Back);
  EXPECT_TRUE(step.vertical_turn);
  // Further down: no second vertical turn.
  step = PlanDragStep(FixedAxis(9000), FixedAxis(0), true, true, flags);
  EXPECT_EQ(step.turn, DragTurn::None);
  // Across it may still turn once, forward when pushed left.
  step = PlanDragStep(FixedAxis(0), FixedAxis(-3901), true, true, flags);
  EXPECT_EQ(step.turn, DragTurn::Forward);
  EXPECT_FALSE(step.vertical_turn);
  step = PlanDragStep(FixedAxis(0), FixedAxis(-9000), true, true, flags);
  EXPECT_EQ(step.turn, DragTurn::None);
  // The turned drag no longer scrolls a page that could.
  step = PlanDragStep(TallAxis(50, -300), FixedAxis(0), true, true, flags);
  EXPECT_FALSE(step.move_vertical);
  EXPECT_EQ(step.vertical_value, 50);
}

}  // namespace
}  // namespace folivant
