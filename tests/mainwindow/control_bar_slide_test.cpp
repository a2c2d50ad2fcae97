#include "mainwindow/control_bar_slide.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/mainwindow/fake_slide_ticker.h"

namespace folivant {
namespace {

using testing::FakeSlideTicker;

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

class ControlBarSlideTest : public ::testing::Test {
 protected:
  FakeBar bar;
  FakeSlideTicker clock;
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

// Leaving full screen with the bar hiding only there pins it while slides
// may still run, and the pointer is usually no longer near the bar then:
// the slide-in that follows ends with the bar in view, whatever slide-out
// is still under way or waits to resume.
TEST_F(ControlBarSlideTest, ASlideOutStopsOnceTheBarIsPinned) {
  struct Case {
    const char* name;
    int position;
    double shown;
    // Brings slides under way before the bar is pinned.
    std::function<void(FakeBar&, FakeSlideTicker&, ControlBarSlider&)> before;
    double left;  // where the bar ends
  };
  const Case cases[] = {
      {"a slide-out interrupted by a slide-in", 0, 0,
       [](FakeBar& b, FakeSlideTicker& t, ControlBarSlider& s) {
         s.SlideOut();  // -80
         t.Fire();      // -160
         b.near = true;
         s.SlideIn();  // -80, the slide-out waits under it
       },
       0},
      {"a slide-out half way", 0, 0,
       [](FakeBar&, FakeSlideTicker& t, ControlBarSlider& s) {
         s.SlideOut();
         t.Fire();
         t.Fire();  // -240
       },
       0},
      {"a slide-out one step out, where a slide-in has nothing to walk", 0, 0,
       [](FakeBar&, FakeSlideTicker&, ControlBarSlider& s) { s.SlideOut(); }, 0},
      {"a top bar", 2, 0,
       [](FakeBar& b, FakeSlideTicker& t, ControlBarSlider& s) {
         s.SlideOut();
         t.Fire();
         b.near = true;
         s.SlideIn();
       },
       0},
      // A right bar within one step of its place takes no step in.
      {"a right bar one step out", 1, 11400, [](FakeBar&, FakeSlideTicker&, ControlBarSlider& s) { s.SlideOut(); },
       11480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBar b;
    FakeSlideTicker t;
    ControlBarSlider s{b, t};
    b.position = c.position;
    b.left = c.position == 2 ? 0 : c.shown;
    b.top = 0;
    c.before(b, t, s);
    ASSERT_TRUE(s.Sliding());
    // Full screen left: pinned, the pointer elsewhere, the slide-in.
    b.pinned = true;
    b.near = false;
    s.SlideIn();
    t.RunOut();
    EXPECT_EQ(c.position == 2 ? b.top : b.left, c.left);
    EXPECT_FALSE(s.Sliding());
  }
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
