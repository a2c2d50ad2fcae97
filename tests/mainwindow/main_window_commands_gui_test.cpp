// The reading commands on the real main window, run through its menu items,
// over a 20-page comic made here and opened through the real engine: page
// turning and its ends, zoom and fit with their menu checks, go to a page,
// the slide show on an injected clock, and a show that a closing window or
// a new document stops cleanly.
#include "mainwindow/main_window_commands.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/config_lines.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "platform/clock.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

std::string PngPage(int width, int height, int number) {
  return testing::PlainPngPage(width, height, qRgb(10 * number, 255 - 10 * number, 128));
}

class MainWindowCommandsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    harness.store.ConfigLines[CfgSlideshowByLineJump] = "0";
    for (const char* item : {"menuVerAmbos", "menuPermitirDeformarAlAjustar", "menuPermitirAmpliarAlAjustar"}) {
      window->Item(item)->setChecked(true);
    }
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    comic = docs.File("Twenty.cbz");
    const testing::PageFiles files = testing::NumberedPages(20, [&](int i) { return PngPage(300, 400, i); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    // The show's timer runs for real, but only Tick() below drives the
    // show, on the injected clock: a real timeout during a slow page change
    // would count a tick the test did not give.
    ShowTimer().blockSignals(true);
  }

  void Trigger(const char* item) {
    QAction* action = window->Item(item);
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
    QApplication::processEvents();
  }

  PageLayoutState& Layout() { return opening->ViewerSide().PageDisplay().Layout().State(); }
  MainWindowCommands& Commands() { return opening->Commands(); }
  QTimer& ShowTimer() { return resources->TimerAutoShow(); }

  // One slide-show tick a hundred milliseconds on.
  void Tick() {
    clock.AdvanceMs(100);
    Commands().Show().TimerAutoShow_Timer();
    QApplication::processEvents();
  }

  platform::FakeClock clock;
  platform::ScopedClockOverride clock_override{&clock};
  std::string comic;
};

TEST_F(MainWindowCommandsTest, ReadingAComicThroughTheMenus) {
  Open(comic);
  ASSERT_EQ(CurrentPage, 1);
  EXPECT_EQ(CheckedFit(), "menuVerAmbos");

  // Turning pages.
  Trigger("MenuSiguiente");
  EXPECT_EQ(CurrentPage, 2);
  Trigger("MenuSiguiente");
  EXPECT_EQ(CurrentPage, 3);
  Trigger("MenuAnterior");
  EXPECT_EQ(CurrentPage, 2);
  Commands().Pages().GoToLastPage();
  EXPECT_EQ(CurrentPage, 20);
  // The end of a comic that does not wrap: the page stays.
  Trigger("MenuSiguiente");
  EXPECT_EQ(CurrentPage, 20);
  EXPECT_FALSE(GetViewerGlobals().PageChangeBusy);
  Commands().Pages().GoToFirstPage();
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_FALSE(window->Item("MenuAnterior")->isEnabled()) << "nothing before page 1";

  // Zoom: 100 %, two steps in, two out, back to exactly 100 %.
  harness.store.ConfigLines[CfgFitMode] = "1";
  Trigger("MenuVista100");
  EXPECT_EQ(CheckedFit(), "MenuVista100");
  EXPECT_EQ(Layout().ZoomFactorWidth, 1.0);
  EXPECT_EQ(harness.store.Line(CfgFitMode), "3");
  EXPECT_FALSE(Layout().LayoutBusy);
  EXPECT_TRUE(window->ImageVisible->isVisible());
  const int actual_width = window->ImageVisible->width();
  Trigger("MenuAumentar");
  Trigger("MenuAumentar");
  EXPECT_DOUBLE_EQ(Layout().ZoomFactorWidth, 1.44);
  EXPECT_EQ(CheckedFit(), "");
  EXPECT_NEAR(window->ImageVisible->width(), actual_width * 1.44, 2);
  Trigger("MenuReducir");
  Trigger("MenuReducir");
  EXPECT_EQ(Layout().ZoomFactorWidth, 1.0);
  EXPECT_EQ(Layout().ZoomFactorHeight, 1.0);
  EXPECT_EQ(CheckedFit(), "MenuVista100");
  EXPECT_EQ(window->ImageVisible->width(), actual_width);
  EXPECT_EQ(harness.store.Line(CfgFitMode), "3") << "zoom steps are not remembered";

  // Fit width: the page fills the viewport across.
  Trigger("MenuVerAncho");
  EXPECT_EQ(CheckedFit(), "MenuVerAncho");
  EXPECT_EQ(harness.store.Line(CfgFitMode), "0");
  EXPECT_TRUE(harness.store.ConfigLineChanged[CfgFitMode]);
  EXPECT_NEAR(window->ImageVisible->width(),
              window->pctImageVisible->width() - (window->VScroll1->isVisible() ? window->VScroll1->width() : 0), 2);
  EXPECT_FALSE(Layout().LayoutBusy);

  // Go to page 12 through the dialog.
  CommandTable::Scope dialogs(window->Table());
  dialogs.Bind("PageNumberDialog", [&] {
    EXPECT_FALSE(window->acceptDrops());
    opening->Viewer().GoToPage(12, 0, true, false, false, false, false, false, true);
  });
  Trigger("MenuPagina");
  EXPECT_EQ(CurrentPage, 12);
  EXPECT_TRUE(window->acceptDrops());

  // The slide show over three pages, a second per page.
  GetConfigGlobals().PageTimes.assign(kMaxPageTimes + 1, 1.0);
  Trigger("menuAutoShow");
  EXPECT_TRUE(window->Item("menuAutoShow")->isChecked());
  EXPECT_TRUE(ShowTimer().isActive());
  EXPECT_EQ(ShowTimer().interval(), 100);
  for (int page = 13; page <= 15; ++page) {
    for (int tick = 1; tick <= 10; ++tick) Tick();
    EXPECT_EQ(CurrentPage, page - 1) << "a second on page " << page - 1;
    Tick();
    EXPECT_EQ(CurrentPage, page);
    EXPECT_TRUE(ShowTimer().isActive());
  }
  Trigger("menuAutoShow");
  EXPECT_FALSE(window->Item("menuAutoShow")->isChecked());
  EXPECT_FALSE(ShowTimer().isActive());
  for (int tick = 0; tick < 20; ++tick) Tick();
  EXPECT_EQ(CurrentPage, 15);
}

