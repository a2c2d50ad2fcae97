// The mouse buttons on the real main window's page view, with real mouse
// events and a clock the tests move by hand, over a 12-page comic made here.
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/mouse_actions.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_page_mouse.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_showing.h"
#include "viewer/transitions/transition_player.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

// Sends mouse events to the page view and checks what the bound action did to the page, the zoom,
// the scroll bars or the pointer. A test fills GetMouseActionTables, indexed by button and then by
// viewport half, and presses; a single click stays pending until At moves the clock and ticks the
// page mouse, while a drag acts during the move itself. The tables outlive a test, so SetUp saves
// and resets them and TearDown puts them back. This constant is the click wait, in the
// milliseconds of the clock given to SetClock.
constexpr std::int64_t kWait = 550;

class PageMouseTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    saved_tables = GetMouseActionTables();
    // Reset to a default value, so the actions in play are those the test itself assigns.
    GetMouseActionTables() = {};
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    // With the halves off, column 0 of the tables serves the whole viewport; the test of the
    // halves switches this on.
    harness.store.ConfigLines[CfgMouseByScreenHalf] = "0";
    window->Item("menuVerAmbos")->setChecked(true);
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    const std::string comic = docs.File("Twelve.cbz");
    // The colour arithmetic stays within a byte for 12 pages: page 12 gets red 240 and green 15.
    const testing::PageFiles files = testing::NumberedPages(
        12, [&](int i) { return testing::PlainPngPage(300, 400, qRgb(20 * i, 255 - 20 * i, 128)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    Open(comic);
    ASSERT_EQ(CurrentPage, 1);
    // The lambda reads the now member at each call, so assigning to it is enough to move the
    // clock.
    Mouse().SetClock([this] { return now; }, kWait);
    // The hide timer ticks only when a test says so.
    HideTimer().setInterval(3'600'000);
    // Logging the page number as well shows whether the menu ran before or after a page turn.
    Mouse().context_menu = [this] { log.push_back("menu at page " + std::to_string(CurrentPage)); };
  }
  void TearDown() override {
    GetMouseActionTables() = saved_tables;
    RealOpeningTest::TearDown();
  }

  MainWindowPageMouse& Mouse() { return opening->Commands().PageMouse(); }
  QWidget* Page() { return window->ImageVisible; }
  // Moves the clock and lets the waits that are due end.
  void At(std::int64_t t) {
    // The time has to change before Tick, which decides by the clock whether a wait is over.
    now = t;
    Mouse().Tick();
    QApplication::processEvents();
  }
  // A null widget means the page picture; a test passes the viewport to press at a point given in
  // the viewport's own coordinates.
  void Press(Qt::MouseButton button, QPoint at = {20, 30}, QWidget* on = nullptr) {
    QTest::mousePress(on ? on : Page(), button, Qt::NoModifier, at);
    QTest::mouseRelease(on ? on : Page(), button, Qt::NoModifier, at);
  }
  // The platform's double click: its second press arrives as a double-click
  // event.
  void DoubleClick(Qt::MouseButton button, QPoint at = {20, 30}) {
    Press(button, at);
    // The event is built by hand so that the second press arrives with the double-click type, and
    // it needs both the local and the global point.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, Page()->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(Page(), &dbl);
    QTest::mouseRelease(Page(), button, Qt::NoModifier, at);
  }

  // A pointer move over the page with `held` buttons.
  void Move(QPoint at, Qt::MouseButtons held) {
    // A move has no button of its own, so that argument is NoButton; the held set is what tells a
    // drag from a plain move.
    QMouseEvent move(QEvent::MouseMove, at, Page()->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(Page(), &move);
    QApplication::processEvents();
  }
  bool PointerHidden() {
    // Without WA_SetCursor, cursor() gives the parent's shape, so both tests are needed to know
    // that the page itself hides the pointer.
    return Page()->testAttribute(Qt::WA_SetCursor) && Page()->cursor().shape() == Qt::BlankCursor;
  }
  QTimer& HideTimer() { return resources->TimerCursorNull(); }

  MouseActionTables saved_tables;
  // A press at the start falls due at 1000 + 550 = 1550.
  std::int64_t now = 1000;
  std::vector<std::string> log;
};

TEST_F(PageMouseTest, ASingleClickActsOnlyWhenItsWaitEnds) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionNextPage;
  Press(Qt::LeftButton);
  // At 1549 the wait has one millisecond left, and the next step reaches 1550 exactly.
  At(1000 + kWait - 1);
  EXPECT_EQ(CurrentPage, 1);
  At(1000 + kWait);
  EXPECT_EQ(CurrentPage, 2);
}

TEST_F(PageMouseTest, ARightPressDuringALeftWaitActsFirst) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionNextPage;
  GetMouseActionTables().MouseClickActions[kMouseRight][0] = kActionContextMenu;
  Press(Qt::LeftButton);
  // The left press is due at 1550 and the right one, made at 1100, at 1650. At 1600 the left wait
  // is past its own time, yet nothing has run; at 1650 both run, the right one first, so the menu
  // still sees page 1.
  At(1100);
  Press(Qt::RightButton);
  At(1600);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(CurrentPage, 1);
  At(1650);
  EXPECT_EQ(log, (std::vector<std::string>{"menu at page 1"}));
  EXPECT_EQ(CurrentPage, 2);
}

