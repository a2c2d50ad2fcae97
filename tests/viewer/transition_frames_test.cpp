// The frames of each transition effect: how many there are, the exact
// blocks copied in them, and the rules that keep every effect finite.
#include "viewer/transitions/transition_frames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace folivant {
namespace {

using P = FramePicture;
using E = TransitionEffect;

std::vector<TransitionFrame> AllFrames(E effect, const EffectArguments& arguments, UniformDraw draw = {}) {
  TransitionFrames frames(effect, arguments, std::move(draw));
  std::vector<TransitionFrame> all;
  TransitionFrame frame;
  while (frames.Next(frame)) {
    all.push_back(frame);
    if (all.size() > 100000) break;
  }
  return all;
}

EffectArguments Arguments(bool forward, bool vertical, Edges o, Edges n, Edges u, int step, int width = 100,
                          int height = 90) {
  EffectArguments a;
  a.forward = forward;
  a.vertical = vertical;
  a.old_rect = o;
  a.new_rect = n;
  a.union_rect = u;
  a.step = step;
  a.width = width;
  a.height = height;
  return a;
}

std::vector<FrameCopy> Copies(const TransitionFrame& frame) {
  return {frame.copies, frame.copies + frame.copy_count};
}

struct FramesCase {
  std::string name;
  E effect;
  EffectArguments arguments;
  int frame_count;
  std::vector<FrameCopy> first;
  std::vector<FrameCopy> last;
};

class FramesTable : public ::testing::TestWithParam<FramesCase> {};

TEST_P(FramesTable, CountsFirstAndLastFrame) {
  const FramesCase& c = GetParam();
  const std::vector<TransitionFrame> frames = AllFrames(c.effect, c.arguments);
  ASSERT_EQ(static_cast<int>(frames.size()), c.frame_count);
  EXPECT_EQ(Copies(frames.front()), c.first);
  EXPECT_EQ(Copies(frames.back()), c.last);
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].last, i + 1 == frames.size()) << i;
}

const Edges kWide{0, 100, 0, 50};
const Edges kPage{20, 80, 0, 50};

