// The real main window scrolling a comic made here and opened through the
// real engine: the bars' smooth scroll timed on an injected clock, the
// presses at the bottom that turn the page, the line jump in its three
// manners, and every move stopped by a close or a new document.
#include "mainwindow/main_window_scrolling.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "platform/clock.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

std::string PngPage(int width, int height) { return testing::PlainPngPage(width, height, qRgb(200, 100, 50)); }

// Fixture for the scrolling tests. SetUp fixes each setting the scrolling reads here and builds
// the comic but does not open it, so a test can change settings or menu items before the page is
// laid out. Time moves only when a test advances the fake clock, and most tests call Tick by hand
// after doing so.
class MainWindowScrollingTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    harness.store.ConfigLines[CfgMangaDirection] = "0";
    harness.store.ConfigLines[CfgSmoothScrolling] = "0";
    harness.store.ConfigLines[CfgSoftLineJump] = "0";
    // Four presses at the bottom are counted without effect and the fifth turns the page; the
    // press counts in the tests below rest on this value.
    harness.store.ConfigLines[CfgScrollAttemptsToTurn] = "4";
    harness.store.ConfigLines[CfgLineJumpLevel] = "10";
    harness.store.ConfigLines[CfgLineJumpBase] = "1";
    GetConfigGlobals().RefreshPeriodMs = 1;
    GetConfigGlobals().ScrollSpeedDivisor = 2.9;
    // Pages at 100 %, larger than the viewport both ways.
    window->Item("MenuVista100")->setChecked(true);
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    // Lets the resize and show take effect before a test opens a comic and the page is measured
    // against the viewport.
    QApplication::processEvents();
    comic = docs.File("Tall.cbz");
    testing::PageFiles files;
    // Three pages, so that page 1 has a next one and page 3 is the last. At 1200 by 3000 pixels
    // they overhang the 900 by 700 window in both directions.
    for (int i = 0; i < 3; ++i) files.push_back({"p" + std::to_string(i + 1) + ".png", PngPage(1200, 3000)});
    ASSERT_TRUE(testing::MakeZip(comic, files));
  }

  MainWindowPageView& View() { return opening->ViewerSide().PageDisplay(); }
  MainWindowScrolling& Scrolling() { return View().Scrolling(); }
  // Read-only on purpose: a test that must change the layout state goes through
  // View().Layout().State() instead.
  const PageLayoutState& Layout() { return View().Layout().State(); }
  QScrollBar& V() { return *window->VScroll1; }
  QScrollBar& H() { return *window->HScroll1; }
  // The page moves opposite to the bar: value 0 puts its top at 0, and a larger value gives a
  // negative top, the value times the twips of one bar unit.
  int TopFor(int value) { return WholeTwips(-value * Layout().VerticalScrollUnit); }
  int LeftFor(int value) { return WholeTwips(-value * Layout().HorizontalScrollUnit); }

  // A failed ASSERT in here ends this helper alone, not the test that called it; a caller that
  // must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE. The two units must be positive
  // because a page that fits has none to scroll by.
  void OpenComic() {
    Open(comic);
    ASSERT_EQ(CurrentPage, 1);
    ASSERT_GT(Layout().VerticalScrollUnit, 0);
    ASSERT_GT(Layout().HorizontalScrollUnit, 0);
    ASSERT_EQ(ScrollingOf(*window), &Scrolling());
  }

  // Runs the animation's ticks `ms` apart until it ends; how many ran.
  int RunTicks(int ms, int limit = 1000) {
    int ticks = 0;
    // The limit keeps a move that never ends from hanging the test. With nothing moving the loop
    // is skipped and the result is 0.
    while (Scrolling().Animating() && ticks < limit) {
      clock.AdvanceMs(ms);
      Scrolling().Tick();
      ++ticks;
    }
    return ticks;
  }

  platform::FakeClock clock;
  // Declared after the clock it points to, so it is destroyed first and the override never
  // outlives its clock.
  platform::ScopedClockOverride use_clock{&clock};
  std::string comic;
};

