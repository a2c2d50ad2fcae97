// The slide show without a window: the switch and its presentation state,
// the tick on an injected monotonic clock, skipped ticks during a page
// change, late ticks, the line jump, page times beyond the table, and a
// show stopped or a window closed while a page turns.
#include "mainwindow/slide_show.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace folivant {
namespace {

class RecordingShowWindow final : public SlideShowWindow {
 public:
  bool Closed() const override { return closed; }
  bool AutoShowChecked() const override { return checked; }
  void SetAutoShowChecked(bool value) override { checked = value; }
  bool TimerEnabled() const override { return timer_on; }
  void StartTimer(int interval_ms) override {
    timer_on = true;
    interval = interval_ms;
  }
  void StopTimer() override { timer_on = false; }
  void SetAutoButtonActive(bool active) override { button_active = active; }
  void EnableCommandsAfterPresentation() override { calls.push_back("enable"); }
  bool FullScreen() const override { return full_screen; }
  void menuFullScreen_Click() override {
    full_screen = !full_screen;
    calls.push_back("fullscreen");
  }
  void SendZeroMouseMove() override { ++pokes; }
  void MenuSiguiente_Click() override {
    calls.push_back("next");
    if (on_advance) on_advance();
  }
  void SaltoDeLinea() override { calls.push_back("line"); }

  bool closed = false;
  bool checked = false;
  bool timer_on = false;
  int interval = 0;
  bool button_active = false;
  bool full_screen = false;
  int pokes = 0;
  std::function<void()> on_advance;
  std::vector<std::string> calls;
};

class SlideShowTest : public ::testing::Test {
 protected:
  SlideShowTest() { store.ConfigLines[CfgSlideshowByLineJump] = "0"; }

  // Ticks every 100 ms until the show advances; the ticks that took.
  int TicksUntilAdvance(int limit = 1000) {
    const std::size_t before = window.calls.size();
    for (int tick = 1; tick <= limit; ++tick) {
      clock.AdvanceMs(SlideShow::kTickMs);
      show.TimerAutoShow_Timer();
      if (window.calls.size() != before) return tick;
    }
    return -1;
  }

  platform::FakeClock clock;
  platform::ScopedClockOverride clock_override{&clock};
  int current = 1;
  ConfigGlobals globals;
  ViewerGlobals viewer;
  ConfigStore store;
  ViewingState state{.CurrentPage = &current, .globals = &globals, .store = &store, .viewer = &viewer};
  RecordingShowWindow window;
  SlideShow show{window, state};
};

TEST_F(SlideShowTest, TheSwitchStartsAndStopsTheTimer) {
  viewer.SlideshowTickCount = 7;
  show.menuAutoShow_Click();
  EXPECT_TRUE(window.checked);
  EXPECT_TRUE(window.timer_on);
  EXPECT_EQ(window.interval, 100);
  EXPECT_TRUE(window.button_active);
  EXPECT_EQ(viewer.SlideshowTickCount, 0);
  show.menuAutoShow_Click();
  EXPECT_FALSE(window.checked);
  EXPECT_FALSE(window.timer_on);
  EXPECT_FALSE(window.button_active);
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(SlideShowTest, StoppingAPresentationEndsItAndLeavesFullScreen) {
  globals.PresentationActive = true;
  window.full_screen = true;
  show.menuAutoShow_Click();
  show.menuAutoShow_Click();
  EXPECT_FALSE(globals.PresentationActive);
  EXPECT_FALSE(window.full_screen);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"enable", "fullscreen"}));
}

TEST_F(SlideShowTest, APageTurnsOnTheTickThatReachesItsTime) {
  struct Case {
    double seconds;
    int ticks;  // ceil(10 T) + 1
  };
  for (const Case c : {Case{0, 1}, Case{0.1, 2}, Case{0.25, 4}, Case{1, 11}, Case{3, 31}}) {
    SCOPED_TRACE(c.seconds);
    globals.PageTimes[1] = c.seconds;
    window.calls.clear();
    show.menuAutoShow_Click();
    EXPECT_EQ(TicksUntilAdvance(), c.ticks);
    EXPECT_EQ(viewer.SlideshowTickCount, 0);
    EXPECT_TRUE(window.timer_on) << "the timer runs again after the advance";
    show.menuAutoShow_Click();
  }
}