INSTANTIATE_TEST_SUITE_P(
    Effects, FramesTable,
    ::testing::Values(
        // The new view slides in from the far edge as far as the new page's near side.
        FramesCase{"ShiftForwardHorizontal", E::Shift, Arguments(true, false, kWide, kPage, kWide, 30), 3,
                   {{P::NewView, {20, 0, 30, 50}, {70, 0, 30, 50}}},
                   {{P::NewView, {20, 0, 90, 50}, {20, 0, 90, 50}}}},
        FramesCase{"ShiftBackwardHorizontal", E::Shift, Arguments(false, false, kWide, kPage, kWide, 30), 3,
                   {{P::NewView, {50, 0, 30, 50}, {0, 0, 30, 50}}},
                   {{P::NewView, {0, 0, 80, 50}, {0, 0, 80, 50}}}},
        FramesCase{"ShiftForwardVertical", E::Shift,
                   Arguments(true, true, {0, 100, 0, 90}, {0, 100, 30, 90}, {0, 100, 0, 90}, 40), 2,
                   {{P::NewView, {0, 30, 100, 40}, {0, 50, 100, 40}}},
                   {{P::NewView, {0, 30, 100, 80}, {0, 30, 100, 80}}}},
        // The strip from the new page's near side to the union's far edge, squeezed into a growing band.
        FramesCase{"ExpansionForwardHorizontal", E::Expansion, Arguments(true, false, kWide, kPage, kWide, 30), 3,
                   {{P::NewView, {20, 0, 80, 50}, {70, 0, 30, 50}}},
                   {{P::NewView, {20, 0, 80, 50}, {20, 0, 80, 50}}}},
        FramesCase{"ExpansionBackwardHorizontal", E::Expansion, Arguments(false, false, kWide, kPage, kWide, 30), 3,
                   {{P::NewView, {0, 0, 80, 50}, {0, 0, 30, 50}}},
                   {{P::NewView, {0, 0, 80, 50}, {0, 0, 80, 50}}}},
        // The forward wipe stops at the union's left edge, the backward one at its right coordinate.
        FramesCase{"ReplaceForwardHorizontal", E::Replace,
                   Arguments(true, false, {60, 100, 0, 50}, {60, 100, 0, 50}, {60, 100, 0, 50}, 10), 4,
                   {{P::NewView, {90, 0, 10, 50}, {90, 0, 10, 50}}},
                   {{P::NewView, {60, 0, 40, 50}, {60, 0, 40, 50}}}},
        FramesCase{"ReplaceBackwardHorizontal", E::Replace,
                   Arguments(false, false, {60, 100, 0, 50}, {60, 100, 0, 50}, {60, 100, 0, 50}, 10), 10,
                   {{P::NewView, {60, 0, 10, 50}, {60, 0, 10, 50}}},
                   {{P::NewView, {60, 0, 100, 50}, {60, 0, 100, 50}}}},
        FramesCase{"ReplaceForwardVertical", E::Replace, Arguments(true, true, kWide, kWide, kWide, 20), 3,
                   {{P::NewView, {0, 30, 100, 20}, {0, 30, 100, 20}}},
                   {{P::NewView, {0, 0, 100, 60}, {0, 0, 100, 60}}}},
        FramesCase{"ReplaceCenterHorizontal", E::ReplaceCenter, Arguments(true, false, kWide, kWide, kWide, 20), 5,
                   {{P::NewView, {40, 0, 20, 50}, {40, 0, 20, 50}}},
                   {{P::NewView, {0, 0, 100, 50}, {0, 0, 100, 50}}}},
        FramesCase{"ReplaceCenterZeroWidthUnion", E::ReplaceCenter,
                   Arguments(true, false, kWide, kWide, {50, 50, 0, 50}, 20), 1,
                   {{P::NewView, {50, 0, 20, 50}, {50, 0, 20, 50}}},
                   {{P::NewView, {50, 0, 20, 50}, {50, 0, 20, 50}}}},
        FramesCase{"ReplaceZeroWidthUnion", E::Replace, Arguments(true, false, kWide, kWide, {50, 50, 0, 50}, 20),
                   1, {{P::NewView, {50, 0, 20, 50}, {50, 0, 20, 50}}},
                   {{P::NewView, {50, 0, 20, 50}, {50, 0, 20, 50}}}},
        // Old slides out, new follows it in, across the whole view.
        FramesCase{"TotalShiftForwardHorizontal", E::TotalShift,
                   Arguments(true, false, {0, 100, 10, 60}, {0, 100, 10, 60}, {0, 100, 10, 60}, 40), 3,
                   {{P::OldView, {40, 10, 60, 50}, {0, 10, 60, 50}}, {P::NewView, {0, 10, 40, 50}, {60, 10, 40, 50}}},
                   {{P::NewView, {0, 10, 120, 50}, {0, 10, 120, 50}}}},
        FramesCase{"TotalShiftBackwardHorizontal", E::TotalShift,
                   Arguments(false, false, {0, 100, 10, 60}, {0, 100, 10, 60}, {0, 100, 10, 60}, 40), 3,
                   {{P::OldView, {0, 10, 60, 50}, {40, 10, 60, 50}}, {P::NewView, {60, 10, 40, 50}, {0, 10, 40, 50}}},
                   {{P::NewView, {0, 10, 100, 50}, {0, 10, 100, 50}}}},
        // Both views whole, squeezed: the new band grows from the far edge.
        FramesCase{"PushForwardVertical", E::Push,
                   Arguments(true, true, {0, 100, 0, 90}, {0, 100, 0, 90}, {0, 100, 0, 90}, 40), 3,
                   {{P::OldView, {0, 0, 100, 90}, {0, 0, 100, 50}}, {P::NewView, {0, 0, 100, 90}, {0, 50, 100, 40}}},
                   {{P::NewView, {0, 0, 100, 90}, {0, 0, 100, 90}}}},
        FramesCase{"PushBackwardVertical", E::Push,
                   Arguments(false, true, {0, 100, 0, 90}, {0, 100, 0, 90}, {0, 100, 0, 90}, 40), 3,
                   {{P::OldView, {0, 0, 100, 90}, {0, 40, 100, 50}}, {P::NewView, {0, 0, 100, 90}, {0, 0, 100, 40}}},
                   {{P::NewView, {0, 0, 100, 90}, {0, 0, 100, 90}}}},
        // Old page flattens onto its centre line (3 frames, the last empty), then the new one opens there.
        FramesCase{"RotationHorizontal", E::TotalRotation,
                   Arguments(true, false, {20, 80, 0, 50}, {10, 90, 0, 50}, {10, 90, 0, 50}, 25), 7,
                   {{P::OldView, {20, 0, 60, 50}, {32, 0, 35, 50}}},
                   {{P::NewView, {10, 0, 80, 50}, {10, 0, 80, 50}}}},
        // Expand from the centre: s·k equal to the larger extent shows that size twice.
        FramesCase{"AppearStrictLimit", E::Appear, Arguments(true, false, kWide, kWide, kWide, 50), 3,
                   {{P::NewView, {0, 0, 100, 50}, {25, 12, 50, 25}}},
                   {{P::NewView, {0, 0, 100, 50}, {0, 0, 100, 50}}}}),
    [](const ::testing::TestParamInfo<FramesCase>& info) { return info.param.name; });

