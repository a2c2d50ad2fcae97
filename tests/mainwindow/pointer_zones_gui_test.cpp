// The pointer without a held button over the real main window: over the
// page, the viewport and the control bar it brings in and sends away the
// auto-hiding control bar and media strip, and in full screen the menu bar
// and the scroll bars; over the bar it also ends the side list's edge drag
// and hides the magnifier.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_page_mouse.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "mainwindow/run_state.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

class PointerZonesTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    harness.store.ConfigLines[CfgControlBarPosition] = "0";
    window->Item("menuVerAmbos")->setChecked(true);
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    const std::string comic = docs.File("Pages.cbz");
    const testing::PageFiles files =
        testing::NumberedPages(3, [&](int i) { return testing::PlainPngPage(300, 400, qRgb(40 * i, 200, 90)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    Open(comic);
    ASSERT_EQ(CurrentPage, 1);
    // An auto-hiding bar at the left edge, out of view.
    ControlBarPinned = false;
    window->frmControles->show();
    window->LayoutToolbar();
    window->Form_Resize();
    QApplication::processEvents();
    Bar().move(-Bar().width(), Bar().y());
  }
  void TearDown() override {
    ControlBarPinned = true;
    RealOpeningTest::TearDown();
  }

  MainWindowPageMouse& Mouse() { return opening->Commands().PageMouse(); }
  MainWindowPageView& View() { return opening->ViewerSide().PageDisplay(); }
  QWidget* Page() { return window->ImageVisible; }
  QWidget* Viewport() { return window->pctImageVisible; }
  QFrame& Bar() { return *window->frmControles; }

  // A pointer move with no button held, delivered as the platform delivers
  // it: to the control under the pointer. `at` is in `over`'s pixels.
  void MoveOver(QWidget* over, QPoint at) { QTest::mouseMove(over, at); }
  // The same move handed straight to `to`, with nothing else run between
  // (the bar's slide timer stays where it is).
  void SendMove(QWidget* to, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, to->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(to, &move);
  }
  // The viewport's point (x, y) in pixels, as a point of the page picture.
  QPoint PagePoint(int x, int y) { return Page()->mapFrom(Viewport(), QPoint(x, y)); }
};

TEST_F(PointerZonesTest, TheBarSlidesOnceForEachCrossingOfItsNeighbourhood) {
  const int hidden = -Bar().width();
  // Within one bar thickness of the hidden bar's right edge (x = 0): near.
  const int near_x = Bar().width() / 2;
  const int far_x = 3 * Bar().width();
  ASSERT_LT(far_x, Page()->x()) << "the viewport's own area left of the page";

  SendMove(Viewport(), QPoint(far_x, 300));
  EXPECT_FALSE(window->PointerNearControlBar);
  EXPECT_EQ(Bar().x(), hidden);

  // Entering: the flag, and one slide whose first step is taken at once.
  SendMove(Viewport(), QPoint(near_x, 300));
  EXPECT_TRUE(window->PointerNearControlBar);
  EXPECT_TRUE(window->ControlBarSliding);
  const int stepped_in = Bar().x();
  EXPECT_GT(stepped_in, hidden);
  // Further moves inside start no second slide (which would step again).
  SendMove(Viewport(), QPoint(near_x + 3, 310));
  EXPECT_EQ(Bar().x(), stepped_in);

  // Leaving, over the page picture: one slide out.
  SendMove(Page(), PagePoint(Page()->x() + 20, 300));
  EXPECT_FALSE(window->PointerNearControlBar);
  const int stepped_out = Bar().x();
  EXPECT_LT(stepped_out, stepped_in);
  SendMove(Page(), PagePoint(Page()->x() + 40, 320));
  EXPECT_EQ(Bar().x(), stepped_out);

  // The slides run to their end on their own timer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ControlBarSliding; }, 5000));
  EXPECT_EQ(Bar().x(), hidden);
}

TEST_F(PointerZonesTest, APinnedOrHiddenBarDoesNotSlide) {
  const int near_x = Bar().width() / 2;
  const int far_x = 3 * Bar().width();
  // Pinned: the flag follows the pointer, the bar stays.
  ControlBarPinned = true;
  SendMove(Viewport(), QPoint(near_x, 300));
  EXPECT_TRUE(window->PointerNearControlBar);
  EXPECT_FALSE(window->ControlBarSliding);
  EXPECT_EQ(Bar().x(), -Bar().width());
  SendMove(Viewport(), QPoint(far_x, 300));
  EXPECT_FALSE(window->PointerNearControlBar);

  // Not shown at all: the pointer leaves the flag alone.
  ControlBarPinned = false;
  Bar().hide();
  SendMove(Viewport(), QPoint(near_x, 300));
  EXPECT_FALSE(window->PointerNearControlBar);
  EXPECT_FALSE(window->ControlBarSliding);
}

TEST_F(PointerZonesTest, MovesOverTheViewportAndThePageReachTheBarThroughThePlatform) {
  // The magnifier switched on and off again leaves the viewport tracking.
  window->Button("cmdModoZoom")->click();
  window->Button("cmdModoZoom")->click();
  ASSERT_FALSE(window->m_bModoZoom);
  MoveOver(Viewport(), QPoint(3 * Bar().width(), 300));
  EXPECT_FALSE(window->PointerNearControlBar);
  MoveOver(Viewport(), QPoint(Bar().width() / 2, 300));
  EXPECT_TRUE(window->PointerNearControlBar);
  MoveOver(Page(), QPoint(30, 300));
  EXPECT_FALSE(window->PointerNearControlBar);
}

TEST_F(PointerZonesTest, TheMediaStripFollowsThePointerOnlyInItsAutoHideModes) {
  // No player runs here: choosing a mode says so in a box.
  platform::ScopedMessageBoxAnswerer boxes;
  std::vector<std::string> strip;
  CommandTable::Scope media(window->Table());
  media.Bind("ShowMediaStrip", [&] { strip.push_back("show"); });
  media.Bind("HideMediaStrip", [&] { strip.push_back("hide"); });
  window->pctWinamp->resize(200, 40);
  const int client_height = window->centralWidget()->height();
  const int hbar = window->HScroll1->height();
  // The zone: up to 1.5 strip widths from the left, below the client height
  // less 1.3 strip heights and the horizontal bar's height.
  const int zone_top = client_height - 52 - hbar;
  ASSERT_LT(zone_top + 2, Viewport()->height());
  struct Case {
    const char* mode;
    bool follows;
  };
  const Case modes[] = {{"mnuWinampNone", false},
                        {"mnuWinampAutohide", true},
                        {"mnuWinampAutohideEvents", true},
                        {"mnuWinampVisible", false}};
  for (const Case& c : modes) {
    SCOPED_TRACE(c.mode);
    window->Item(c.mode)->trigger();
    ASSERT_TRUE(window->Item(c.mode)->isChecked());
    // The mode's search sizes the strip for its (empty) title: back to the
    // size the zone below is worked out for.
    window->pctWinamp->resize(200, 40);
    strip.clear();
    // The viewport left of the page, then the page, each in and out.
    SendMove(Viewport(), QPoint(10, zone_top + 2));
    SendMove(Viewport(), QPoint(10, zone_top));
    SendMove(Page(), PagePoint(299, zone_top + 2));
    SendMove(Page(), PagePoint(301, zone_top + 2));
    const std::vector<std::string> expected =
        c.follows ? std::vector<std::string>{"show", "hide", "show", "hide"} : std::vector<std::string>{};
    EXPECT_EQ(strip, expected);
  }
}

TEST_F(PointerZonesTest, OverTheBarItComesInEvenPinnedAndTheMagnifierHides) {
  // The bar's last ten pixels in view.
  Bar().move(-Bar().width() + 10, Bar().y());
  const QPoint on_bar(Bar().width() - 4, Bar().height() - 4);
  ControlBarPinned = true;
  window->Button("cmdModoZoom")->click();
  ASSERT_TRUE(window->m_bModoZoom);
  // The lens over the page's right side, away from the bar.
  MoveOver(Page(), QPoint(Page()->width() - 20, 200));
  ASSERT_TRUE(window->pctLupa->isVisible());
  ASSERT_EQ(window->centralWidget()->childAt(Bar().mapTo(window->centralWidget(), on_bar))->objectName().toStdString(), "frmControles");

  MoveOver(&Bar(), on_bar);
  EXPECT_TRUE(window->PointerNearControlBar);
  EXPECT_GT(Bar().x(), -Bar().width() + 10) << "slid in";
  EXPECT_FALSE(window->pctLupa->isVisible());
  window->Button("cmdModoZoom")->click();
}

// With the magnifier on, the lens lies under the pointer: its moves, over
// the frame or over its picture, bring the bar in and send it away as the
// page's do.
TEST_F(PointerZonesTest, MovesOverTheMagnifierLensSlideTheBar) {
  const int hidden = -Bar().width();
  window->Button("cmdModoZoom")->click();
  ASSERT_TRUE(window->m_bModoZoom);
  for (QWidget* lens : {static_cast<QWidget*>(window->pctLupa), static_cast<QWidget*>(window->ImageLupa)}) {
    SCOPED_TRACE(lens->objectName().toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ControlBarSliding; }, 5000));
    Bar().move(hidden, Bar().y());
    window->PointerNearControlBar = false;
    // The lens shown over the page, then put at the window's left edge,
    // where the hidden bar's neighbourhood begins.
    SendMove(Page(), QPoint(Page()->width() / 2, 200));
    ASSERT_TRUE(window->pctLupa->isVisible());
    // Level with the bar's middle, in the window's client pixels.
    const int y = Bar().mapTo(window->centralWidget(), QPoint(0, Bar().height() / 2)).y();
    window->pctLupa->move(0, y - window->pctLupa->height() / 2);
    ASSERT_GT(window->pctLupa->width(), 4 * Bar().width());

    // Near: the bar comes in, its first step at once.
    SendMove(lens, lens->mapFrom(window->centralWidget(), QPoint(Bar().width() / 2, y)));
    EXPECT_TRUE(window->PointerNearControlBar);
    EXPECT_TRUE(window->ControlBarSliding);
    EXPECT_GT(Bar().x(), hidden);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ControlBarSliding; }, 5000));
    EXPECT_EQ(Bar().x(), 0);

    // Away over the lens, which has followed the pointer: the bar goes.
    const QPoint far = lens->mapFrom(window->centralWidget(), QPoint(3 * Bar().width(), y));
    ASSERT_TRUE(lens->rect().contains(far)) << "the pointer is still over the lens";
    SendMove(lens, far);
    EXPECT_FALSE(window->PointerNearControlBar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ControlBarSliding; }, 5000));
    EXPECT_EQ(Bar().x(), hidden);
  }
  window->Button("cmdModoZoom")->click();
}