TEST_F(MainWindowScrollingTest, WithoutSmoothScrollingOrWhenTheProgramSetsTheBarsThePageJumps) {
  OpenComic();
  struct Case {
    const char* smooth;
    bool by_program;
  };
  // Each case has a single reason to jump: smooth scrolling off, or smooth scrolling on with the
  // bar set by the program.
  for (const Case& c : {Case{"0", false}, Case{"1", true}}) {
    SCOPED_TRACE(std::string("smooth ") + c.smooth + (c.by_program ? ", by program" : ""));
    harness.store.ConfigLines[CfgSmoothScrolling] = c.smooth;
    View().Layout().State().ScrollChangedByProgram = c.by_program;
    // Goes to whichever end the bar is not at, since a scroll bar reports no change when it is
    // given the value it already has.
    const int value = V().value() == V().maximum() ? 0 : V().maximum();
    V().setValue(value);
    View().Layout().State().ScrollChangedByProgram = false;
    EXPECT_FALSE(Scrolling().Animating());
    EXPECT_EQ(View().PagePictureTop(), TopFor(value));
  }
}

TEST_F(MainWindowScrollingTest, ASmoothScrollArrivesWhenItsTimeIsUpHoweverSlowTheFrames) {
  OpenComic();
  harness.store.ConfigLines[CfgSmoothScrolling] = "1";
  const int target = TopFor(V().maximum());
  // The whole overhang at divisor 2.9 takes 580 ms.
  const double overhang = V().maximum() * Layout().VerticalScrollUnit;
  ASSERT_GT(overhang / 200, 25.0);
  for (int frame_ms : {10, 250}) {
    SCOPED_TRACE(frame_ms);
    // In the second pass the bar still stands at the bottom, so this starts a smooth scroll back
    // up, which the ticks below finish. In the first pass it is already at 0 and nothing runs.
    V().setValue(0);
    RunTicks(10);
    ASSERT_EQ(View().PagePictureTop(), 0);
    const std::int64_t start = clock.MonotonicMs();
    V().setValue(V().maximum());
    EXPECT_TRUE(Scrolling().Animating());
    EXPECT_EQ(View().PagePictureTop(), 0) << "the page has not moved yet";
    clock.AdvanceMs(frame_ms);
    Scrolling().Tick();
    EXPECT_LT(View().PagePictureTop(), 0);
    EXPECT_GT(View().PagePictureTop(), target);
    RunTicks(frame_ms);
    EXPECT_EQ(View().PagePictureTop(), target);
    // The move can end only on a tick, so it may overrun its 200 x 2.9 = 580 ms by up to one
    // frame. With 250 ms frames the ticks fall at 250, 500 and 750, within the 830 allowed.
    EXPECT_LE(clock.MonotonicMs() - start, 580 + frame_ms);
  }
}

TEST_F(MainWindowScrollingTest, PressesAtTheBottomTurnThePageAfterTheConfiguredAttempts) {
  OpenComic();
  while (V().value() < V().maximum()) Scrolling().StepVertical(true, 4);
  EXPECT_EQ(View().PagePictureTop(), TopFor(V().maximum()));
  for (int press = 1; press <= 3; ++press) Scrolling().StepVertical(true, 4);
  EXPECT_EQ(Scrolling().ScrollEndPresses(), 3);
  // A step up and back starts the count again.
  Scrolling().StepVertical(false, 4);
  Scrolling().StepVertical(true, 4);
  // The step back down moved the bar, so it is not a press at the bottom and the count stays at 0.
  EXPECT_EQ(Scrolling().ScrollEndPresses(), 0);
  for (int press = 1; press <= 4; ++press) Scrolling().StepVertical(true, 4);
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_EQ(Scrolling().ScrollEndPresses(), 4);
  // The fifth press finds the count already at the configured four and turns the page, which then
  // starts at its top with a fresh count.
  Scrolling().StepVertical(true, 4);
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_EQ(V().value(), 0);
  EXPECT_EQ(View().PagePictureTop(), TopFor(0));
  EXPECT_EQ(Scrolling().ScrollEndPresses(), 0);
}

