// Full screen on the real main window, offscreen, over a 12-page comic made
// here and monitors described by the test: entering and leaving through the
// item and the keys, the rectangle it covers, the menu bar over it called
// back by the pointer and by a lone Alt, the page badge, and the control
// bar that hides only in full screen.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <functional>
#include <string>
#include <utility>

#include "app/config_lines.h"
#include "app/monitor_geometry.h"
#include "app/mouse_actions.h"
#include "app/shortcut_tables.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_page_mouse.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/fake_slide_ticker.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

// Monitors of 1920 x 1080 pixels at 15 twips per pixel; the first is the
// primary.
DisplayLayout Monitors(std::vector<MonitorRect> monitors) {
  DisplayLayout layout;
  layout.enumerated = true;
  layout.monitors = std::move(monitors);
  layout.screen_width = 28800;
  layout.screen_height = 16200;
  return layout;
}
const MonitorRect kPrimary{0, 0, 1920, 1080};
const MonitorRect kRight{1920, 0, 3840, 1080};

class FullScreenTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    harness.display_layout = [this] { return monitors; };
    RealOpeningTest::SetUp();
    saved_tables = GetMouseActionTables();
    GetMouseActionTables() = {};
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    harness.store.ConfigLines[CfgFullScreenAllMonitors] = "0";
    harness.store.ConfigLines[CfgFullScreenPageNumber] = "1";
    window->Item("menuVerAmbos")->setChecked(true);
    window->Item("menuPermitirDeformarAlAjustar")->setChecked(true);
    window->Item("menuPermitirAmpliarAlAjustar")->setChecked(true);
    window->Item("menuDoublePage")->setChecked(false);
    window->show();
    // A normal window at a known place (the stored geometry may have
    // maximised it); the resize stores its geometry.
    window->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    window->move(100, 50);
    window->resize(900, 700);
    QApplication::processEvents();
    const std::string comic = docs.File("Twelve.cbz");
    const testing::PageFiles files = testing::NumberedPages(
        12, [&](int i) { return testing::PlainPngPage(300, 400, qRgb(20 * i, 255 - 20 * i, 128)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    Open(comic);
    ASSERT_EQ(CurrentPage, 1);
    ASSERT_TRUE(window->Item("MenuFullScreen")->isEnabled());
    // The bar pinned at the left, in view.
    window->Item("mnuBloquearBarraSoloFullScreen")->setChecked(false);
    harness.store.ConfigLines[CfgControlBarLock] = "0";
    ControlBarPinned = true;
    window->frmControles->show();
    window->LayoutToolbar();
    QApplication::processEvents();
    ASSERT_EQ(window->frmControles->x(), 0);
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    GetMouseActionTables() = saved_tables;
    ControlBarPinned = true;
    RealOpeningTest::TearDown();
  }

  void ToggleThroughTheItem() {
    window->Item("MenuFullScreen")->trigger();
    QApplication::processEvents();
  }
  bool Frameless() const { return (window->windowFlags() & Qt::FramelessWindowHint) != 0; }
  bool MenusShown() const {
    return window->menuBar()->isVisible() && window->Item("MenuArchivo")->isVisible() &&
           window->Item("MenuConfig")->isVisible() && window->Item("MenuInfo")->isVisible();
  }
  // The stored normal geometry, lines 111 to 114.
  std::vector<std::string> GeometryLines() const {
    const ConfigLineArray& lines = harness.store.ConfigLines;
    return {lines[CfgWindowLeft], lines[CfgWindowTop], lines[CfgWindowWidth], lines[CfgWindowHeight]};
  }
  // A pointer move over the page picture at a point of the viewport.
  void MoveOverViewport(QPoint at) {
    QWidget* page = window->ImageVisible;
    const QPoint local = page->mapFrom(window->pctImageVisible, at);
    QMouseEvent move(QEvent::MouseMove, local, page->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    QApplication::processEvents();
  }

  DisplayLayout monitors = Monitors({kPrimary, kRight});
  MouseActionTables saved_tables;
  // The control bar's slide clock, for the tests that set it (it outlives
  // the window).
  testing::FakeSlideTicker ticks;
};

TEST_F(FullScreenTest, TheItemEntersAndAltEnterAndEscapeLeaveRestoringTheWindowExactly) {
  window->Item("menuVerLista")->setChecked(true);
  window->pct_FPVisible = true;
  window->pct_FP->show();
  window->Form_Resize();
  QApplication::processEvents();
  const QRect normal = window->geometry();
  const QPoint normal_position = window->pos();
  // Every layout of the normal window stores its geometry.
  EXPECT_EQ(GeometryLines(), (std::vector<std::string>{"1500", "750", "13500", "10500"}));
  const QPoint viewport_corner = window->pctImageVisible->mapToGlobal(QPoint(0, 0));

  for (const char* leave_by : {"Escape", "Alt+Enter"}) {
    SCOPED_TRACE(leave_by);
    ToggleThroughTheItem();
    ASSERT_TRUE(window->m_bFullScreen);
    EXPECT_FALSE(window->m_bPasandoAFullScreen);
    EXPECT_TRUE(window->Item("MenuFullScreen")->isChecked());
    EXPECT_TRUE(Frameless());
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1920, 1080)) << "the monitor under the window";
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_FALSE(MenusShown());
    EXPECT_FALSE(window->VScroll1->isVisibleTo(window));
    EXPECT_FALSE(window->HScroll1->isVisibleTo(window));
    EXPECT_FALSE(window->pct_FP->isVisibleTo(window));
    EXPECT_FALSE(window->pct_FPVisible);
    EXPECT_FALSE(window->Item("menuVerLista")->isEnabled());
    EXPECT_TRUE(window->Item("menuVerLista")->isChecked());
    const int bar = window->frmControles->width();
    EXPECT_EQ(window->pctImageVisible->geometry(), QRect(bar, 0, 1920 - bar, 1080)) << "beside the pinned bar";
    EXPECT_TRUE(window->pctNumeroImagen->isVisible());
    EXPECT_EQ(window->lblNumeroImagen->text().toStdString(), " 01/12 ");
    // The full-screen rectangle is never stored as the normal one.
    EXPECT_EQ(GeometryLines(), (std::vector<std::string>{"1500", "750", "13500", "10500"}));
    // The page is fitted to the larger area, its aspect kept (line 213).
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ImageVisible->height() == 1080; }, 5000));
    EXPECT_EQ(window->ImageVisible->width(), 810);

    if (std::string(leave_by) == "Escape") {
      QTest::keyClick(window, Qt::Key_Escape);
    } else {
      QTest::keyClick(window, Qt::Key_Return, Qt::AltModifier);
    }
    QApplication::processEvents();
    ASSERT_FALSE(window->m_bFullScreen);
    EXPECT_FALSE(window->Item("MenuFullScreen")->isChecked());
    EXPECT_FALSE(Frameless());
    EXPECT_EQ(window->geometry(), normal);
    EXPECT_EQ(window->pos(), normal_position);
    EXPECT_EQ(window->pctImageVisible->mapToGlobal(QPoint(0, 0)), viewport_corner);
    EXPECT_TRUE(MenusShown());
    EXPECT_TRUE(window->pct_FP->isVisibleTo(window));
    EXPECT_TRUE(window->pct_FPVisible);
    EXPECT_TRUE(window->Item("menuVerLista")->isEnabled());
    EXPECT_FALSE(window->pctNumeroImagen->isVisible());
    EXPECT_FALSE(window->windowTitle().isEmpty());
    EXPECT_EQ(GeometryLines(), (std::vector<std::string>{"1500", "750", "13500", "10500"}));
  }
}

