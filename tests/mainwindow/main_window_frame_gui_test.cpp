// The real window's frame offscreen: where the page viewport, the control
// bar and its buttons go for each bar position, pinned and auto-hiding.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/fake_slide_ticker.h"
#include "tests/mainwindow/main_window_harness.h"

namespace folivant {
namespace {

using testing::MainWindowHarness;

class MainWindowFrameTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DocumentKind = kDocumentNone;
    ControlBarPinned = true;
  }

  // The window with the bar at `position` ("0" left, "1" right, "2" top)
  // and the lock line `lock`, shown at 900 x 600 with its bar laid out.
  frmMain& Open(const char* position, const char* lock, const char* badge = "1") {
    harness.WriteConfiguration(
        {{CfgControlBarPosition, position}, {CfgControlBarLock, lock}, {CfgFullScreenPageNumber, badge}});
    frmMain& window = harness.Open();
    window.resize(900, 600);
    window.show();
    window.frmControles->show();
    window.LayoutToolbar();
    window.Form_Resize();
    QApplication::processEvents();
    return window;
  }

  int ClientWidth(const frmMain& window) const { return window.centralWidget()->width(); }

  // The bar's slide clock, for the tests that set it (it outlives the
  // window).
  testing::FakeSlideTicker ticks;
  MainWindowHarness harness;
};

TEST_F(MainWindowFrameTest, PinnedBarStandsBesideOrAboveThePage) {
  {
    frmMain& window = Open("0", "0");
    const QRect bar = window.frmControles->geometry();
    const QRect view = window.pctImageVisible->geometry();
    EXPECT_EQ(bar.left(), 0);
    EXPECT_EQ(view.left(), bar.width());
    EXPECT_EQ(view.right() + 1, ClientWidth(window));
    EXPECT_GT(bar.height(), 2000) << "a pinned bar is a strip longer than the window";
    EXPECT_LT(window.Button("cmdSig")->y(), window.Button("cmdAnt")->y()) << "next page heads a column";
    EXPECT_EQ(window.VScroll1->geometry().right() + 1, ClientWidth(window));
  }
  {
    frmMain& window = Open("1", "0");
    const QRect bar = window.frmControles->geometry();
    const QRect view = window.pctImageVisible->geometry();
    EXPECT_EQ(bar.right() + 1, ClientWidth(window));
    EXPECT_EQ(view.left(), 0);
    EXPECT_EQ(view.width(), bar.left());
    // Wider than a left bar by the vertical scroll bar.
    EXPECT_GT(bar.width(), window.VScroll1->sizeHint().width());
  }
  {
    frmMain& window = Open("2", "0");
    const QRect bar = window.frmControles->geometry();
    const QRect view = window.pctImageVisible->geometry();
    EXPECT_EQ(bar.top(), 0);
    EXPECT_EQ(view.top(), bar.height());
    EXPECT_EQ(view.width(), ClientWidth(window));
    EXPECT_LT(window.Button("cmdAnt")->x(), window.Button("cmdSig")->x()) << "previous page heads a row";
    EXPECT_EQ(window.Button("cmdSig")->y(), window.Button("cmdFilter")->y());
  }
}

TEST_F(MainWindowFrameTest, AutoHidingBarLeavesThePageTheWholeClientArea) {
  frmMain& window = Open("1", "1");
  ASSERT_FALSE(ControlBarPinned);
  const QRect view = window.pctImageVisible->geometry();
  EXPECT_EQ(view.left(), 0);
  EXPECT_EQ(view.width(), ClientWidth(window));
  // Out of view just past the right edge, a short panel ending one step
  // below the rotate button (the save button is hidden without pictures).
  EXPECT_EQ(window.frmControles->x(), ClientWidth(window));
  EXPECT_FALSE(window.Button("CmdGuardarGirada")->isVisibleTo(window.frmControles));
  const int rotate = window.Button("cmdGirarHorario")->y();
  const int step = rotate - window.Button("cmdTrans")->y();
  EXPECT_NEAR(window.frmControles->height(), rotate + step, 1);
}

