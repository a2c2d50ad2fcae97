// The arithmetic of scrolling: the timed move of a smooth scroll, the bar
// steps, the presses counted at an end of the range and the line jump's step.
#include "viewer/scroll_motion.h"

#include <gtest/gtest.h>

namespace folivant {
namespace {

TEST(SmoothScrollSpeed, IsAHundredthOfTheOverhangWithTwoFloors) {
  struct Case {
    int max;
    double unit;
    double expected;
  };
  const Case cases[] = {
      {30000, 2.0, 300.0},  // 60000 twips of overhang
      {48, 1000.0, 500.0},  // 2 x 240 < 1000: half a unit
      {48, 10.0, 25.0},     // small overhang: the floor of 25
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SmoothScrollBaseSpeed(c.max, c.unit), c.expected) << c.max << " x " << c.unit;
  }
}

TEST(SmoothScroll, CrossesTheWholeOverhangIn580MsAtTheOrdinaryDivisor) {
  const int max = 30000;
  const double unit = 2.0;
  const SmoothScrollPlan plan = PlanSmoothScroll(0, -max * unit, SmoothScrollBaseSpeed(max, unit), 2.9, 1, 5000);
  ASSERT_TRUE(plan.animate);
  EXPECT_EQ(plan.motion.DurationMs(), 580);
  EXPECT_DOUBLE_EQ(plan.motion.PositionAt(5000), 0);
  EXPECT_NEAR(plan.motion.PositionAt(5290), -30000, 1e-6);
  EXPECT_FALSE(plan.motion.DoneAt(5579));
  EXPECT_TRUE(plan.motion.DoneAt(5580));
  EXPECT_DOUBLE_EQ(plan.motion.PositionAt(5580), -60000);
}

TEST(SmoothScroll, ASlowFrameNeverMakesItLonger) {
  // A single frame that takes two seconds lands on the target.
  const ScrollMotion motion(-1000, 0, 1.0, 0);
  EXPECT_DOUBLE_EQ(motion.PositionAt(2000), 0);
  EXPECT_TRUE(motion.DoneAt(2000));
  // Nor does a clock read before the start move it backwards.
  EXPECT_DOUBLE_EQ(motion.PositionAt(-50), -1000);
}

TEST(SmoothScroll, AMoveWithinTheFirstStepIsJumped) {
  // Speed 25 / 2.5 = 10 twips per ms; a clock period of 15 ms makes the
  // first step 150 twips.
  EXPECT_FALSE(PlanSmoothScroll(0, 150, 25, 2.5, 15, 0).animate);
  EXPECT_FALSE(PlanSmoothScroll(0, -150, 25, 2.5, 15, 0).animate);
  EXPECT_TRUE(PlanSmoothScroll(0, 151, 25, 2.5, 15, 0).animate);
  // An unmeasured period counts as 1 ms.
  EXPECT_TRUE(PlanSmoothScroll(0, 11, 25, 2.5, 0, 0).animate);
  EXPECT_FALSE(PlanSmoothScroll(0, 10, 25, 2.5, 0, 0).animate);
}

TEST(BarSteps, StopAtTheEnds) {
  struct Case {
    int value, units;
    bool towards_max;
    int expected;
  };
  const Case cases[] = {
      {20, 4, true, 24}, {44, 4, true, 48}, {45, 4, true, 48}, {48, 4, true, 48},
      {20, 4, false, 16}, {4, 4, false, 0}, {3, 4, false, 0}, {5, 4, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepBarValue(c.value, 0, 48, c.units, c.towards_max), c.expected)
        << c.value << (c.towards_max ? " + " : " - ") << c.units;
  }
}

TEST(ScrollEndPresses, AScrollingPageTurnsOnThePressAfterTheAttempts) {
  ScrollEndPresses presses;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(presses.PressAtEnd(true, 4)) << "press " << i + 1;
  EXPECT_TRUE(presses.PressAtEnd(true, 4));
  presses.Reset();
  EXPECT_FALSE(presses.PressAtEnd(true, 4));
  // A page that does not scroll turns at once, whatever was counted.
  EXPECT_TRUE(presses.PressAtEnd(false, 4));
  EXPECT_EQ(presses.Presses(), 1);
}

TEST(LineJumpStep, FollowsTheBasis) {
  // Level 10 of a page 2 viewports tall (viewport 6000 twips, unit 125 for
  // a bar maximum of 48): half the page is the whole overhang.
  EXPECT_EQ(LineJumpStepUnits(10, true, 12000, 0, 125, false), 48);
  // Level 20 of the window: the window height over 1.09, or 1.01 in full
  // screen.
  EXPECT_EQ(LineJumpStepUnits(20, false, 0, 10900, 100, false), 100);
  EXPECT_EQ(LineJumpStepUnits(20, false, 0, 10100, 100, true), 100);
  // Halves go to the even unit.
  EXPECT_EQ(LineJumpStepUnits(1, true, 50, 0, 1, false), 2);   // 2.5
  EXPECT_EQ(LineJumpStepUnits(1, true, 70, 0, 1, false), 4);   // 3.5
}

}  // namespace
}  // namespace folivant