TEST_F(MainWindowScrollingTest, ThePageBarsArrowKeysStepTheOtherBar) {
  OpenComic();
  // The handler takes the key by reference and sets it to 0 when it has used it up.
  int key = Qt::Key_Down;
  Scrolling().HScroll1_KeyDown(key, Qt::NoModifier);
  EXPECT_EQ(key, 0) << "consumed";
  EXPECT_EQ(V().value(), V().singleStep());
  key = Qt::Key_Right;
  Scrolling().VScroll1_KeyDown(key, Qt::NoModifier);
  EXPECT_EQ(key, Qt::Key_Right) << "left to others";
  EXPECT_EQ(H().value(), H().singleStep());
  EXPECT_EQ(View().PagePictureLeft(), LeftFor(H().singleStep()));
}

// The keyboard's arrows go through the same step as the bars' own keys:
// real key presses scroll a part of the screen at a time, count the presses
// at the bottom and turn the page after the configured four; Left and Right
// never turn.
TEST_F(MainWindowScrollingTest, ArrowKeysScrollToTheEndThenTurnAfterTheConfiguredPresses) {
  OpenComic();
  int presses = 0;
  // The bound of 500 ends the loop if the key presses stop reaching the bar.
  while (V().value() < V().maximum() && presses < 500) {
    QTest::keyClick(window, Qt::Key_Down);
    ++presses;
  }
  ASSERT_EQ(V().value(), V().maximum());
  EXPECT_GT(presses, 1) << "a step is a part of the screen, not the whole page";
  // The press that reached the bottom moved the bar, so the count starts from 0 here and all four
  // presses leave page 1 on view.
  for (int press = 1; press <= 4; ++press) {
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(CurrentPage, 1) << press;
  }
  QTest::keyClick(window, Qt::Key_Down);
  EXPECT_EQ(CurrentPage, 2);

  for (int press = 0; press < 200 && H().value() < H().maximum(); ++press) QTest::keyClick(window, Qt::Key_Right);
  ASSERT_EQ(H().value(), H().maximum());
  // Six presses are more than the five that would turn the page if Right were counted as Down is.
  for (int press = 0; press < 6; ++press) QTest::keyClick(window, Qt::Key_Right);
  EXPECT_EQ(CurrentPage, 2);
}

TEST_F(MainWindowScrollingTest, APageThatFitsTurnsOnTheFirstPress) {
  window->Item("MenuVista100")->setChecked(false);
  window->Item("menuVerAmbos")->setChecked(true);
  // Opened directly, because OpenComic insists on positive scroll units and a page that fits has
  // none.
  Open(comic);
  ASSERT_LE(Layout().VerticalScrollUnit, 0);
  Scrolling().StepVertical(true, 4);
  EXPECT_EQ(CurrentPage, 2);
}

TEST_F(MainWindowScrollingTest, WhileTheDragSetsTheBarsTheirHandlersDoNothing) {
  OpenComic();
  Scrolling().DragSettingScrollBars = true;
  V().setValue(10);
  EXPECT_EQ(View().PagePictureTop(), 0);
  Scrolling().DragSettingScrollBars = false;
  // A different value from the 10 above, as setting 10 again would report no change and the
  // handler would not run.
  V().setValue(11);
  EXPECT_EQ(View().PagePictureTop(), TopFor(11));
}