TEST_F(MainWindowFrameTest, SaveButtonShowsForLoosePicturesAndLengthensTheBar) {
  frmMain& window = Open("0", "1");
  QToolButton* save = window.Button("CmdGuardarGirada");
  const int short_length = window.frmControles->height();
  DocumentKind = kDocumentImages;
  window.UpdateToolbarSaveButton(false, true);
  EXPECT_TRUE(save->isVisibleTo(window.frmControles));
  EXPECT_NEAR(window.frmControles->height(), 2 * save->y() - window.Button("cmdGirarHorario")->y(), 1);
  EXPECT_GT(window.frmControles->height(), short_length);

  // Saving rotated pages by itself hides the button again.
  window.Item("mnuAutoSaveRotated")->setChecked(true);
  window.UpdateToolbarSaveButton(false, true);
  EXPECT_FALSE(save->isVisibleTo(window.frmControles));
  EXPECT_EQ(window.frmControles->height(), short_length);
}

TEST_F(MainWindowFrameTest, AutoHidingBarSlidesInForThePointerAndOutAgain) {
  frmMain& window = Open("0", "1");
  QFrame& bar = *window.frmControles;
  bar.move(-bar.width(), bar.y());
  window.PointerNearControlBar = true;
  window.SacarfrmControles();
  EXPECT_TRUE(window.ControlBarSliding);
  EXPECT_GT(bar.x(), -bar.width()) << "the first step is taken at once";
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.x() == 0; }, 5000)) << bar.x();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ControlBarSliding; }, 5000));

  window.PointerNearControlBar = false;
  window.MeterfrmControles();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.x() == -bar.width(); }, 5000)) << bar.x();

  // Pinned, the bar does not slide out: on a clock the test ticks, no
  // slide starts, and running out whatever tick is armed leaves the bar.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ControlBarSliding; }, 5000));
  window.SetControlBarClock(&ticks);
  ControlBarPinned = true;
  bar.move(0, bar.y());
  window.MeterfrmControles();
  EXPECT_FALSE(window.ControlBarSliding);
  EXPECT_EQ(ticks.RunOut(), 0);
  EXPECT_EQ(bar.x(), 0);
}

TEST_F(MainWindowFrameTest, PositionItemsMoveTheBarAndStoreTheLine) {
  frmMain& window = Open("0", "0");
  window.Item("mnuBarraArriba")->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgControlBarPosition], "2");
  EXPECT_TRUE(window.Item("mnuPopupBarraArriba")->isChecked());
  EXPECT_FALSE(window.Item("mnuBarraIzq")->isChecked());
  EXPECT_EQ(window.pctImageVisible->y(), window.frmControles->height());
  EXPECT_LT(window.Button("cmdAnt")->x(), window.Button("cmdSig")->x());

  window.Item("mnuPopupBarraDcha")->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgControlBarPosition], "1");
  EXPECT_TRUE(window.Item("mnuBarraDcha")->isChecked());
  EXPECT_EQ(window.frmControles->geometry().right() + 1, ClientWidth(window));
  EXPECT_EQ(window.pctImageVisible->y(), 0);
}

TEST_F(MainWindowFrameTest, AutoHideItemsWriteTheLockLineAndExcludeEachOther) {
  frmMain& window = Open("0", "0");
  ASSERT_TRUE(ControlBarPinned);
  window.Item("mnuBloquearBarra")->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgControlBarLock], "1");
  EXPECT_FALSE(ControlBarPinned);
  EXPECT_EQ(window.pctImageVisible->x(), 0) << "the page takes the bar's room";
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.frmControles->x() == -window.frmControles->width(); }, 5000));

  // Only in full screen: pinned again out of full screen, no slide.
  window.Item("mnuBloquearBarraSoloFullScreen")->trigger();
  EXPECT_FALSE(window.Item("mnuBloquearBarra")->isChecked());
  EXPECT_EQ(harness.store.ConfigLines[CfgControlBarLock], "2");
  EXPECT_TRUE(ControlBarPinned);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.frmControles->x() == 0; }, 5000));
  EXPECT_EQ(window.pctImageVisible->x(), window.frmControles->width());

  // Unchecking the checked item writes "0".
  window.Item("mnuBloquearBarraSoloFullScreen")->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgControlBarLock], "0");
  EXPECT_TRUE(ControlBarPinned);
}