TEST_F(PointerZonesTest, OverTheBarTheSideListEdgeDragEnds) {
  for (int i = 0; i < 4; ++i) window->Item("MenuAumentar")->trigger();
  QApplication::processEvents();
  ASSERT_GT(View().Layout().State().VerticalScrollUnit, 0);
  Bar().move(-Bar().width() + 10, Bar().y());
  const QPoint on_bar(Bar().width() - 4, Bar().height() - 4);
  // The edge drag: the sizing pointer on the window, the vertical bar away.
  window->setCursor(Qt::SizeHorCursor);
  window->m_bResizingPageList = true;
  window->VScroll1->hide();
  SendMove(&Bar(), on_bar);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(window->m_bResizingPageList);
  EXPECT_TRUE(window->VScroll1->isVisibleTo(window));

  // Without the sizing pointer nothing of that is touched.
  window->m_bResizingPageList = true;
  window->VScroll1->hide();
  SendMove(&Bar(), on_bar + QPoint(0, -2));
  EXPECT_TRUE(window->m_bResizingPageList);
  EXPECT_FALSE(window->VScroll1->isVisibleTo(window));
}

TEST_F(PointerZonesTest, InFullScreenTheBarBringsTheMenusNearTheTop) {
  std::vector<bool> menu_hidden;
  Mouse().menu_bar_height = [] { return 300.0; };
  Mouse().set_menu_bar_hidden = [&](bool hidden) {
    menu_hidden.push_back(hidden);
    window->menuBar()->setVisible(!hidden);
  };
  window->m_bFullScreen = true;
  window->menuBar()->hide();
  Bar().move(0, Bar().y());
  const int button_end = window->Button("CmdGuardarGirada")->x() + 2 * window->Button("CmdGuardarGirada")->width();
  // In pixels: the menu height of 300 twips is 20; a hundredth of the
  // screen's height is less.
  ASSERT_EQ(View().TwipsPerPixelY(), 15);
  const int hundredth = (View().ScreenHeight() / 100 + 14) / 15;
  ASSERT_LT(hundredth, 20);
  struct Step {
    const char* position;
    QPoint at;
    std::vector<bool> calls;
  };
  const Step steps[] = {
      {"0", {5, 20}, {false}},                // within the menu height: shown
      {"0", {5, 10}, {}},                     // shown already
      {"0", {5, 21}, {true}},                 // below it: hidden again
      {"2", {button_end - 2, 1}, {}},         // a top bar, left of its end: only the topmost twip
      {"2", {button_end - 2, 0}, {false}},    //
      {"2", {button_end - 2, hundredth}, {true}},  // a hundredth of the screen down: hidden
      {"2", {button_end + 2, 20}, {false}},   // right of the end: the menu height
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.position) + " at " + std::to_string(step.at.x()) + "," +
                 std::to_string(step.at.y()));
    harness.store.ConfigLines[CfgControlBarPosition] = step.position;
    menu_hidden.clear();
    SendMove(&Bar(), step.at);
    EXPECT_EQ(menu_hidden, step.calls);
  }
  window->m_bFullScreen = false;
}