// The switch processes events: a second request that arrives meanwhile is
// ignored, and the window ends in the state the first one asked for.
TEST_F(FullScreenTest, ARequestArrivingDuringTheSwitchIsIgnored) {
  const std::pair<const char*, std::function<void()>> requests[] = {
      {"item", [this] { window->Item("MenuFullScreen")->trigger(); }},
      {"Alt+Enter", [this] { QTest::keyClick(window, Qt::Key_Return, Qt::AltModifier); }},
  };
  for (const auto& [name, request] : requests) {
    SCOPED_TRACE(name);
    bool delivered = false;
    for (const bool on : {true, false}) {
      SCOPED_TRACE(on);
      delivered = false;
      QMetaObject::invokeMethod(
          window,
          [&delivered, request = request] {
            delivered = true;
            request();
          },
          Qt::QueuedConnection);
      ToggleThroughTheItem();
      ASSERT_TRUE(delivered);
      EXPECT_EQ(window->m_bFullScreen, on);
      EXPECT_EQ(window->Item("MenuFullScreen")->isChecked(), on);
      EXPECT_EQ(Frameless(), on);
      EXPECT_EQ(MenusShown(), !on);
      EXPECT_EQ(window->pctNumeroImagen->isVisible(), on);
    }
  }
}

TEST_F(FullScreenTest, AMaximisedWindowIsMaximisedAgainWithItsNormalRectangle) {
  const QRect normal = window->geometry();
  window->setWindowState(Qt::WindowMaximized);
  QApplication::processEvents();
  ASSERT_TRUE(window->isMaximized());
  ToggleThroughTheItem();
  EXPECT_FALSE(window->isMaximized());
  EXPECT_EQ(window->geometry(), QRect(0, 0, 1920, 1080));
  // The remembered rectangle is the normal one, not the maximised one.
  EXPECT_EQ(window->m_lSavedWidth, 900 * 15);
  EXPECT_EQ(window->m_lSavedHeight, 700 * 15);
  ToggleThroughTheItem();
  EXPECT_TRUE(window->isMaximized());
  EXPECT_EQ(window->normalGeometry(), normal);
  EXPECT_EQ(harness.store.ConfigLines[CfgWindowMaximised], "1");
}