TEST(TransitionFramesTest, RotationDrawsNothingInTheFrameThatFlattensTheOldPage) {
  const auto frames =
      AllFrames(E::TotalRotation, Arguments(true, false, {20, 80, 0, 50}, {10, 90, 0, 50}, {10, 90, 0, 50}, 25));
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_TRUE(frames[0].clear);
  EXPECT_EQ(frames[1].copies[0].dest, (Box{45, 0, 10, 50}));
  EXPECT_FALSE(frames[2].Draws());
  // Phase 2 restarts its count and centres on the old page's centre line.
  EXPECT_FALSE(frames[3].clear);
  EXPECT_EQ(frames[3].copies[0].dest, (Box{38, 0, 25, 50}));
}

TEST(TransitionFramesTest, AppearShowsTheFullSizeTwiceAndAnEmptyNewPageNothing) {
  const auto frames = AllFrames(E::Appear, Arguments(true, false, kWide, kWide, kWide, 50));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(Copies(frames[1]), Copies(frames[2]));
  EXPECT_TRUE(AllFrames(E::Appear, Arguments(true, false, kWide, {40, 40, 20, 20}, kWide, 50)).empty());
  EXPECT_TRUE(AllFrames(E::Appear, Arguments(true, false, kWide, {40, 40, 20, 70}, kWide, 50)).empty());
}

TEST(TransitionFramesTest, ReplaceTwiceWipesEachHalfInHalfTheTime) {
  const Edges u{0, 100, 0, 60};
  const auto once = AllFrames(E::Replace, Arguments(true, true, u, u, u, 20));
  const auto twice = AllFrames(E::ReplaceTwice, Arguments(true, true, u, u, u, 20));
  ASSERT_EQ(once.size(), 3u);
  ASSERT_EQ(twice.size(), 6u);
  const std::vector<Box> blocks = {{0, 40, 50, 20}, {0, 20, 50, 40}, {0, 0, 50, 60},
                                   {50, 0, 50, 20}, {50, 0, 50, 40}, {50, 0, 50, 60}};
  for (std::size_t i = 0; i < twice.size(); ++i) {
    EXPECT_EQ(twice[i].copies[0].dest, blocks[i]) << i;
    EXPECT_DOUBLE_EQ(twice[i].delay, 0.015);
  }
  // Backward: the right half first, still wiped upwards, then the left half downwards.
  const auto backward = AllFrames(E::ReplaceTwice, Arguments(false, true, u, u, u, 20));
  ASSERT_EQ(backward.size(), 6u);
  EXPECT_EQ(backward[0].copies[0].dest, (Box{50, 40, 50, 20}));
  EXPECT_EQ(backward[3].copies[0].dest, (Box{0, 0, 50, 20}));
}