TEST_F(PointerZonesTest, ABarOnTheRightBringsTheScrollBarsOfAScrollingPage) {
  for (int i = 0; i < 4; ++i) window->Item("MenuAumentar")->trigger();
  QApplication::processEvents();
  const PageLayoutState& layout = View().Layout().State();
  ASSERT_GT(layout.VerticalScrollUnit, 0);
  ASSERT_GT(layout.HorizontalScrollUnit, 0);
  Bar().move(0, Bar().y());
  window->pctWinamp->resize(200, 40);
  for (const char* position : {"0", "1"}) {
    SCOPED_TRACE(position);
    harness.store.ConfigLines[CfgControlBarPosition] = position;
    window->VScroll1->hide();
    window->HScroll1->hide();
    window->pctWinamp->move(0, 0);
    SendMove(&Bar(), QPoint(Bar().width() - 2, Bar().height() - 2));
    const bool right = std::string(position) == "1";
    EXPECT_EQ(window->VScroll1->isVisibleTo(window), right);
    EXPECT_EQ(window->HScroll1->isVisibleTo(window), right);
    EXPECT_EQ(window->pctWinamp->y(),
              right ? window->centralWidget()->height() - 40 - window->HScroll1->height() : 0);
  }
}

}  // namespace
}  // namespace folivant