TEST_F(PageMouseTest, ADoubleClickClaimsThePressAndZoomsAtTheFirstPressPoint) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionNextPage;
  GetMouseActionTables().MouseDoubleClickActions[kMouseLeft][0] = kActionZoomIn;
  MainWindowPageView& view = opening->ViewerSide().PageDisplay();
  const double before = view.Layout().State().ZoomFactorWidth;
  DoubleClick(Qt::LeftButton, {40, 50});
  // The zoom is checked before the clock moves: a double click does not wait as a single one does.
  EXPECT_NEAR(view.Layout().State().ZoomFactorWidth, before * 1.2, 1e-9);
  At(5000);
  EXPECT_EQ(CurrentPage, 1) << "the single click never runs";
  EXPECT_FALSE(Mouse().Sequencer().Waiting());
}

TEST_F(PageMouseTest, ZoomAtThePointerKeepsThePagePointUnderItAndCentringBringsItToTheMiddle) {
  GetMouseActionTables().MouseClickActions[kMouseRight][0] = kActionZoomIn;
  GetMouseActionTables().MouseClickActions[kMouseMiddle][0] = kActionCentreOnClick;
  MainWindowPageView& view = opening->ViewerSide().PageDisplay();
  // Four zoom steps make the page taller than the viewport; without something to scroll, the point
  // could not be kept in place.
  for (int i = 0; i < 4; ++i) window->Item("MenuAumentar")->trigger();
  QApplication::processEvents();
  ASSERT_GT(view.Layout().State().VerticalScrollUnit, 0);
  // A point low on the page, in the viewport's pixels.
  const QPoint pressed(100, 600);
  // Taken before the press because the zoom resizes and moves the page widget, after which the
  // same page point maps elsewhere.
  const QPoint in_viewport = Page()->mapTo(window->pctImageVisible, pressed);
  const double before = view.Layout().State().ZoomFactorWidth;
  Press(Qt::RightButton, pressed);
  At(2000);
  // At a ratio of 1.2 the point pressed at y 600 lies at y 720 in the enlarged picture.
  const double ratio = view.Layout().State().ZoomFactorWidth / before;
  ASSERT_NEAR(ratio, 1.2, 1e-9);
  // The same page point, now at `pressed` x ratio in the picture, lies
  // under the pointer again, to a scroll unit.
  const QPoint after = Page()->mapTo(window->pctImageVisible, QPoint(0, static_cast<int>(pressed.y() * ratio)));
  // The scroll unit is in twips, and dividing by the twips per pixel gives pixels. Scrolling goes
  // in whole units, so the point may miss by one unit, plus a pixel for rounding.
  const double unit_pixels = view.Layout().State().VerticalScrollUnit / view.TwipsPerPixelY();
  EXPECT_NEAR(after.y(), in_viewport.y(), unit_pixels + 1);

  // Centring: the pressed point comes to the middle of the viewport.
  const QPoint centre_press(100, 500);
  Press(Qt::MiddleButton, centre_press);
  At(3000);
  // Centring scrolls without zooming, so the pressed point is mapped again without a ratio.
  const QPoint centred = Page()->mapTo(window->pctImageVisible, centre_press);
  EXPECT_NEAR(centred.y(), window->pctImageVisible->height() / 2, unit_pixels + 1);
}