TEST_F(FullScreenTest, CoversTheWindowsMonitorOrEveryMonitorOfTheRow) {
  struct Case {
    const char* what;
    const char* all_monitors;
    QPoint window_at;
    QRect expected;
  };
  const Case cases[] = {
      {"on the primary", "0", {100, 50}, {0, 0, 1920, 1080}},
      {"on the right monitor", "0", {2000, 100}, {1920, 0, 1920, 1080}},
      {"corner on no monitor: the primary", "0", {100, 1200}, {0, 0, 1920, 1080}},
      {"over all monitors", "1", {2000, 100}, {0, 0, 3840, 1080}},
  };
  for (const Case& c : cases) {
    harness.store.ConfigLines[CfgFullScreenAllMonitors] = c.all_monitors;
    window->move(c.window_at);
    QApplication::processEvents();
    ToggleThroughTheItem();
    EXPECT_EQ(window->geometry(), c.expected) << c.what;
    ToggleThroughTheItem();
    EXPECT_EQ(window->pos(), c.window_at) << c.what;
  }
}

TEST_F(FullScreenTest, ThePointerAtTheTopBringsTheMenuBarAndSendsItAway) {
  ToggleThroughTheItem();
  ASSERT_FALSE(MenusShown());
  const QPoint viewport_corner = window->pctImageVisible->mapToGlobal(QPoint(0, 0));
  const int middle = window->pctImageVisible->width() / 2;

  MoveOverViewport(QPoint(middle, 0));
  ASSERT_TRUE(MenusShown());
  // Measured over the frameless window: the menu bar's own height.
  EXPECT_EQ(window->m_lMenuBarHeight, window->menuBar()->height() * 15);
  EXPECT_GT(window->m_lMenuBarHeight, 15);
  // The page stays where it was on the screen under the menu bar.
  EXPECT_EQ(window->pctImageVisible->mapToGlobal(QPoint(0, 0)), viewport_corner);

  // Within the dead band it stays; well below it the menus go again.
  MoveOverViewport(QPoint(middle, window->menuBar()->height() + 2));
  EXPECT_TRUE(MenusShown());
  MoveOverViewport(QPoint(middle, 500));
  EXPECT_FALSE(MenusShown());
  EXPECT_EQ(window->pctImageVisible->mapToGlobal(QPoint(0, 0)), viewport_corner);

  // Leaving full screen with the menus called up keeps them.
  MoveOverViewport(QPoint(middle, 0));
  ASSERT_TRUE(MenusShown());
  ToggleThroughTheItem();
  EXPECT_TRUE(MenusShown());
}

