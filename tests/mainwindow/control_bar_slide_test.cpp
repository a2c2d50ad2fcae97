#include "mainwindow/control_bar_slide.h"

#include <gtest/gtest.h>

#include <functional>

namespace folivant {
namespace {

// A bar 600 wide (column) in a client area 12000 wide, or 540 high (row).
class FakeBar : public ControlBarHost {
 public:
  int Position() const override { return position; }
  double BarLeft() const override { return left; }
  double BarTop() const override { return top; }
  void SetBarLeft(double value) override { left = value; }
  void SetBarTop(double value) override { top = value; }
  double BarWidth() const override { return position == 2 ? 32000 : 600; }
  double BarHeight() const override { return position == 2 ? 540 : 32000; }
  double RightEdge() const override { return 12000; }
  double ViewportWidth() const override { return 12000; }
  bool PointerNear() const override { return near; }
  bool Pinned() const override { return pinned; }
  bool HintRunning() const override { return hint; }
  void ParkFocus() override { ++parked; }

  int position = 0;
  double left = 0;
  double top = 0;
  bool near = false;
  bool pinned = false;
  bool hint = false;
  int parked = 0;
};

// The clock: a tick happens only when the test fires it.
class FakeTicker : public SlideTicker {
 public:
  void Start(int milliseconds, std::function<void()> tick) override {
    interval = milliseconds;
    pending = std::move(tick);
  }
  void Stop() override { pending = nullptr; }
  bool Fire() {
    if (!pending) return false;
    auto tick = std::move(pending);
    pending = nullptr;
    tick();
    return true;
  }
  int RunOut() {
    int ticks = 0;
    while (Fire()) ++ticks;
    return ticks;
  }
  int interval = 0;
  std::function<void()> pending;
};

class ControlBarSlideTest : public ::testing::Test {
 protected:
  FakeBar bar;
  FakeTicker clock;
  ControlBarSlider slider{bar, clock};
};

TEST_F(ControlBarSlideTest, LeftBarSlidesInStepByStepAndSnapsIntoPlace) {
  bar.left = -600;
  bar.near = true;
  slider.SlideIn();
  EXPECT_EQ(bar.left, -520) << "the first step is taken at once";
  EXPECT_TRUE(slider.Sliding());
  EXPECT_EQ(clock.interval, 30);
  EXPECT_EQ(clock.RunOut(), 7);  // six steps to -40, then the check that ends it
  EXPECT_EQ(bar.left, 0);
  EXPECT_FALSE(slider.Sliding());
}

TEST_F(ControlBarSlideTest, PointerLeavingStopsASlideInWhereTheBarStands) {
  bar.left = -600;
  bar.near = true;
  slider.SlideIn();
  clock.Fire();  // -440
  bar.near = false;
  clock.RunOut();
  EXPECT_EQ(bar.left, -440);
  EXPECT_FALSE(slider.Sliding());
  // The slide-out starts from there and ends fully out of view.
  slider.SlideOut();
  EXPECT_EQ(bar.left, -520);
  clock.RunOut();
  EXPECT_EQ(bar.left, -600);
}

TEST_F(ControlBarSlideTest, PointerReturningStopsASlideOutWithoutSnapping) {
  bar.left = 0;
  slider.SlideOut();
  clock.Fire();
  EXPECT_EQ(bar.left, -160);
  bar.near = true;
  clock.RunOut();
  EXPECT_EQ(bar.left, -160);
}

TEST_F(ControlBarSlideTest, BarAlreadyInPlaceDoesNotMove) {
  bar.left = 0;
  bar.near = true;
  slider.SlideIn();
  EXPECT_FALSE(clock.pending);
  EXPECT_EQ(bar.left, 0);
  bar.left = -600;
  bar.near = false;
  slider.SlideOut();
  EXPECT_FALSE(clock.pending);
  EXPECT_EQ(bar.left, -600);
  // Within one step of its place a bar is set there at once.
  bar.left = -50;
  slider.SlideIn();
  EXPECT_EQ(bar.left, 0);
  EXPECT_FALSE(clock.pending);
}

TEST_F(ControlBarSlideTest, NoSlideOutWhilePinnedOrWhileAHintBlinks) {
  bar.left = 0;
  bar.pinned = true;
  slider.SlideOut();
  EXPECT_EQ(bar.left, 0);
  bar.pinned = false;
  bar.hint = true;
  slider.SlideOut();
  EXPECT_EQ(bar.left, 0);
  EXPECT_FALSE(clock.pending);
  EXPECT_EQ(bar.parked, 0);
  bar.hint = false;
  slider.SlideOut();
  EXPECT_EQ(bar.parked, 1) << "no toolbar button keeps the focus";
}

TEST_F(ControlBarSlideTest, PinnedBarSlidesInWithoutThePointerAndEndsInPlace) {
  bar.left = -600;
  bar.pinned = true;
  slider.SlideIn();
  clock.RunOut();
  EXPECT_EQ(bar.left, 0);
}

TEST_F(ControlBarSlideTest, RightAndTopBars) {
  bar.position = 1;
  bar.left = 12000;
  bar.near = true;
  slider.SlideIn();
  clock.RunOut();
  EXPECT_EQ(bar.left, 11400);
  bar.near = false;
  slider.SlideOut();
  clock.RunOut();
  EXPECT_EQ(bar.left, 12000);

  bar.position = 2;
  bar.left = 0;
  bar.top = -540;
  bar.near = true;
  slider.SlideIn();
  clock.RunOut();
  EXPECT_EQ(bar.top, 0);
  bar.near = false;
  slider.SlideOut();
  clock.RunOut();
  EXPECT_EQ(bar.top, -540);
  EXPECT_EQ(bar.left, 0);
}

TEST_F(ControlBarSlideTest, SlideOutStartedDuringASlideInTakesOverAndTheSlideInEnds) {
  bar.left = -600;
  bar.near = true;
  slider.SlideIn();
  clock.Fire();  // -440
  bar.near = false;
  slider.SlideOut();  // as the pointer handler does when the pointer leaves
  EXPECT_EQ(bar.left, -520);
  clock.RunOut();
  EXPECT_EQ(bar.left, -600);
  EXPECT_FALSE(slider.Sliding());
}

TEST_F(ControlBarSlideTest, UnknownPositionDoesNothing) {
  bar.position = 3;
  bar.left = -600;
  bar.near = true;
  slider.SlideIn();
  bar.near = false;
  slider.SlideOut();
  EXPECT_EQ(bar.left, -600);
  EXPECT_FALSE(clock.pending);
}

}  // namespace
}  // namespace folivant