TEST(TransitionFramesTest, CheckerboardUncoversEveryCellOnceInASquareNumberOfFrames) {
  const int expected_cells[] = {0, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5};
  const Edges u{3, 643, 2, 482};
  for (int speed = 1; speed <= 11; ++speed) {
    SCOPED_TRACE(speed);
    const int a = expected_cells[speed];
    EXPECT_EQ(CheckerboardCells(speed), a);
    EffectArguments arguments = Arguments(true, false, u, u, u, 7, 700, 500);
    arguments.speed = speed;
    // Always the middle cell first: every other frame has to move on to a free one.
    const auto frames = AllFrames(E::Checkerboard, arguments, [] { return 0.5; });
    ASSERT_EQ(static_cast<int>(frames.size()), a * a);
    const int c = static_cast<int>(u.Width() / static_cast<double>(a) + 0.5);
    const int d = static_cast<int>(u.Height() / static_cast<double>(a) + 0.5);
    std::set<std::pair<int, int>> corners;
    for (const TransitionFrame& frame : frames) {
      ASSERT_EQ(frame.copy_count, 1);
      const Box& box = frame.copies[0].dest;
      EXPECT_EQ(frame.copies[0].source, box);
      EXPECT_EQ((box.x + 1 - u.left) % c, 0);
      EXPECT_EQ((box.y + 1 - u.top) % d, 0);
      EXPECT_LE(box.x + box.w, u.right);
      EXPECT_LE(box.y + box.h, u.bottom);
      EXPECT_DOUBLE_EQ(frame.delay, 0.03 / (speed / 2.0 + 5));
      corners.insert({box.x, box.y});
    }
    EXPECT_EQ(static_cast<int>(corners.size()), a * a) << "every cell once";
  }
}

TEST(TransitionFramesTest, AStepBelowOnePixelStillEndsEveryEffect) {
  for (E effect : {E::TurningPage, E::TurningDoublePage, E::TotalRotation, E::Shift, E::TotalShift, E::Expansion,
                   E::Push, E::Replace, E::Appear, E::ReplaceTwice, E::ReplaceCenter, E::Checkerboard}) {
    for (int step : {0, -3}) {
      for (bool forward : {true, false}) {
        for (bool vertical : {true, false}) {
          const auto frames = AllFrames(effect, Arguments(forward, vertical, kWide, kPage, kWide, step));
          EXPECT_FALSE(frames.empty());
          EXPECT_LE(frames.size(), 400u) << static_cast<int>(effect);
          EXPECT_TRUE(frames.back().last);
        }
      }
    }
  }
}

// ---- Page turns ----------------------------------------------------------------

TEST(PageTurnFramesTest, EqualPagesEndWhenTheFoldPassesTheirNearEdge) {
  const Edges page{0, 100, 0, 90};
  const auto frames = AllFrames(E::TurningPage, Arguments(true, true, page, page, page, 20));
  ASSERT_EQ(frames.size(), 5u);  // the fold edge at 70, 50, 30, 10, -10
  EXPECT_TRUE(frames[0].clear);
  EXPECT_EQ(Copies(frames[0]), (std::vector<FrameCopy>{{P::OldView, {0, 0, 100, 90}, {0, 0, 100, 70}},
                                                       {P::NewView, {0, 70, 100, 20}, {0, 70, 100, 20}}}));
  EXPECT_EQ(Copies(frames[4]), (std::vector<FrameCopy>{{P::NewView, {0, 0, 100, 90}, {0, 0, 100, 90}}}));
  // Backward, the mirror image: the new page unfolds from the top.
  const auto backward = AllFrames(E::TurningPage, Arguments(false, true, page, page, page, 20));
  ASSERT_EQ(backward.size(), 5u);
  EXPECT_EQ(Copies(backward[0]), (std::vector<FrameCopy>{{P::OldView, {0, 20, 100, 70}, {0, 20, 100, 70}},
                                                         {P::NewView, {0, 0, 100, 90}, {0, 0, 100, 20}}}));
}