TEST_F(PageMouseTest, TheHalvesOfTheViewportChooseTheCode) {
  harness.store.ConfigLines[CfgMouseByScreenHalf] = "1";
  GetMouseActionTables().MouseClickActions[kMouseMiddle][0] = kActionNextPage;
  // Column 1 is the right half and column 0 the left, so one button turns pages in opposite
  // directions.
  GetMouseActionTables().MouseClickActions[kMouseMiddle][1] = kActionPreviousPage;
  opening->Viewer().GoToPage(5);
  ASSERT_EQ(CurrentPage, 5);
  const QPoint viewport_right = QPoint(window->pctImageVisible->width() - 5, 5);
  Press(Qt::MiddleButton, viewport_right, window->pctImageVisible);
  At(2000);
  EXPECT_EQ(CurrentPage, 4) << "right half";
  Press(Qt::MiddleButton, QPoint(5, 5), window->pctImageVisible);
  At(3000);
  EXPECT_EQ(CurrentPage, 5) << "left half";
  harness.store.ConfigLines[CfgMouseByScreenHalf] = "0";
  // The same point that went back a page now uses column 0 and goes on, from 5 to 6.
  Press(Qt::MiddleButton, viewport_right, window->pctImageVisible);
  At(4000);
  EXPECT_EQ(CurrentPage, 6) << "halves not told apart";
}

TEST_F(PageMouseTest, ALeftPressWhileTheControlBarSlidesChangesNothing) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionNextPage;
  GetMouseActionTables().MouseClickActions[kMouseRight][0] = kActionContextMenu;
  // This press gives LastButton a known value, so the check further down can tell that the left
  // press was not even noted.
  Press(Qt::RightButton);
  At(2000);
  log.clear();
  window->ControlBarSliding = true;
  Press(Qt::LeftButton);
  EXPECT_FALSE(Mouse().Sequencer().Waiting());
  EXPECT_EQ(Mouse().Sequencer().LastButton(), kMouseRight);
  At(5000);
  EXPECT_EQ(CurrentPage, 1);
  window->ControlBarSliding = false;
}

TEST_F(PageMouseTest, APageChangeDuringTheWaitActsOnTheNewPage) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionNextPage;
  Press(Qt::LeftButton);
  // The action works out its target when it runs, not when the button went down: 7 + 1 = 8, where
  // the page at the press would have given 2.
  opening->Viewer().GoToPage(7);
  At(2000);
  EXPECT_EQ(CurrentPage, 8);
}

TEST_F(PageMouseTest, ClosingTheWindowDuringTheWaitRunsNothingLater) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionNextPage;
  // The real clock with a short wait: the timer is what would end it.
  Mouse().SetClock([] { return QDateTime::currentMSecsSinceEpoch(); }, 20);
  Press(Qt::LeftButton);
  ASSERT_TRUE(Mouse().Sequencer().Waiting());
  // A QPointer turns null when its object is destroyed, which lets the test ask about the timer
  // after the window is gone.
  QPointer<const QTimer> wait = &Mouse().WaitTimer();
  ASSERT_TRUE(wait->isActive());
  opening.reset();
  harness.window.reset();
  // The plain pointer would dangle once the harness has released the window.
  window = nullptr;
  // The timer that would end the wait went with the window: nothing is
  // left to run the press.
  EXPECT_TRUE(wait.isNull());
  QApplication::processEvents();
  EXPECT_EQ(CurrentPage, 1);
}