TEST_F(MainWindowScrollingTest, TheLineJumpReturnsToTheStartEdgeStepsDownAndTurnsAtTheBottom) {
  for (bool manga : {false, true}) {
    SCOPED_TRACE(manga ? "manga" : "western");
    harness.store.ConfigLines[CfgMangaDirection] = manga ? "1" : "0";
    OpenComic();
    // Starts halfway across, so that reaching either edge takes a real move: the left one for
    // western reading, the right one for manga.
    H().setValue(H().maximum() / 2);
    Scrolling().SaltoDeLinea();
    EXPECT_FALSE(Scrolling().LineJumpBusy());
    EXPECT_EQ(H().value(), manga ? H().maximum() : 0);
    // Half the page's height, in bar units.
    const int step = LineJumpStepUnits(10, true, View().PagePictureHeight(), 0, Layout().VerticalScrollUnit, false);
    ASSERT_GT(step, 0);
    ASSERT_LT(step, V().maximum());
    EXPECT_EQ(V().value(), step);
    EXPECT_EQ(View().PagePictureTop(), TopFor(step));
    Scrolling().SaltoDeLinea();
    // Two steps of half the page add up to its full height, but the bar covers just the part that
    // overhangs the viewport, so the second jump stops at the maximum. The third finds the page at
    // its bottom and turns it.
    EXPECT_EQ(V().value(), V().maximum()) << "held at the bottom";
    Scrolling().SaltoDeLinea();
    EXPECT_EQ(CurrentPage, 2);
    EXPECT_EQ(V().value(), 0);
    EXPECT_DOUBLE_EQ(GetConfigGlobals().ScrollSpeedDivisor, 2.9);
  }
}

TEST_F(MainWindowScrollingTest, TheLineJumpOnTheWindowBasis) {
  harness.store.ConfigLines[CfgLineJumpBase] = "0";
  harness.store.ConfigLines[CfgLineJumpLevel] = "5";
  OpenComic();
  Scrolling().SaltoDeLinea();
  // A quarter of the window's height over 1.09.
  const double expected = 5 * View().WindowHeight() / (Layout().VerticalScrollUnit * 1.09 * 20);
  // The bar holds whole numbers, so the result may differ from the exact figure by up to half a
  // unit.
  EXPECT_NEAR(V().value(), expected, 0.5);
}

TEST_F(MainWindowScrollingTest, TheLastPagesBottomStopsTheLineJump) {
  OpenComic();
  ASSERT_TRUE(opening->Viewer().GoToPage(3));
  V().setValue(V().maximum());
  // Enabled by force, so that staying on page 3 cannot be put down to this item being disabled.
  window->Item("MenuSiguiente")->setEnabled(true);
  Scrolling().SaltoDeLinea();
  EXPECT_EQ(CurrentPage, 3);
  EXPECT_FALSE(Scrolling().LineJumpBusy());
}

TEST_F(MainWindowScrollingTest, TheSoftLineJumpAnimatesAcrossThenDown) {
  harness.store.ConfigLines[CfgSoftLineJump] = "1";
  // The soft jump must animate under both settings, also when ordinary bar moves do not.
  for (const char* smooth : {"1", "0"}) {
    SCOPED_TRACE(std::string("smooth ") + smooth);
    harness.store.ConfigLines[CfgSmoothScrolling] = smooth;
    OpenComic();
    H().setValue(H().maximum());
    // With smooth scrolling on, the move to the right edge is itself animated and has to finish
    // before the jump; with it off the page is already there and no tick runs.
    RunTicks(10);
    ASSERT_EQ(View().PagePictureLeft(), LeftFor(H().maximum()));
    Scrolling().SaltoDeLinea();
    EXPECT_TRUE(Scrolling().LineJumpBusy());
    clock.AdvanceMs(10);
    Scrolling().Tick();
    EXPECT_LT(View().PagePictureLeft(), 0) << "still on its way across";
    EXPECT_EQ(V().value(), 0) << "down only after across";
    // A second jump meanwhile is turned away.
    Scrolling().SaltoDeLinea();
    const int ticks = RunTicks(10);
    EXPECT_GT(ticks, 1);
    EXPECT_FALSE(Scrolling().LineJumpBusy());
    EXPECT_EQ(View().PagePictureLeft(), 0);
    const int step = LineJumpStepUnits(10, true, View().PagePictureHeight(), 0, Layout().VerticalScrollUnit, false);
    // A second jump let through would have carried the bar on to its maximum.
    EXPECT_EQ(V().value(), step) << "one jump, not two";
    EXPECT_EQ(View().PagePictureTop(), TopFor(step));
    EXPECT_DOUBLE_EQ(GetConfigGlobals().ScrollSpeedDivisor, 2.9);
  }
}