TEST(PageTurnFramesTest, AShorterNewPageIsUncoveredBeforeTheOldOneHasFoldedAway) {
  const Edges old_page{0, 100, 0, 90}, new_page{0, 100, 20, 70};
  const auto frames = AllFrames(E::TurningPage, Arguments(true, true, old_page, new_page, old_page, 20));
  ASSERT_EQ(frames.size(), 5u);
  // Frame 1: the fold edge at 70 is not yet inside the new page.
  EXPECT_EQ(Copies(frames[0]), (std::vector<FrameCopy>{{P::OldView, {0, 0, 100, 90}, {0, 0, 100, 70}}}));
  // Frame 4 uncovers the whole new page; the old one still folds above it.
  EXPECT_EQ(Copies(frames[3]), (std::vector<FrameCopy>{{P::OldView, {0, 0, 100, 90}, {0, 0, 100, 10}},
                                                       {P::NewView, {0, 20, 100, 50}, {0, 20, 100, 50}}}));
  EXPECT_EQ(Copies(frames[4]), (std::vector<FrameCopy>{{P::NewView, {0, 20, 100, 50}, {0, 20, 100, 50}}}));
}

TEST(PageTurnFramesTest, AShorterOldPageIsGoneFirst) {
  const Edges old_page{0, 100, 20, 70}, new_page{0, 100, 0, 90};
  const auto frames = AllFrames(E::TurningPage, Arguments(true, true, old_page, new_page, new_page, 20));
  ASSERT_EQ(frames.size(), 5u);
  // The fold edge reaches 10 in frame 4: the old page (from 20) is gone.
  EXPECT_EQ(Copies(frames[3]), (std::vector<FrameCopy>{{P::NewView, {0, 10, 100, 80}, {0, 10, 100, 80}}}));
}

TEST(PageTurnFramesTest, APairOf101PixelsStopsItsFarHalfAt50) {
  const Edges pair{0, 60, 0, 101};
  const auto frames = AllFrames(E::TurningDoublePage, Arguments(true, true, pair, pair, pair, 20));
  ASSERT_FALSE(frames.empty());
  // Stage 1, fold edge 81, 61, 41: the new far half grows 20, 40, then stops at 50.
  ASSERT_GE(frames.size(), 3u);
  // Frame 1 also folds the old far half onto the centre line (rows 50 to 80).
  ASSERT_EQ(frames[0].copy_count, 3);
  EXPECT_EQ(frames[0].copies[1], (FrameCopy{P::OldView, {0, 50, 60, 50}, {0, 50, 60, 30}}));
  EXPECT_EQ(frames[0].copies[2], (FrameCopy{P::NewView, {0, 81, 60, 20}, {0, 81, 60, 20}}));
  // Frame 3: the fold edge has passed the old centre line; the new far half stops at 50.
  ASSERT_EQ(frames[2].copy_count, 2);
  EXPECT_EQ(frames[2].copies[1], (FrameCopy{P::NewView, {0, 51, 60, 50}, {0, 51, 60, 50}}));
  // The fixed near half of the old pair comes first in every stage-1 frame.
  EXPECT_EQ(frames[0].copies[0], (FrameCopy{P::OldView, {0, 0, 60, 52}, {0, 0, 60, 52}}));
  EXPECT_TRUE(frames.back().last);
}

TEST(PageTurnFramesTest, TheSecondStageOfAnOffCentrePairFollowsTheNewPairsCentreLine) {
  const Edges old_pair{0, 200, 0, 50}, new_pair{40, 200, 0, 50};
  const auto frames = AllFrames(E::TurningDoublePage, Arguments(true, false, old_pair, new_pair, old_pair, 30));
  ASSERT_FALSE(frames.empty());
  // Stage 1's fixed half follows the union's centre line.
  EXPECT_EQ(frames[0].copies[0], (FrameCopy{P::OldView, {0, 0, 101, 50}, {0, 0, 101, 50}}));
  bool stage_two = false;
  for (const TransitionFrame& frame : frames) {
    if (frame.copy_count > 0 && frame.copies[0].picture == P::NewView) {
      stage_two = true;
      EXPECT_EQ(frame.copies[0].dest, (Box{119, 0, 101, 50}));
      // The new near half starts with a positive width.
      const FrameCopy& near = frame.copies[frame.copy_count - 1];
      EXPECT_EQ(near.picture, P::NewView);
      EXPECT_GT(near.dest.w, 0);
      break;
    }
  }
  EXPECT_TRUE(stage_two);
  EXPECT_TRUE(frames.back().last);
}

}  // namespace
}  // namespace folivant
