// Pictures of the main window's frame over a real comic, for looking at.
// Offscreen is enough: run the test binary with QT_QPA_PLATFORM=offscreen,
// the folder for the pictures in FOLIVANT_SCREENSHOT_DIR and the options
// --gtest_also_run_disabled_tests --gtest_filter='FrameScreenshot.*'.
// The control bar at each edge, pinned (also over a page fitted to the
// width, which scrolls) and auto-hiding (brought in by the pointer), with
// the side page list shown; then full screen with the page badge, the menu
// bar hidden and shown.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "app/config_lines.h"
#include "app/monitor_geometry.h"
#include "mainwindow/control_bar_slide.h"
#include "mainwindow/main_window_viewer.h"
#include "mainwindow/run_state.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

// A page with something to recognise: a frame, a diagonal, three panels and
// its number in large type, as the bytes of a PNG file.
std::string DrawnPngPage(int number) {
  QImage page(600, 850, QImage::Format_RGB32);
  page.fill(qRgb(250, 246, 232));
  QPainter painter(&page);
  painter.setPen(QPen(QColor(30, 30, 30), 8));
  painter.drawRect(20, 20, 560, 810);
  painter.fillRect(40, 40, 520, 240, QColor(120 + 10 * number, 170, 210));
  painter.fillRect(40, 300, 250, 250, QColor(220, 140, 90));
  painter.fillRect(310, 300, 250, 250, QColor(110, 190, 120));
  painter.drawLine(40, 570, 560, 810);
  QFont font("DejaVu Sans");
  font.setPixelSize(160);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(40, 570, 520, 240), Qt::AlignCenter, QString::number(number));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  page.save(&buffer, "PNG");
  return bytes.toStdString();
}

class FrameScreenshot : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    // One monitor of 1280 x 800 pixels for full screen.
    harness.display_layout = [] {
      DisplayLayout layout;
      layout.enumerated = true;
      layout.monitors = {MonitorRect{0, 0, 1280, 800}};
      layout.screen_width = 1280 * 15;
      layout.screen_height = 800 * 15;
      return layout;
    };
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    harness.store.ConfigLines[CfgFullScreenAllMonitors] = "0";
    harness.store.ConfigLines[CfgFullScreenPageNumber] = "1";
    window->Item("menuVerAmbos")->setChecked(true);
    window->Item("menuDoublePage")->setChecked(false);
    window->show();
    window->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    window->setGeometry(40, 40, 1000, 700);
    QApplication::processEvents();
  }
  void TearDown() override {
    ControlBarPinned = true;
    RealOpeningTest::TearDown();
  }

  void Save(const std::string& name) {
    QApplication::processEvents();
    const QString path =
        QString::fromUtf8(qgetenv("FOLIVANT_SCREENSHOT_DIR")) + "/" + QString::fromStdString(name) + ".png";
    ASSERT_TRUE(window->grab().toImage().save(path)) << path.toStdString();
  }
  void WaitForTheSlide() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Slides().Sliding(); }, 10'000));
    QApplication::processEvents();
  }
  // The auto-hide item (line 7 "1") set or cleared as a click on it does.
  void AutoHide(bool on) {
    window->Item("mnuBloquearBarra")->setChecked(on);
    window->mnuBloquearBarra_Click();
    WaitForTheSlide();
  }
  // A pointer move with no button over the viewport at `at`.
  void MoveOverViewport(QPoint at) {
    QWidget* viewport = window->pctImageVisible;
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QApplication::processEvents();
  }
};

TEST_F(FrameScreenshot, DISABLED_BarPositionsAndFullScreen) {
  ASSERT_FALSE(qgetenv("FOLIVANT_SCREENSHOT_DIR").isEmpty());
  const std::string comic = docs.File("Drawn.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, testing::NumberedPages(8, DrawnPngPage)));
  Open(comic);
  ASSERT_EQ(CurrentPage, 1);
  ASSERT_TRUE(window->pct_FPVisible) << "the side page list shows";
  // The fixture's documents count as not the first, which leaves the bar
  // hidden; the first document sizes and shows it.
  opening->ViewerSide().SizeControlBar();
  ASSERT_TRUE(window->frmControles->isVisibleTo(window));

  struct Edge {
    const char* line;  // line 108
    const char* name;
  };
  const Edge edges[] = {{"0", "left"}, {"1", "right"}, {"2", "top"}};
  for (const Edge& edge : edges) {
    SCOPED_TRACE(edge.name);
    window->SetControlBarPosition(edge.line);
    WaitForTheSlide();
    const std::string prefix = std::string("bar-") + edge.name;
    Save(prefix + "-pinned");
    // Fitted to the width the page scrolls: the scroll bars beside the bar.
    window->Item("MenuVerAncho")->trigger();
    Save(prefix + "-pinned-fit-width");
    window->Item("menuVerAmbos")->trigger();

    AutoHide(true);
    ASSERT_FALSE(ControlBarPinned);
    // The pointer at the edge where the bar hides brings it in.
    const QSize viewport = window->pctImageVisible->size();
    const QPoint near_edge = edge.line == std::string("0")   ? QPoint(2, viewport.height() / 2)
                             : edge.line == std::string("1") ? QPoint(viewport.width() - 3, viewport.height() / 2)
                                                             : QPoint(viewport.width() / 2, 2);
    MoveOverViewport(near_edge);
    WaitForTheSlide();
    EXPECT_TRUE(window->PointerNearControlBar);
    Save(prefix + "-auto-hide-slid-in");

    // Away from the edge it slides out again, and the pinned bar comes back.
    MoveOverViewport(QPoint(viewport.width() / 2, viewport.height() / 2));
    WaitForTheSlide();
    AutoHide(false);
    ASSERT_TRUE(ControlBarPinned);
  }

  window->SetControlBarPosition("0");
  WaitForTheSlide();
  window->SetFullScreen(true);
  QApplication::processEvents();
  ASSERT_TRUE(window->m_bFullScreen);
  Save("full-screen-menu-bar-hidden");
  window->SetMenuBarHidden(false);
  Save("full-screen-menu-bar-shown");
  window->SetMenuBarHidden(true);
  // A bar pinned on the right stands where the badge would be.
  window->SetControlBarPosition("1");
  WaitForTheSlide();
  Save("full-screen-bar-right");
  window->SetFullScreen(false);
  QApplication::processEvents();
}

}  // namespace
}  // namespace folivant