TEST_F(FullScreenTest, ALoneAltOpensTheFirstMenuAndLeavingKeepsTheMenus) {
  // Out of full screen a lone Alt opens nothing.
  QTest::keyClick(window, Qt::Key_Alt);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  ToggleThroughTheItem();
  ASSERT_FALSE(MenusShown());
  QTest::keyClick(window, Qt::Key_Alt);
  QApplication::processEvents();
  EXPECT_TRUE(MenusShown());
  EXPECT_EQ(window->menuBar()->activeAction(), window->Item("MenuArchivo"));
  EXPECT_TRUE(window->Menu("MenuArchivo")->isVisible());
  EXPECT_FALSE(window->m_bMenuByAltKey);
  EXPECT_FALSE(window->m_bChangingMenuBar);
  window->Menu("MenuArchivo")->close();

  // While a change started by Alt runs, another Alt does not break in.
  window->SetMenuBarHidden(true);
  window->m_bChangingMenuBar = true;
  window->m_bMenuByAltKey = true;
  window->SetMenuBarHidden(false);
  EXPECT_FALSE(MenusShown());
  window->m_bChangingMenuBar = false;
  window->m_bMenuByAltKey = false;

  ToggleThroughTheItem();
  EXPECT_TRUE(MenusShown());
  EXPECT_FALSE(window->Menu("MenuArchivo")->isVisible());
}

TEST_F(FullScreenTest, TheBadgeFollowsLine27AndItsItems) {
  struct Case {
    const char* item;
    const char* line;
    bool shown;
    bool timer;
  };
  const Case cases[] = {{"menuVerNumeroPagNo", "0", false, false},
                        {"menuVerNumeroPagYes", "1", true, false},
                        {"menuVerNumeroPagAuto", "2", true, true}};
  QTimer& timer = resources->timerAutoHidePagFullSc();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    timer.stop();
    // Chosen out of full screen: the line, the mark, no badge.
    window->Item(c.item)->trigger();
    EXPECT_EQ(harness.store.ConfigLines[CfgFullScreenPageNumber], c.line);
    EXPECT_TRUE(window->Item(c.item)->isChecked());
    EXPECT_FALSE(window->pctNumeroImagen->isVisible());
    timer.stop();
    ToggleThroughTheItem();
    EXPECT_EQ(window->pctNumeroImagen->isVisible(), c.shown);
    EXPECT_EQ(timer.isActive(), c.timer);
    // Chosen in full screen: at once.
    window->Item("menuVerNumeroPagNo")->trigger();
    EXPECT_FALSE(window->pctNumeroImagen->isVisible());
    window->Item(c.item)->trigger();
    EXPECT_EQ(window->pctNumeroImagen->isVisible(), c.shown);
    ToggleThroughTheItem();
    EXPECT_FALSE(window->pctNumeroImagen->isVisible());
  }
  // The automatic badge goes when its timer ticks.
  ToggleThroughTheItem();
  ASSERT_TRUE(window->pctNumeroImagen->isVisible());
  timer.start(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->pctNumeroImagen->isVisible(); }, 5000));
}

