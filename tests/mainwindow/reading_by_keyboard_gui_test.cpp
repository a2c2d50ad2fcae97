// Reading a comic with the keyboard alone, on the real main window offscreen:
// a 20-page comic made here, opened through the real engine, read with the
// default shortcut keys (real key events), the arrows, the line jump, the
// zoom keys and the slide show on an injected clock. Each step checks the
// page shown, the fit checks and the scroll position.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/config_lines.h"
#include "app/shortcut_tables.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_scrolling.h"
#include "mainwindow/main_window_viewer.h"
#include "platform/clock.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

// A tall page (it scrolls at fit width) in a colour of its own.
std::string TallPage(int number) {
  return testing::PlainPngPage(300, 1200, qRgb(10 * number, 255 - 10 * number, 128));
}

class ReadingByKeyboardTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ApplyShortcutDefaults(harness.store.ConfigLines, 0);
    harness.store.ConfigLines[CfgSlideshowByLineJump] = "0";
    harness.store.ConfigLines[CfgSmoothScrolling] = "0";
    harness.store.ConfigLines[CfgSoftLineJump] = "0";
    harness.store.ConfigLines[CfgScrollAttemptsToTurn] = "2";
    harness.store.ConfigLines[CfgLineJumpLevel] = "10";
    harness.store.ConfigLines[CfgLineJumpBase] = "1";
    ShowForReading();
    comic = docs.File("Twenty.cbz");
    const testing::PageFiles files = testing::NumberedPages(20, [&](int i) { return TallPage(i); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    // Only Tick() below drives the show, on the injected clock.
    resources->TimerAutoShow().blockSignals(true);
  }

  void Key(Qt::Key key) {
    QTest::keyClick(window, key);
    // A line jump or smooth move runs on the window's own timer: run it to
    // its end on the injected clock.
    testing::FinishScrolling(*window, clock);
  }

  PageLayoutState& Layout() { return opening->ViewerSide().PageDisplay().Layout().State(); }
  QScrollBar& V() { return *window->VScroll1; }

  void ShowTick() {
    clock.AdvanceMs(100);
    opening->Commands().Show().TimerAutoShow_Timer();
    QApplication::processEvents();
  }

  platform::FakeClock clock;
  platform::ScopedClockOverride clock_override{&clock};
  std::string comic;
};

TEST_F(ReadingByKeyboardTest, AComicReadToTheEndWithTheKeyboard) {
  Open(comic);
  ASSERT_EQ(CurrentPage, 1);

  // F11: fit width; the tall page scrolls from the top.
  Key(Qt::Key_F11);
  EXPECT_EQ(CheckedFit(), "MenuVerAncho");
  ASSERT_GT(V().maximum(), 0);
  EXPECT_EQ(V().value(), 0);

  // Space: the line jump moves down the page (a screenful at most), not
  // to the next page.
  Key(Qt::Key_Space);
  EXPECT_GT(V().value(), 0);
  EXPECT_EQ(CurrentPage, 1);

  // Down to the bottom, two presses counted there, the third turns.
  for (int press = 0; press < 500 && V().value() < V().maximum(); ++press) Key(Qt::Key_Down);
  ASSERT_EQ(V().value(), V().maximum());
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(CurrentPage, 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_EQ(V().value(), 0) << "the new page starts at its top";

  // PageDown and PageUp turn whole pages.
  Key(Qt::Key_PageDown);
  EXPECT_EQ(CurrentPage, 3);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(CurrentPage, 2);
  // On to the end; the last page stays.
  for (int press = 0; press < 40 && CurrentPage < 20; ++press) Key(Qt::Key_PageDown);
  EXPECT_EQ(CurrentPage, 20);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(CurrentPage, 20);
  // Home and End.
  Key(Qt::Key_Home);
  EXPECT_EQ(CurrentPage, 1);
  Key(Qt::Key_End);
  EXPECT_EQ(CurrentPage, 20);

  // F10 100 %, F9 twice in, F8 twice out: back to exactly 100 %.
  Key(Qt::Key_F10);
  EXPECT_EQ(CheckedFit(), "MenuVista100");
  Key(Qt::Key_F9);
  Key(Qt::Key_F9);
  EXPECT_DOUBLE_EQ(Layout().ZoomFactorWidth, 1.44);
  EXPECT_EQ(CheckedFit(), "");
  Key(Qt::Key_F8);
  Key(Qt::Key_F8);
  EXPECT_EQ(Layout().ZoomFactorWidth, 1.0);
  EXPECT_EQ(CheckedFit(), "MenuVista100");
  // F12 fit width and height.
  Key(Qt::Key_F12);
  EXPECT_EQ(CheckedFit(), "menuVerAmbos");

  // Page 12 (the page-number dialog is its own window), then F5 runs the
  // slide show over three pages, a second each; Esc does not stop it, F5
  // does.
  opening->Viewer().GoToPage(12, 0, true, false, false, false, false, false, true);
  ASSERT_EQ(CurrentPage, 12);
  GetConfigGlobals().PageTimes.assign(kMaxPageTimes + 1, 1.0);
  Key(Qt::Key_F5);
  EXPECT_TRUE(window->Item("menuAutoShow")->isChecked());
  for (int page = 13; page <= 15; ++page) {
    for (int tick = 0; tick <= 10; ++tick) ShowTick();
    EXPECT_EQ(CurrentPage, page);
  }
  Key(Qt::Key_Escape);
  EXPECT_TRUE(window->Item("menuAutoShow")->isChecked());
  Key(Qt::Key_F5);
  EXPECT_FALSE(window->Item("menuAutoShow")->isChecked());
  for (int tick = 0; tick < 30; ++tick) ShowTick();
  EXPECT_EQ(CurrentPage, 15);
}

}  // namespace
}  // namespace folivant