TEST_F(MainWindowScrollingTest, ANewDocumentOrACloseStopsEveryMove) {
  harness.store.ConfigLines[CfgSoftLineJump] = "1";
  enum class Ending { NewDocument, Close };
  for (Ending ending : {Ending::NewDocument, Ending::Close}) {
    SCOPED_TRACE(static_cast<int>(ending));
    for (const char* smooth : {"1", "0"}) {
      SCOPED_TRACE(std::string("smooth ") + smooth);
      // Off while the page is put at its right edge, so the one move under way later is the line
      // jump's. The setting under test comes after that.
      harness.store.ConfigLines[CfgSmoothScrolling] = "0";
      // The close in an earlier pass hid the window, so it is shown again.
      window->show();
      QApplication::processEvents();
      ASSERT_NO_FATAL_FAILURE(OpenComic());
      H().setValue(H().maximum());
      harness.store.ConfigLines[CfgSmoothScrolling] = smooth;
      Scrolling().SaltoDeLinea();
      clock.AdvanceMs(10);
      Scrolling().Tick();
      ASSERT_TRUE(Scrolling().Animating());
      if (ending == Ending::NewDocument) {
        // Opening the same file again counts as a new document. The test runs no tick after it,
        // and the page must stand where the bars say, with no shift left from the broken-off move.
        Open(comic);
        EXPECT_FALSE(Scrolling().Animating());
        EXPECT_FALSE(Scrolling().LineJumpBusy());
        EXPECT_EQ(View().PagePictureTop(), TopFor(V().value()));
        EXPECT_EQ(View().PagePictureLeft(), LeftFor(H().value()));
      } else {
        window->close();
        clock.AdvanceMs(10);
        QApplication::processEvents();
        // A tick arriving after the close must find nothing to move.
        Scrolling().Tick();
        EXPECT_FALSE(Scrolling().Animating());
        EXPECT_FALSE(Scrolling().LineJumpBusy());
      }
      EXPECT_DOUBLE_EQ(GetConfigGlobals().ScrollSpeedDivisor, 2.9);
    }
  }
}

TEST_F(MainWindowScrollingTest, ThePageViewGoingDuringAMoveTakesItsMoveWithIt) {
  harness.store.ConfigLines[CfgSoftLineJump] = "1";
  harness.store.ConfigLines[CfgSmoothScrolling] = "1";
  OpenComic();
  Scrolling().SaltoDeLinea();
  ASSERT_TRUE(Scrolling().Animating());
  // A QPointer turns null when its object is destroyed, so both can be checked after the reset
  // without touching freed memory.
  QPointer<MainWindowScrolling> scrolling = &Scrolling();
  QPointer<const QTimer> ticks = &Scrolling().TickTimer();
  ASSERT_TRUE(ticks->isActive());
  // From here on View() and Scrolling() must not be called, as both reach their objects through
  // `opening`.
  opening.reset();
  EXPECT_TRUE(scrolling.isNull());
  EXPECT_EQ(ScrollingOf(*window), nullptr);
  // The divisor is a global that outlives the page view, so a move cut short must still leave the
  // configured value behind.
  EXPECT_DOUBLE_EQ(GetConfigGlobals().ScrollSpeedDivisor, 2.9);
  // No tick is left to reach the window: the timer went with the move.
  EXPECT_TRUE(ticks.isNull());
}

}  // namespace
}  // namespace folivant