TEST_F(FullScreenTest, ABarHidingOnlyInFullScreenSlidesOutAndBackIn) {
  QFrame& bar = *window->frmControles;
  window->Item("mnuBloquearBarraSoloFullScreen")->trigger();
  ASSERT_TRUE(ControlBarPinned);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.x() == 0; }, 5000));
  const int pinned_length = bar.height();

  ToggleThroughTheItem();
  EXPECT_FALSE(ControlBarPinned);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.x() == -bar.width(); }, 5000)) << bar.x();
  EXPECT_LT(bar.height(), pinned_length) << "the short bar of an auto-hiding bar";
  EXPECT_EQ(window->pctImageVisible->x(), 0) << "the page takes the whole screen";

  ToggleThroughTheItem();
  EXPECT_TRUE(ControlBarPinned);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.x() == 0; }, 5000)) << bar.x();
  EXPECT_EQ(bar.height(), pinned_length);
  EXPECT_EQ(window->pctImageVisible->x(), bar.width());

  // With the bar always pinned, full screen leaves it in place: on a clock
  // the test ticks, no slide starts, and running out whatever tick is
  // armed leaves the bar.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ControlBarSliding; }, 5000));
  window->SetControlBarClock(&ticks);
  window->Item("mnuBloquearBarraSoloFullScreen")->trigger();
  ToggleThroughTheItem();
  ASSERT_TRUE(window->m_bFullScreen);
  EXPECT_TRUE(ControlBarPinned);
  EXPECT_FALSE(window->ControlBarSliding);
  EXPECT_EQ(ticks.RunOut(), 0);
  EXPECT_EQ(bar.x(), 0);
}

// The bar hiding only in full screen: entered by F6, the bar slides out;
// the pointer at the left edge slides it in over the unfinished slide-out;
// Esc leaves full screen while both are under way, and the pointer is
// elsewhere by then. The bar ends in view, pinned. The slides tick only
// when the test says so.
TEST_F(FullScreenTest, LeavingFullScreenWhileTheBarSlidesLeavesItInView) {
  QFrame& bar = *window->frmControles;
  window->SetControlBarClock(&ticks);
  ApplyShortcutDefaults(harness.store.ConfigLines, 0);
  window->Item("mnuBloquearBarraSoloFullScreen")->trigger();
  ASSERT_TRUE(ControlBarPinned);
  ticks.RunOut();
  ASSERT_EQ(bar.x(), 0);

  QTest::keyClick(window, Qt::Key_F6);
  ASSERT_TRUE(window->m_bFullScreen);
  ASSERT_FALSE(ControlBarPinned);
  ASSERT_TRUE(window->ControlBarSliding);
  ticks.Fire();
  ticks.Fire();
  const int sliding_out = bar.x();
  ASSERT_LT(sliding_out, 0);
  ASSERT_GT(sliding_out, -bar.width());

  MoveOverViewport(QPoint(2, 300));
  ASSERT_TRUE(window->PointerNearControlBar);
  ticks.Fire();
  ASSERT_GT(bar.x(), sliding_out) << "sliding in";
  ASSERT_TRUE(window->ControlBarSliding);

  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_FALSE(window->m_bFullScreen);
  EXPECT_TRUE(ControlBarPinned);
  MoveOverViewport(QPoint(window->pctImageVisible->width() / 2, 300));
  EXPECT_FALSE(window->PointerNearControlBar);
  ticks.RunOut();
  EXPECT_FALSE(window->ControlBarSliding);
  EXPECT_EQ(bar.x(), 0);
  EXPECT_TRUE(bar.isVisible());
}

TEST_F(FullScreenTest, TheDoubleClickActionTogglesFullScreen) {
  GetMouseActionTables().MouseDoubleClickActions[kMouseLeft][0] = kActionFullScreen;
  PressOutcome outcome;
  outcome.kind = PressOutcome::Kind::DoubleClick;
  outcome.control = PressControl::Page;
  outcome.button = kMouseLeft;
  opening->Commands().PageMouse().Actions().Run(outcome);
  QApplication::processEvents();
  EXPECT_TRUE(window->m_bFullScreen);
  opening->Commands().PageMouse().Actions().Run(outcome);
  QApplication::processEvents();
  EXPECT_FALSE(window->m_bFullScreen);
}