// The context menu's twins run the main items: their marks and the line.
TEST_F(MainWindowFrameTest, TheAutoHideItemsTwinsRunTheMainItems) {
  frmMain& window = Open("0", "0");
  window.Item("mnuPopupBloquearBarra")->trigger();
  EXPECT_TRUE(window.Item("mnuBloquearBarra")->isChecked());
  EXPECT_EQ(harness.store.ConfigLines[CfgControlBarLock], "1");
  EXPECT_FALSE(ControlBarPinned);
  window.Item("mnupopupBloquearBarraSoloFullScreen")->trigger();
  EXPECT_TRUE(window.Item("mnuBloquearBarraSoloFullScreen")->isChecked());
  EXPECT_FALSE(window.Item("mnuBloquearBarra")->isChecked());
  EXPECT_EQ(harness.store.ConfigLines[CfgControlBarLock], "2");
  EXPECT_TRUE(ControlBarPinned);
  window.Item("mnupopupBloquearBarraSoloFullScreen")->trigger();
  EXPECT_FALSE(window.Item("mnuBloquearBarraSoloFullScreen")->isChecked());
  EXPECT_EQ(harness.store.ConfigLines[CfgControlBarLock], "0");
}

// Each layout restacks the bar, the scroll bars, the media strip, the badge
// and the page list; once they lie so, another layout repaints none of them.
TEST_F(MainWindowFrameTest, LayingOutAgainRepaintsNoControl) {
  frmMain& window = Open("0", "0");
  window.pct_FP->show();
  window.Form_Resize();
  QApplication::processEvents();

  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  for (QWidget* control : {static_cast<QWidget*>(window.frmControles), static_cast<QWidget*>(window.pct_FP),
                           static_cast<QWidget*>(window.VScroll1)}) {
    control->installEventFilter(&counter);
  }
  window.Form_Resize();
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);

  // The stacking is the one the layout asks for.
  std::vector<QWidget*> stacked;
  for (QObject* child : window.centralWidget()->children()) {
    if (child->isWidgetType()) stacked.push_back(static_cast<QWidget*>(child));
  }
  ASSERT_GE(stacked.size(), 5u);
  EXPECT_EQ(std::vector<QWidget*>(stacked.end() - 5, stacked.end()),
            (std::vector<QWidget*>{window.VScroll1, window.HScroll1, window.frmControles, window.pctWinamp,
                                   window.pct_FP}));
}

TEST_F(MainWindowFrameTest, PageBadgeSitsAtTheBottomRightOfThePageArea) {
  {
    frmMain& window = Open("0", "0");
    window.SetFullScreenNumeroImagen(" 007/150 ", false);
    EXPECT_EQ(window.lblNumeroImagen->text().toStdString(), " 007/150 ");
    const QRect badge = window.pctNumeroImagen->geometry();
    EXPECT_TRUE(window.pctNumeroImagen->isVisible());
    EXPECT_EQ(badge.size(), window.lblNumeroImagen->size());
    // Left of the vertical scroll bar's place, in the viewport's coordinates.
    EXPECT_NEAR(badge.right() + 1 + window.pctImageVisible->x(), window.VScroll1->x(), 1);
  }
  {
    // Pinned at the right: a tenth of its own width left of the bar.
    frmMain& window = Open("1", "0");
    window.SetFullScreenNumeroImagen(" 7/9 ", true);
    EXPECT_FALSE(window.pctNumeroImagen->isVisible()) << "written without being shown";
    const int width = window.pctNumeroImagen->width();
    EXPECT_NEAR(window.pctNumeroImagen->x(), window.frmControles->x() - 1.1 * width, 1);
  }
  {
    frmMain& window = Open("0", "0", "0");
    window.SetFullScreenNumeroImagen(" 7/9 ", false);
    EXPECT_FALSE(window.pctNumeroImagen->isVisible()) << "line 27 \"0\": never";
  }
}

TEST_F(MainWindowFrameTest, AutomaticBadgeGoesWhenItsTimerTicks) {
  frmResources resources(harness.store);
  harness.resources = &resources;
  frmMain& window = Open("0", "0", "2");
  window.SetFullScreenNumeroImagen(" 7/9 ", false);
  EXPECT_TRUE(window.pctNumeroImagen->isVisible());
  QTimer& timer = resources.timerAutoHidePagFullSc();
  ASSERT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 1500);
  // Let it tick at once rather than wait the 1.5 s.
  timer.start(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.pctNumeroImagen->isVisible(); }, 5000));
  EXPECT_FALSE(timer.isActive());
  harness.window.reset();
}

}  // namespace
}  // namespace folivant