TEST_F(SlideShowTest, LateTicksStillTurnThePageWhenItsTimeIsUp) {
  globals.PageTimes[1] = 2;
  show.menuAutoShow_Click();
  int ticks = 0;
  // Each tick arrives a second late.
  while (window.calls.empty() && ticks < 100) {
    clock.AdvanceMs(1000);
    show.TimerAutoShow_Timer();
    ++ticks;
  }
  EXPECT_EQ(ticks, 3) << "the first tick starts the count, two seconds later the page turns";
}

TEST_F(SlideShowTest, TicksDuringAPageChangeAreNotCounted) {
  globals.PageTimes[1] = 1;
  show.menuAutoShow_Click();
  viewer.PageChangeBusy = true;
  for (int i = 0; i < 30; ++i) show.TimerAutoShow_Timer();
  EXPECT_EQ(viewer.SlideshowTickCount, 0);
  EXPECT_TRUE(window.timer_on);
  EXPECT_EQ(window.pokes, 0);
  viewer.PageChangeBusy = false;
  EXPECT_EQ(TicksUntilAdvance(), 11);
  EXPECT_GT(window.pokes, 0) << "every tick counts as activity for the screensaver";
}

TEST_F(SlideShowTest, AdvancesByLineJumpWhenAsked) {
  store.ConfigLines[CfgSlideshowByLineJump] = "1";
  show.menuAutoShow_Click();
  EXPECT_EQ(TicksUntilAdvance(), 1);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"line"}));
}

TEST_F(SlideShowTest, PagesBeyondTheTableTakeTheTimeOfItsLastPage) {
  globals.PageTimes.assign(kMaxPageTimes + 1, 0.5);
  globals.PageTimes[kMaxPageTimes] = 2;
  EXPECT_EQ(SlideshowPageTime(globals, kMaxPageTimes + 1), 2);
  EXPECT_EQ(SlideshowPageTime(globals, 32767), 2);
  EXPECT_EQ(SlideshowPageTime(globals, 9998), 0.5);
  EXPECT_EQ(SlideshowPageTime(globals, 0), 0.5);
  globals.PageTimes.clear();
  EXPECT_EQ(SlideshowPageTime(globals, 1), 0);

  globals.PageTimes.assign(kMaxPageTimes + 1, 0.5);
  globals.PageTimes[kMaxPageTimes] = 1;
  current = 12000;
  show.menuAutoShow_Click();
  EXPECT_EQ(TicksUntilAdvance(), 11);
}

TEST_F(SlideShowTest, AShowStoppedWhileThePageTurnsStaysStopped) {
  window.on_advance = [&] { show.menuAutoShow_Click(); };  // a new document, the end of the comic
  show.menuAutoShow_Click();
  EXPECT_EQ(TicksUntilAdvance(), 1);
  EXPECT_FALSE(window.timer_on);
  EXPECT_FALSE(window.checked);
}

TEST_F(SlideShowTest, AWindowClosedWhileThePageTurnsIsLeftAlone) {
  window.on_advance = [&] { window.closed = true; };
  show.menuAutoShow_Click();
  viewer.SlideshowTickCount = 0;
  EXPECT_EQ(TicksUntilAdvance(), 1);
  EXPECT_FALSE(window.timer_on);
}

TEST_F(SlideShowTest, ATickInsideTheAdvanceDoesNothing) {
  int nested_calls = 0;
  window.on_advance = [&] {
    window.timer_on = true;  // a timer event handled while the page turns
    const std::size_t before = window.calls.size();
    show.TimerAutoShow_Timer();
    nested_calls += static_cast<int>(window.calls.size() - before);
  };
  show.menuAutoShow_Click();
  EXPECT_EQ(TicksUntilAdvance(), 1);
  EXPECT_EQ(nested_calls, 0);
}

}  // namespace
}  // namespace folivant