TEST_F(FullScreenTest, TheStartAndMonitorItemsStoreTheirLines) {
  window->Item("mnuInitFullScreen")->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgStartFullScreen], window->Item("mnuInitFullScreen")->isChecked() ? "1" : "0");
  window->Item("mnuInitFullScreen")->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgStartFullScreen], window->Item("mnuInitFullScreen")->isChecked() ? "1" : "0");

  // Two monitors, in full screen: the new area at once.
  ToggleThroughTheItem();
  ASSERT_EQ(window->geometry().width(), 1920);
  QAction* all = window->Item("MenuFullScreenMultiMonitor");
  ASSERT_FALSE(all->isChecked());
  all->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgFullScreenAllMonitors], "1");
  EXPECT_TRUE(window->m_bFullScreen);
  EXPECT_EQ(window->geometry(), QRect(0, 0, 3840, 1080));
  all->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgFullScreenAllMonitors], "0");
  EXPECT_EQ(window->geometry(), QRect(0, 0, 1920, 1080));
  ToggleThroughTheItem();

  // One monitor: the choice is kept, with a warning.
  monitors = Monitors({kPrimary});
  platform::ScopedMessageBoxAnswerer answerer;
  all->trigger();
  EXPECT_TRUE(all->isChecked());
  EXPECT_EQ(harness.store.ConfigLines[CfgFullScreenAllMonitors], "1");
  ASSERT_EQ(answerer.shown().size(), 1u);
  EXPECT_EQ(answerer.shown()[0].text, "This setting has only effect for more than one monitor");
  EXPECT_EQ(answerer.shown()[0].icon, platform::MsgIcon::Exclamation);
}

// Line 80 asks for full screen at the start: the window's first show, which
// runs its load, ends in full screen over the monitor.
TEST(FullScreenStart, TheFirstShowOpensTheWindowInFullScreen) {
  testing::MainWindowHarness harness;
  harness.display_layout = [] { return Monitors({kPrimary, kRight}); };
  harness.WriteConfiguration({{CfgStartFullScreen, "1"}, {CfgWindowMaximised, "0"}});
  const std::string document = harness.dir.File("start.cbz");
  testing::WriteBytes(document, "not opened here");
  harness.window = std::make_unique<frmMain>(harness.Context(document));
  frmMain& window = *harness.window;
  window.show();
  // Once the document's path has answered, on a worker.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.m_bFullScreen; }, 5000));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window.geometry(), QRect(0, 0, 1920, 1080));
  EXPECT_FALSE(window.menuBar()->isVisible());
  harness.window.reset();
}

// The start document on a mount that does not answer: the window shows at
// once without asking the mount itself, and goes to full screen once the
// mount answers; a document that is not there leaves it as it is.
TEST(FullScreenStart, ADocumentOnAHeldMountHoldsNoWindowAndFullScreenFollowsItsAnswer) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/start.cbz", "not opened here");
  for (const bool there : {true, false}) {
    SCOPED_TRACE(there ? "there" : "missing");
    testing::MainWindowHarness harness;
    harness.display_layout = [] { return Monitors({kPrimary, kRight}); };
    harness.WriteConfiguration({{CfgStartFullScreen, "1"}, {CfgWindowMaximised, "0"}});
    mount.Hold();
    harness.window =
        std::make_unique<frmMain>(harness.Context(mount.Slow() + (there ? "/start.cbz" : "/missing.cbz")));
    frmMain& window = *harness.window;
    testing::InterfaceLatency latency;
    window.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(mount.WaitForWaiting(1)) << "the document's path was not asked on a worker";
    EXPECT_FALSE(window.m_bFullScreen);
    const std::chrono::milliseconds longest = latency.Longest();
    mount.Release();
    if (there) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return window.m_bFullScreen; }, 5000));
    } else {
      QTest::qWait(200);
      EXPECT_FALSE(window.m_bFullScreen);
    }
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    harness.window.reset();
  }
}

}  // namespace
}  // namespace folivant