TEST_F(MainWindowCommandsTest, GoToPageWithAShowRunningPausesIt) {
  Open(comic);
  Trigger("menuAutoShow");
  bool running_in_dialog = true;
  CommandTable::Scope dialogs(window->Table());
  dialogs.Bind("PageNumberDialog", [&] { running_in_dialog = ShowTimer().isActive(); });
  Trigger("MenuPagina");
  EXPECT_FALSE(running_in_dialog);
  EXPECT_TRUE(ShowTimer().isActive());
  EXPECT_TRUE(window->Item("menuAutoShow")->isChecked());
}

TEST_F(MainWindowCommandsTest, TheEndOfTheComicStopsTheShow) {
  Open(comic, 20);
  GetConfigGlobals().PageTimes.assign(kMaxPageTimes + 1, 0.0);
  Trigger("menuAutoShow");
  Tick();
  EXPECT_EQ(CurrentPage, 20);
  EXPECT_FALSE(window->Item("menuAutoShow")->isChecked());
  EXPECT_FALSE(ShowTimer().isActive());
}

TEST_F(MainWindowCommandsTest, ANewDocumentStopsTheShow) {
  Open(comic, 5);
  Trigger("menuAutoShow");
  ASSERT_TRUE(ShowTimer().isActive());
  // The ZIP back-end's stop is left out: the start of viewing stops it.
  ScopedZipAutoShowStop back_end_leaves_it{[] {}};
  Open(comic, 2);
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_FALSE(window->Item("menuAutoShow")->isChecked());
  EXPECT_FALSE(ShowTimer().isActive());
}

TEST_F(MainWindowCommandsTest, AClosingWindowStopsTheShow) {
  Open(comic, 5);
  GetConfigGlobals().PageTimes.assign(kMaxPageTimes + 1, 0.0);
  Trigger("menuAutoShow");
  // The window closes while the show turns a page.
  CommandTable::Scope jump(window->Table());
  jump.Bind("SaltoDeLinea", [&] { window->close(); });
  harness.store.ConfigLines[CfgSlideshowByLineJump] = "1";
  Tick();
  EXPECT_FALSE(ShowTimer().isActive());
  opening.reset();
  EXPECT_FALSE(ShowTimer().isActive()) << "the resource window's timer stops with the commands";
}

}  // namespace
}  // namespace folivant
