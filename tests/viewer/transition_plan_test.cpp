// The transition driver's arithmetic: effect by stored code, rectangles in
// pixels of the view, the step per speed, the manga inversion and the
// second check of the three transition lines.
#include "viewer/transitions/transition_plan.h"

#include <gtest/gtest.h>

#include <set>

namespace folivant {
namespace {

using E = TransitionEffect;

const Edges kScreen{0, 1920, 0, 1080};

TEST(TransitionStepTest, SpeedSixAtFifteenTwipsPerPixel) {
  struct Case {
    E effect;
    bool vertical;
    Edges u;
    int step;
  };
  const Case cases[] = {
      // The shifts and the push move by the unscaled step.
      {E::Shift, false, {0, 100, 0, 100}, 111},
      {E::Shift, true, {0, 100, 0, 100}, 93},
      {E::TotalShift, false, {0, 10, 0, 10}, 111},
      {E::Push, true, {0, 10, 0, 10}, 93},
      // The others scale it to the union against the screen.
      {E::Replace, false, kScreen, 111},
      {E::Replace, true, kScreen, 93},
      {E::Replace, false, {0, 960, 0, 1080}, 56},  // 55.5, halves to even
      {E::Checkerboard, true, {0, 1920, 100, 640}, 46},  // 46.5
      // The rotation takes one and a half steps.
      {E::TotalRotation, false, kScreen, 166},  // 166.5
      {E::TotalRotation, true, kScreen, 140},   // 139.5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransitionStep(c.effect, c.vertical, 6, 15, c.u, 1920, 1080), c.step)
        << static_cast<int>(c.effect) << (c.vertical ? " vertical" : " horizontal");
  }
}

TEST(TransitionStepTest, ASmallUnionAtLowSpeedStillMovesOnePixel) {
  // 27 px scaled by 10 / 1920 rounds to 0.
  EXPECT_EQ(TransitionStep(E::Replace, false, 1, 15, {0, 10, 0, 10}, 1920, 1080), 1);
  EXPECT_EQ(TransitionStep(E::Appear, true, 1, 15, {0, 10, 0, 0}, 1920, 1080), 1);
  EXPECT_EQ(TransitionStep(E::TotalRotation, true, 1, 15, {0, 10, 0, 5}, 1920, 1080), 1);
}

TEST(TransitionCodeTest, StoredCodesMapToTheirEffects) {
  const std::pair<int, E> table[] = {{1, E::TurningPage},    {2, E::TotalRotation}, {3, E::Shift},
                                     {4, E::TotalShift},     {5, E::Expansion},     {6, E::Push},
                                     {7, E::Replace},        {8, E::Appear},        {10, E::ReplaceTwice},
                                     {11, E::ReplaceCenter}, {12, E::Checkerboard}};
  for (const auto& [code, effect] : table) EXPECT_EQ(EffectForCode(code, {}, false), effect) << code;
  EXPECT_EQ(EffectForCode(1, {}, true), E::TurningDoublePage);
  for (int code : {0, 13, -1, 99}) EXPECT_FALSE(EffectForCode(code, {}, false).has_value()) << code;
}

TEST(TransitionCodeTest, RandomDrawsEachOfTheElevenEffects) {
  std::set<E> seen;
  for (int i = 0; i < 11; ++i) {
    const double r = (i + 0.5) / 11;
    seen.insert(*EffectForCode(9, [r] { return r; }, false));
  }
  EXPECT_EQ(seen.size(), 11u);
  EXPECT_EQ(EffectForCode(9, [] { return 0.0; }, false), E::TurningPage);
  EXPECT_EQ(EffectForCode(9, [] { return 0.0; }, true), E::TurningDoublePage);
  EXPECT_EQ(EffectForCode(9, [] { return 0.9999; }, false), E::Checkerboard);
}

// A 900 x 600 pixel view at 15 twips per pixel on a 1920 x 1080 screen.
TransitionView View() {
  TransitionView v;
  v.view_width = 900 * 15;
  v.view_height = 600 * 15;
  v.screen_width = 1920;
  v.screen_height = 1080;
  v.page_left = 200 * 15;
  v.page_top = 0;
  v.page_width = 400 * 15;
  v.page_height = 600 * 15;
  return v;
}

TransitionRequest Request(int type = 7) {
  TransitionRequest r;
  r.old_left = -100 * 15;  // a page larger than the view, scrolled
  r.old_top = 20 * 15;
  r.old_width = 2000 * 15;
  r.old_height = 400 * 15;
  r.forward = true;
  r.type = type;
  r.speed = 6;
  return r;
}

TEST(TransitionPlanTest, RectanglesAreClampedToTheView) {
  const auto plan = PlanPageTransition(Request(), View(), {});
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->arguments.old_rect, (Edges{0, 900, 20, 420}));
  EXPECT_EQ(plan->arguments.new_rect, (Edges{200, 600, 0, 600}));
  EXPECT_EQ(plan->arguments.union_rect, (Edges{0, 900, 0, 600}));
  EXPECT_EQ(plan->arguments.width, 900);
  EXPECT_EQ(plan->arguments.height, 600);
  EXPECT_EQ(plan->arguments.step, 52);  // 111 x 900 / 1920
  EXPECT_DOUBLE_EQ(plan->arguments.frame_delay, 0.03);
  EXPECT_FALSE(plan->needs_old_view);
}

TEST(TransitionPlanTest, TheAutomaticBackColourAnimatesTheWholeView) {
  TransitionView v = View();
  v.auto_back_colour = true;
  const auto plan = PlanPageTransition(Request(), v, {});
  ASSERT_TRUE(plan.has_value());
  const Edges whole{0, 900, 0, 600};
  EXPECT_EQ(plan->arguments.old_rect, whole);
  EXPECT_EQ(plan->arguments.new_rect, whole);
  EXPECT_EQ(plan->arguments.union_rect, whole);
}

TEST(TransitionPlanTest, MangaReadingInvertsTheDirectionOnce) {
  for (bool forward : {true, false}) {
    TransitionRequest r = Request();
    r.forward = forward;
    r.backward = !forward;
    TransitionView v = View();
    EXPECT_EQ(PlanPageTransition(r, v, {})->arguments.forward, forward);
    v.manga = true;
    EXPECT_EQ(PlanPageTransition(r, v, {})->arguments.forward, !forward);
  }
}

TEST(TransitionPlanTest, PairToPairTurnsTwoPagesAndTheOldViewIsCopiedWhereRead) {
  TransitionRequest r = Request(1);
  TransitionView v = View();
  EXPECT_EQ(PlanPageTransition(r, v, {})->effect, E::TurningPage);
  r.old_was_pair = true;
  EXPECT_EQ(PlanPageTransition(r, v, {})->effect, E::TurningPage) << "pair to one page";
  v.new_is_pair = true;
  EXPECT_EQ(PlanPageTransition(r, v, {})->effect, E::TurningDoublePage);
  for (int code : {1, 2, 4, 6, 8}) EXPECT_TRUE(PlanPageTransition(Request(code), v, {})->needs_old_view) << code;
  for (int code : {3, 5, 7, 10, 11, 12}) EXPECT_FALSE(PlanPageTransition(Request(code), v, {})->needs_old_view) << code;
}

TEST(TransitionPlanTest, LinesOutsideTheirRangesAreCheckedAgain) {
  // Written without the start-up repair: an unknown type plays nothing, a
  // speed out of range counts as 6, a direction other than 1 is horizontal.
  EXPECT_FALSE(PlanPageTransition(Request(13), View(), {}).has_value());
  EXPECT_FALSE(PlanPageTransition(Request(-4), View(), {}).has_value());
  const int speed_six = PlanPageTransition(Request(3), View(), {})->arguments.step;
  for (int speed : {0, -20, 12, 1000}) {
    TransitionRequest r = Request(3);
    r.speed = speed;
    const auto plan = PlanPageTransition(r, View(), {});
    EXPECT_EQ(plan->arguments.step, speed_six) << speed;
    EXPECT_EQ(plan->arguments.speed, 6) << speed;
  }
  TransitionRequest r = Request(3);
  r.direction = 2;
  EXPECT_FALSE(PlanPageTransition(r, View(), {})->arguments.vertical);
  r.direction = 1;
  EXPECT_TRUE(PlanPageTransition(r, View(), {})->arguments.vertical);
}

}  // namespace
}  // namespace folivant
