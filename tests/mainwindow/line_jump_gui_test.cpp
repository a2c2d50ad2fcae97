// The line jump on the real main window offscreen: the keyboard's Space,
// the mouse action "line jump" and the slide show set to advance by line
// jumps all move down a tall page shown at fit width, by the same step,
// instead of turning the page.
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/config_lines.h"
#include "app/mouse_actions.h"
#include "app/shortcut_tables.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_page_mouse.h"
#include "mainwindow/main_window_scrolling.h"
#include "platform/clock.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

constexpr std::int64_t kClickWait = 550;

class LineJumpTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    saved_tables = GetMouseActionTables();
    GetMouseActionTables() = {};
    ApplyShortcutDefaults(harness.store.ConfigLines, 0);
    harness.store.ConfigLines[CfgMouseByScreenHalf] = "0";
    harness.store.ConfigLines[CfgSmoothScrolling] = "0";
    harness.store.ConfigLines[CfgSoftLineJump] = "0";
    harness.store.ConfigLines[CfgLineJumpLevel] = "10";
    harness.store.ConfigLines[CfgLineJumpBase] = "1";
    ShowForReading();
    const std::string comic = docs.File("Tall.cbz");
    const testing::PageFiles files = testing::NumberedPages(
        4, [](int i) { return testing::PlainPngPage(200, 3000, qRgb(40 * i, 255 - 40 * i, 128)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    Open(comic);
    ASSERT_EQ(CurrentPage, 1);
    Mouse().SetClock([this] { return now; }, kClickWait);
    // Only ShowTick() drives the show, on the injected clock.
    resources->TimerAutoShow().blockSignals(true);
    // Fit width: the tall page scrolls from its top.
    Key(Qt::Key_F11);
    ASSERT_TRUE(window->Item("MenuVerAncho")->isChecked());
    ASSERT_GT(window->VScroll1->maximum(), 0);
    ASSERT_EQ(window->VScroll1->value(), 0);
  }
  void TearDown() override {
    GetMouseActionTables() = saved_tables;
    RealOpeningTest::TearDown();
  }

  MainWindowPageMouse& Mouse() { return opening->Commands().PageMouse(); }

  // Runs a scroll animation started by the last input to its end.
  void RunScrolling() { testing::FinishScrolling(*window, clock); }
  void Key(Qt::Key key) {
    QTest::keyClick(window, key);
    RunScrolling();
  }
  void ClickPage(Qt::MouseButton button) {
    QTest::mousePress(window->ImageVisible, button, Qt::NoModifier, QPoint(20, 30));
    QTest::mouseRelease(window->ImageVisible, button, Qt::NoModifier, QPoint(20, 30));
    // The click acts when its wait for a second click ends.
    now += kClickWait + 1;
    Mouse().Tick();
    RunScrolling();
  }
  void ShowTick() {
    clock.AdvanceMs(100);
    opening->Commands().Show().TimerAutoShow_Timer();
    RunScrolling();
  }

  platform::FakeClock clock;
  platform::ScopedClockOverride clock_override{&clock};
  MouseActionTables saved_tables;
  std::int64_t now = 1000;
};

enum class Input { Space, MouseAction, SlideShow };

class LineJumpPaths : public LineJumpTest, public ::testing::WithParamInterface<Input> {
 protected:
  void Prepare() {
    switch (GetParam()) {
      case Input::Space:
        return;
      case Input::MouseAction:
        GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionLineJump;
        return;
      case Input::SlideShow:
        harness.store.ConfigLines[CfgSlideshowByLineJump] = "1";
        GetConfigGlobals().PageTimes.assign(kMaxPageTimes + 1, 1.0);
        Key(Qt::Key_F5);
        ASSERT_TRUE(window->Item("menuAutoShow")->isChecked());
        return;
    }
  }
  void Run() {
    switch (GetParam()) {
      case Input::Space:
        return Key(Qt::Key_Space);
      case Input::MouseAction:
        return ClickPage(Qt::LeftButton);
      case Input::SlideShow:
        // A page time of one second: the eleventh tick advances.
        for (int tick = 0; tick <= 10; ++tick) ShowTick();
        return;
    }
  }
};

// Every input takes the keyboard's step down the page, twice (the second
// to the page's bottom at most), and stays on page 1.
TEST_P(LineJumpPaths, MovesDownTheTallPageAsTheKeyboardDoes) {
  QScrollBar& bar = *window->VScroll1;
  Key(Qt::Key_Space);
  const int step = bar.value();
  ASSERT_GT(step, 0);
  ASSERT_LT(step, bar.maximum()) << "a jump leaves the page's bottom to the next one";
  ASSERT_EQ(CurrentPage, 1);
  bar.setValue(0);
  QApplication::processEvents();

  Prepare();
  Run();
  EXPECT_EQ(CurrentPage, 1) << "the page is not turned";
  EXPECT_EQ(bar.value(), step);
  Run();
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_EQ(bar.value(), std::min(2 * step, bar.maximum()));
}

INSTANTIATE_TEST_SUITE_P(Inputs, LineJumpPaths,
                         ::testing::Values(Input::Space, Input::MouseAction, Input::SlideShow),
                         [](const ::testing::TestParamInfo<Input>& info) {
                           switch (info.param) {
                             case Input::Space: return std::string("Space");
                             case Input::MouseAction: return std::string("MouseAction");
                             case Input::SlideShow: return std::string("SlideShow");
                           }
                           return std::string();
                         });

}  // namespace
}  // namespace folivant
