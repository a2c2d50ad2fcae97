// Page transitions in the real main window: every stored code animates a
// page change on the overlay and ends on the new page, and input of every
// kind during an animation (keys, wheel, closing the window, destroying
// it, opening another document) never reaches freed pictures. The ASan
// build runs these as well.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/config_lines.h"
#include "app/window_helpers.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"
#include "viewer/transitions/transition_player.h"

namespace folivant {
namespace {

constexpr QRgb kPageColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

class PageTransitionsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgFirstPageAlone] = "1";
    harness.store.ConfigLines[CfgMangaDirection] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    for (const char* item : {"menuVerAmbos", "menuPermitirDeformarAlAjustar", "menuPermitirAmpliarAlAjustar"}) {
      window->Item(item)->setChecked(true);
    }
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(500, 400);
    window->show();
    QApplication::processEvents();
    comic = docs.File("Colours.cbz");
    other = docs.File("Other.cbz");
    testing::PageFiles files;
    for (int i = 0; i < 4; ++i) {
      files.push_back({"p" + std::to_string(i + 1) + ".png", testing::PlainPngPage(150, 200, kPageColours[i])});
    }
    ASSERT_TRUE(testing::MakeZip(comic, files));
    ASSERT_TRUE(testing::MakeZip(other, {files[1], files[0]}));
    // Time moves only while the animation waits; each wait lets events run.
    View().SetTransitionClock(FrameClock{[this] { return now; },
                                         [this](double seconds) {
                                           now += seconds <= 0 ? 0.001 : seconds;
                                           if (seconds <= 0) ++frames;
                                           QCoreApplication::processEvents();
                                         }});
  }

  MainWindowPageView& View() { return opening->ViewerSide().PageDisplay(); }

  TransitionOverlay* Overlay() const {
    return window ? dynamic_cast<TransitionOverlay*>(window->findChild<QWidget*>("TransitionOverlay")) : nullptr;
  }

  void SetTransition(int code, bool vertical) {
    harness.store.ConfigLines[CfgTransitionType] = std::to_string(code);
    harness.store.ConfigLines[CfgTransitionDirection] = vertical ? "1" : "0";
    harness.store.ConfigLines[CfgTransitionSpeed] = "6";
  }

  std::string comic, other;
  double now = 0;
  int frames = 0;
};

TEST_F(PageTransitionsTest, EveryStoredCodeAnimatesThePageChange) {
  Open(comic);
  ASSERT_EQ(CurrentPage, 1);
  for (int code = 1; code <= 12; ++code) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::to_string(code) + (vertical ? " vertical" : " horizontal"));
      SetTransition(code, vertical);
      const bool forward = CurrentPage < 3;
      frames = 0;
      window->Item(forward ? "MenuSiguiente" : "MenuAnterior")->trigger();
      const int page = CurrentPage;
      EXPECT_GT(frames, 1) << "animated";
      TransitionOverlay* overlay = Overlay();
      ASSERT_NE(overlay, nullptr);
      EXPECT_TRUE(overlay->isHidden());
      EXPECT_TRUE(window->ImageVisible->isVisible());
      // The last frame shows the new page in the middle of the view.
      const QImage& surface = overlay->Surface();
      EXPECT_EQ(surface.pixel(surface.width() / 2, surface.height() / 2) & 0xFFFFFFu,
                kPageColours[page - 1] & 0xFFFFFFu);
    }
  }
}

TEST_F(PageTransitionsTest, NoAnimationWhenTransitionsAreOffOrTheTypeIsUnknown) {
  Open(comic);
  for (const char* type : {"0", "13"}) {
    harness.store.ConfigLines[CfgTransitionType] = type;
    frames = 0;
    window->Item("MenuSiguiente")->trigger();
    EXPECT_EQ(frames, 0) << type;
  }
  EXPECT_EQ(CurrentPage, 3);
}

// Random input while each effect plays.
class TransitionInputTest : public PageTransitionsTest, public ::testing::WithParamInterface<int> {
 protected:
  void SendRandomInput(std::mt19937& random) {
    if (!window) return;
    // Mostly keys and wheel turns; now and then a document opened, the
    // window closed or destroyed.
    const int roll = static_cast<int>(random() % 1000);
    if (roll < 500) {
      static const Qt::Key keys[] = {Qt::Key_Right,    Qt::Key_Left,  Qt::Key_Up,   Qt::Key_Down,
                                     Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End,
                                     Qt::Key_Space,    Qt::Key_Backspace, Qt::Key_Plus, Qt::Key_Minus};
      const Qt::Key key = keys[random() % std::size(keys)];
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
      QApplication::sendEvent(target, &press);
      if (window) QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window, &release);
    } else if (roll < 990) {
      QWidget* target = window->pctImageVisible->childAt(20, 20);
      if (target == nullptr) target = window->pctImageVisible;
      const int delta = random() % 2 ? 120 : -120;
      QWheelEvent wheel(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &wheel);
    } else if (roll < 995) {
      if (!opened_other) {
        opened_other = true;
        Open(other);
      }
    } else if (roll < 997) {
      window->close();
    } else {
      // The window is destroyed outright, with the animation inside it.
      SetMainWindowForHelpers(nullptr);
      harness.window.reset();
      window = nullptr;
    }
  }

  bool opened_other = false;
};

TEST_P(TransitionInputTest, InputDuringTheEffectNeverReachesFreedPictures) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  Open(comic);
  const int code = GetParam();
  QTimer input;
  input.setInterval(0);
  QObject::connect(&input, &QTimer::timeout, [&] { SendRandomInput(random); });
  for (int change = 0; change < 6 && window; ++change) {
    SetTransition(code, change % 2 == 1);
    // The neighbours are in the cache, so the change starts its effect at
    // once (the test's input is sent straight to the widgets, so it would
    // also reach them while a page is still being prepared).
    if (window) opening->Viewer().FinishPreparedPages();
    input.start();
    window->Item(change % 3 == 2 ? "MenuAnterior" : "MenuSiguiente")->trigger();
    input.stop();
    QApplication::processEvents();
    if (window && window->isVisible()) {
      EXPECT_FALSE(GetViewerGlobals().PageChangeBusy);
      TransitionOverlay* overlay = Overlay();
      ASSERT_NE(overlay, nullptr);
      EXPECT_TRUE(overlay->isHidden());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(StoredCodes, TransitionInputTest, ::testing::Range(1, 13));

}  // namespace
}  // namespace folivant