TEST_F(PageMouseTest, DraggingScrollsAZoomedPageUnderThePointer) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionDragImage;
  MainWindowPageView& view = opening->ViewerSide().PageDisplay();
  for (int i = 0; i < 4; ++i) window->Item("MenuAumentar")->trigger();
  QApplication::processEvents();
  ASSERT_GT(view.Layout().State().VerticalScrollUnit, 0);
  // Position and scroll value are read before the press, as the base for the changes measured
  // below.
  const int top = Page()->y();
  const int value = window->VScroll1->value();
  QTest::mousePress(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
  EXPECT_EQ(Page()->cursor().shape(), Qt::ClosedHandCursor);
  // 20 pixels up: the grabbed point stays under the pointer.
  Move(QPoint(100, 280), Qt::LeftButton);
  // The pointer went from y 300 to 280 in the page's coordinates, so the page has to move by the
  // same 20 pixels to keep the grabbed point under it.
  EXPECT_EQ(Page()->y(), top - 20);
  EXPECT_GT(window->VScroll1->value(), value);
  // Far beyond the top of the range: snapped there, the page not turned.
  const int max = window->VScroll1->maximum();
  Move(QPoint(100, 200 - 100000), Qt::LeftButton);
  EXPECT_EQ(window->VScroll1->value(), max);
  // The scroll value times the unit gives the distance in twips, negative because the page's top
  // edge moves up as the bar goes down.
  EXPECT_NEAR(view.PagePictureTop(), -max * view.Layout().State().VerticalScrollUnit, 1);
  QTest::mouseRelease(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
  EXPECT_EQ(Page()->cursor().shape(), Qt::OpenHandCursor);
  At(5000);
  // A drag leaves no single click behind that could turn the page later.
  EXPECT_EQ(CurrentPage, 1);
}

TEST_F(PageMouseTest, APullBeyondTheThresholdTurnsOncePerPressAndLeavesTheSettingsFileAlone) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionDragImage;
  opening->Viewer().GoToPage(5);
  ASSERT_EQ(CurrentPage, 5);
  MainWindowPageView& view = opening->ViewerSide().PageDisplay();
  ASSERT_LE(view.Layout().State().VerticalScrollUnit, 0) << "the page fits";
  // Reads the settings file as raw bytes, so that any rewriting with different content shows.
  auto file = [this] {
    std::ifstream in(harness.path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  const std::string before = file();
  // The smaller of 65% of the picture's height and 30% of the screen's, turned from twips into
  // pixels. With 9000 and 15000 twips at 15 per pixel it is min(5850, 4500) / 15 = 300 pixels.
  const double threshold = std::min(view.PagePictureHeight() * 0.65, view.ScreenHeight() * 0.3) /
                           view.TwipsPerPixelY();
  QTest::mousePress(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
  // One pixel short must not turn the page. The cast drops a fraction, so the next move goes two
  // pixels over to be surely past the threshold.
  Move(QPoint(50, 10 + static_cast<int>(threshold) - 1), Qt::LeftButton);
  EXPECT_EQ(CurrentPage, 5);
  Move(QPoint(50, 10 + static_cast<int>(threshold) + 2), Qt::LeftButton);
  EXPECT_EQ(CurrentPage, 4) << "pulled down: back";
  Move(QPoint(50, 10 + static_cast<int>(threshold) * 3), Qt::LeftButton);
  EXPECT_EQ(CurrentPage, 4) << "one vertical turn per press";
  QTest::mouseRelease(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
  At(5000);
  // A new press may turn again: pushed up, forward.
  QTest::mousePress(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 600));
  // Starts low on the page to leave room for the push upwards, which goes from page 4 to 5.
  Move(QPoint(50, 600 - static_cast<int>(threshold) - 2), Qt::LeftButton);
  EXPECT_EQ(CurrentPage, 5);
  QTest::mouseRelease(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
  EXPECT_EQ(harness.store.Line(CfgTransitionType), "0");
  EXPECT_EQ(file(), before);
}

TEST_F(PageMouseTest, ADragTurnWithNoTransitionChosenShiftsThePagesAlongThePull) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionDragImage;
  MainWindowPageView& view = opening->ViewerSide().PageDisplay();
  std::vector<TransitionRequest> played;
  // Each request is copied into the list, so it can be compared after the transition has ended.
  view.transition_started = [&](const TransitionRequest& request) { played.push_back(request); };
  // Animation time moves only while a frame waits.
  double seconds = 0;
  view.SetTransitionClock(FrameClock{[&] { return seconds; },
                                     [&](double wait) {
                                       // A wait of zero or less still adds a millisecond;
                                       // otherwise a transition asking for no wait would see the
                                       // clock stand still.
                                       seconds += wait <= 0 ? 0.001 : wait;
                                       QCoreApplication::processEvents();
                                     }});
  auto file = [this] {
    std::ifstream in(harness.path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  struct Case {
    const char* name;
    const char* type;  // line 105 before the drag
    QPoint pull;       // from the grab point, in pixels beyond the threshold
    int page_after;
    TransitionRequest expected;
  };
  // The two drag turns share type 4 and speed 9: direction 1 goes with the vertical pull and 0
  // with the horizontal one. The chosen case keeps the type 7, direction 0 and speed 3 of its
  // settings lines.
  TransitionRequest down_back, left_forward, chosen;
  down_back.type = 4, down_back.direction = 1, down_back.speed = 9, down_back.backward = true;
  left_forward.type = 4, left_forward.direction = 0, left_forward.speed = 9, left_forward.forward = true;
  chosen.type = 7, chosen.direction = 0, chosen.speed = 3, chosen.backward = true;
  const Case cases[] = {
      {"pulled down: back, vertical", "0", {0, 1}, 4, down_back},
      {"pushed left: forward, horizontal", "0", {-1, 0}, 6, left_forward},
      {"a chosen transition plays as it stands", "7", {0, 1}, 4, chosen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness.store.ConfigLines[CfgTransitionType] = c.type;
    harness.store.ConfigLines[CfgTransitionDirection] = "0";
    harness.store.ConfigLines[CfgTransitionSpeed] = "3";
    // The change marks are cleared after the test's own edits, so any mark found at the end comes
    // from the drag.
    harness.store.ConfigLineChanged = {};
    harness.store.ConfigDirty = false;
    // A copy by value, taken before the drag, to compare the lines and their marks with
    // afterwards.
    const ConfigStore lines_before = harness.store;
    opening->Viewer().GoToPage(5);
    ASSERT_EQ(CurrentPage, 5);
    ASSERT_LE(view.Layout().State().VerticalScrollUnit, 0) << "the page fits";
    ASSERT_LE(view.Layout().State().HorizontalScrollUnit, 0);
    const std::string file_before = file();
    // The jump to page 5 may have started a transition of its own, so the list is emptied to count
    // the drag's alone.
    played.clear();
    // The same threshold as for a vertical pull, taken from the widths, with two pixels added to
    // get past it.
    const int tx = std::min(view.PagePictureWidth() * 0.65, view.ScreenWidth() * 0.3) / view.TwipsPerPixelX() + 2;
    const int ty = std::min(view.PagePictureHeight() * 0.65, view.ScreenHeight() * 0.3) / view.TwipsPerPixelY() + 2;
    const QPoint grab(view.PagePictureWidth() / view.TwipsPerPixelX() / 2, 10);
    QTest::mousePress(Page(), Qt::LeftButton, Qt::NoModifier, grab);
    // Each part of pull is -1, 0 or 1, so the product moves along one axis: {-1, 0} goes tx pixels
    // to the left and leaves y alone.
    Move(grab + QPoint(c.pull.x() * tx, c.pull.y() * ty), Qt::LeftButton);
    QTest::mouseRelease(Page(), Qt::LeftButton, Qt::NoModifier, grab);
    EXPECT_EQ(CurrentPage, c.page_after);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].type, c.expected.type);
    EXPECT_EQ(played[0].direction, c.expected.direction);
    EXPECT_EQ(played[0].speed, c.expected.speed);
    EXPECT_EQ(played[0].forward, c.expected.forward);
    EXPECT_EQ(played[0].backward, c.expected.backward);
    // The reader's transition lines were never touched, so nothing of them
    // reaches the file.
    EXPECT_EQ(harness.store.ConfigLines, lines_before.ConfigLines);
    EXPECT_EQ(harness.store.ConfigLineChanged, lines_before.ConfigLineChanged);
    EXPECT_FALSE(harness.store.ConfigDirty);
    EXPECT_EQ(file(), file_before);
    // The time is relative because the loop runs several times and the clock must keep going
    // forward.
    At(now + 5000);
  }
}

TEST_F(PageMouseTest, TheMoveThatTurnsThePageLeavesTheMagnifierWhereTheTurnPutIt) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionDragImage;
  opening->Viewer().GoToPage(5);
  ASSERT_EQ(CurrentPage, 5);
  MainWindowPageView& view = opening->ViewerSide().PageDisplay();
  ASSERT_LE(view.Layout().State().VerticalScrollUnit, 0) << "the page fits";
  window->Button("cmdModoZoom")->click();
  ASSERT_TRUE(window->m_bModoZoom);
  QWidget* lens = window->pctLupa;
  // Compares in the central widget's coordinates. A pixel of slack is allowed because the centre
  // of a rectangle with an even side falls between two pixels.
  const auto lens_centred_on = [&](QPoint at) {
    const QPoint expected = Page()->mapTo(window->centralWidget(), at);
    const QPoint centre = lens->geometry().center();
    return std::abs(centre.x() - expected.x()) <= 1 && std::abs(centre.y() - expected.y()) <= 1;
  };
  const int threshold = static_cast<int>(std::min(view.PagePictureHeight() * 0.65, view.ScreenHeight() * 0.3) /
                                         view.TwipsPerPixelY());
  QTest::mousePress(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
  // Short of the threshold the lens follows the held pointer.
  const QPoint short_of_it(50, 10 + threshold - 1);
  Move(short_of_it, Qt::LeftButton);
  ASSERT_EQ(CurrentPage, 5);
  EXPECT_TRUE(lens->isVisible());
  EXPECT_TRUE(lens_centred_on(short_of_it));
  // The turn's new layout hides the lens, and the move that turned the page
  // does not bring it back.
  Move(QPoint(50, 10 + threshold + 2), Qt::LeftButton);
  ASSERT_EQ(CurrentPage, 4);
  // The lens was visible one move earlier, so it is this turn that hid it.
  EXPECT_FALSE(lens->isVisible());
  // The next move of the same drag places it again.
  const QPoint next(50, 10 + threshold + 20);
  // The pointer is 18 pixels further on, but this press has had its turn, so the page stays at 4
  // while the lens follows.
  Move(next, Qt::LeftButton);
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_TRUE(lens->isVisible());
  EXPECT_TRUE(lens_centred_on(next));
  QTest::mouseRelease(Page(), Qt::LeftButton, Qt::NoModifier, next);
  At(5000);
}

TEST_F(PageMouseTest, AButtonThatDoesNotDragNeitherScrollsNorTurns) {
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionDragImage;
  // The left button is bound to dragging at the same time, so the test also shows that the held
  // button's own action decides.
  GetMouseActionTables().MouseClickActions[kMouseRight][0] = kActionNothing;
  opening->Viewer().GoToPage(5);
  QTest::mousePress(Page(), Qt::RightButton, Qt::NoModifier, QPoint(50, 10));
  Move(QPoint(50, 650), Qt::RightButton);
  EXPECT_EQ(CurrentPage, 5);
}

TEST_F(PageMouseTest, TheRestingPointerHidesAndAMoveBeyondTheFilterShowsIt) {
  Move(QPoint(100, 100), Qt::NoButton);
  EXPECT_TRUE(HideTimer().isActive());
  // Called directly because SetUp made the interval an hour; the call hides the pointer and stops
  // the timer.
  Mouse().TimerCursorNull_Timer();
  EXPECT_TRUE(PointerHidden());
  EXPECT_FALSE(HideTimer().isActive());
  // Jitter keeps it hidden and does not start the timer.
  Move(QPoint(103, 98), Qt::NoButton);
  // The jitter of 3 and 2 pixels comes to 45 and 30 twips at 15 twips per pixel, within the
  // filter.
  EXPECT_TRUE(PointerHidden());
  EXPECT_FALSE(HideTimer().isActive());
  // 24 pixels are 360 twips.
  Move(QPoint(124, 100), Qt::NoButton);
  EXPECT_FALSE(PointerHidden());
  EXPECT_TRUE(HideTimer().isActive());

  // In magnifier mode it never hides.
  window->Button("cmdModoZoom")->click();
  ASSERT_TRUE(window->m_bModoZoom);
  Mouse().TimerCursorNull_Timer();
  // The pointer was visible when this mode began, so the timer's call must leave it so.
  EXPECT_FALSE(PointerHidden());
  window->Button("cmdModoZoom")->click();
  ASSERT_FALSE(window->m_bModoZoom);

  // Nor during a drag (the closed hand).
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionDragImage;
  // The page must be large enough to scroll for the drag to have somewhere to go.
  for (int i = 0; i < 4; ++i) window->Item("MenuAumentar")->trigger();
  QApplication::processEvents();
  QTest::mousePress(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
  Mouse().TimerCursorNull_Timer();
  EXPECT_EQ(Page()->cursor().shape(), Qt::ClosedHandCursor);
  QTest::mouseRelease(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
}

TEST_F(PageMouseTest, InFullScreenTheScrollBarsFollowThePointerToTheEdges) {
  for (int i = 0; i < 4; ++i) window->Item("MenuAumentar")->trigger();
  QApplication::processEvents();
  MainWindowPageView& view = opening->ViewerSide().PageDisplay();
  ASSERT_GT(view.Layout().State().VerticalScrollUnit, 0);
  std::vector<bool> menu_hidden;
  Mouse().menu_bar_height = [] { return 300.0; };
  // Records each request as well as carrying it out, so that repeated requests with the same value
  // would show in the list.
  Mouse().set_menu_bar_hidden = [&](bool hidden) {
    menu_hidden.push_back(hidden);
    window->menuBar()->setVisible(!hidden);
  };
  // The flag is set directly, so the window keeps its size and the points computed below stay
  // valid.
  window->m_bFullScreen = true;
  window->menuBar()->show();
  window->VScroll1->hide();
  // The page picture's point at the viewport's right edge, a pixel inside.
  const QPoint right_edge = Page()->mapFrom(window->pctImageVisible, QPoint(window->pctImageVisible->width() - 1, 100));
  Move(right_edge, Qt::NoButton);
  // isVisibleTo asks about the bar relative to the window, so the answer does not depend on
  // whether the window itself is on screen.
  EXPECT_TRUE(window->VScroll1->isVisibleTo(window));
  EXPECT_TRUE(window->VScroll1->isEnabled());
  // Mapped through the viewport because the enlarged page is offset in it; a fixed page point
  // could lie outside the visible part.
  const QPoint middle = Page()->mapFrom(window->pctImageVisible, QPoint(200, 200));
  Move(middle, Qt::NoButton);
  EXPECT_FALSE(window->VScroll1->isVisibleTo(window));
  ASSERT_FALSE(menu_hidden.empty()) << "far below the top the menus go";
  EXPECT_EQ(menu_hidden, std::vector<bool>{true}) << "once";
  // Out of full screen the pointer leaves the bars alone.
  window->m_bFullScreen = false;
  // The same point brought the bar up in full screen, so the flag alone makes the difference.
  Move(right_edge, Qt::NoButton);
  EXPECT_FALSE(window->VScroll1->isVisibleTo(window));
}

}  // namespace
}  // namespace folivant
