// The view commands on the real main window, run through its menu items
// and toolbar buttons, over a 12-page comic made here and opened through
// the real engine.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <string>

#include "app/config_lines.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_magnifier.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "platform/bgr_colour.h"
#include "platform/colour_dialog.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

class ViewCommandsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    for (const char* item : {"menuVerAmbos", "menuPermitirAmpliarAlAjustar"}) window->Item(item)->setChecked(true);
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    comic = docs.File("Twelve.cbz");
    const testing::PageFiles files = testing::NumberedPages(
        12, [&](int i) { return testing::PlainPngPage(300, 400, qRgb(20 * i, 255 - 20 * i, 128)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
  }

  void Trigger(const char* item) {
    QAction* action = window->Item(item);
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
    QApplication::processEvents();
  }
  void Click(const char* button) {
    QToolButton* control = window->Button(button);
    ASSERT_NE(control, nullptr) << button;
    control->click();
    QApplication::processEvents();
  }

  std::string comic;
};

TEST_F(ViewCommandsTest, DoublePagePairsThroughTheMenuAndTheButtons) {
  harness.store.ConfigLines[CfgFirstPageAlone] = "1";
  harness.store.ConfigLines[CfgNativeDoublePages] = "0";
  Open(comic);
  ASSERT_EQ(CurrentPage, 1);
  EXPECT_FALSE(window->Button("cmdDoublePagePairs")->isEnabled());

  Click("cmdDoublePage");
  EXPECT_TRUE(window->Item("menuDoublePage")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgDoublePage), "1");
  EXPECT_TRUE(window->Button("cmdDoublePagePairs")->isEnabled());
  for (const char* item : {"menuDoublePageChangePairs", "MenuMangaDoublePage", "menudoublepagseparation",
                           "menuDoublePageH", "menuDoublePageV", "mnuDoublePageNativas"}) {
    EXPECT_TRUE(window->Item(item)->isEnabled()) << item;
  }
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_EQ(SecondPage, -1) << "page 1 alone";
  Trigger("MenuSiguiente");
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_EQ(SecondPage, 3);

  // Pages 2-3 shown: the new pairing starts with page 3.
  Click("cmdDoublePagePairs");
  EXPECT_EQ(harness.store.Line(CfgFirstPageAlone), "0");
  EXPECT_EQ(CurrentPage, 3);
  EXPECT_EQ(SecondPage, 4);

  // Back to page 1 alone, then from page 1 alone to the pair 1-2.
  opening->Viewer().GoToPage(1);
  Trigger("menuDoublePageChangePairs");
  EXPECT_EQ(harness.store.Line(CfgFirstPageAlone), "1");
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_EQ(SecondPage, -1);
  Trigger("menuDoublePageChangePairs");
  EXPECT_EQ(harness.store.Line(CfgFirstPageAlone), "0");
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_EQ(SecondPage, 2);

  // Off: one page, the dependants disabled, the pairs button does nothing.
  Trigger("menuDoublePage");
  EXPECT_EQ(harness.store.Line(CfgDoublePage), "0");
  EXPECT_EQ(SecondPage, -1);
  EXPECT_FALSE(window->Button("cmdDoublePagePairs")->isEnabled());
  for (const char* item : {"menuDoublePageChangePairs", "MenuMangaDoublePage", "menudoublepagseparation",
                           "menuDoublePageH", "menuDoublePageV", "mnuDoublePageNativas"}) {
    EXPECT_FALSE(window->Item(item)->isEnabled()) << item;
  }
  opening->Commands().DoublePage().cmdDoublePagePairs_Click();
  EXPECT_EQ(harness.store.Line(CfgFirstPageAlone), "0");
}

TEST_F(ViewCommandsTest, CentringItemsWriteBothLinesAndFittingOptionsRefitAtOnce) {
  struct Case {
    const char* item;
    const char* horizontal;
    const char* vertical;
  };
  const Case cases[] = {{"menuHVCentrarZoom", "1", "1"},
                        {"menuVCentrarZoom", "0", "1"},
                        {"menuHCentrarZoom", "1", "0"},
                        {"menuNoCentrarZoom", "0", "0"}};
  for (const Case& c : cases) {
    Trigger(c.item);
    Trigger(c.item);
    EXPECT_TRUE(window->Item(c.item)->isChecked()) << c.item;
    EXPECT_EQ(harness.store.Line(CfgCentreZoomHorizontal), c.horizontal) << c.item;
    EXPECT_EQ(harness.store.Line(CfgCentreZoomVertical), c.vertical) << c.item;
  }

  // Nothing open: the mark and the line only.
  window->Item("menuPermitirDeformarAlAjustar")->setChecked(true);
  window->Item("menuPermitirDeformarAlAjustar")->trigger();
  EXPECT_EQ(harness.store.Line(CfgAllowDeformOnFit), "0");

  // Fit both on a 300 x 400 page in an area of other proportions: keeping
  // them leaves bands at the sides; deforming fills the area across.
  Trigger("menuPermitirDeformarAlAjustar");
  EXPECT_EQ(harness.store.Line(CfgAllowDeformOnFit), "1");
  Open(comic);
  Trigger("menuVerAmbos");
  const int kept_width = window->ImageVisible->width();
  const int kept_height = window->ImageVisible->height();
  EXPECT_NEAR(kept_width * 4, kept_height * 3, 8);
  Trigger("menuPermitirDeformarAlAjustar");
  EXPECT_EQ(harness.store.Line(CfgAllowDeformOnFit), "0");
  EXPECT_GT(window->ImageVisible->width(), kept_width) << "laid out again at once";
  EXPECT_EQ(window->ImageVisible->height(), kept_height);

  // A zoom view: the option changes, the page stays as it is.
  Trigger("MenuAumentar");
  const int zoomed_width = window->ImageVisible->width();
  Trigger("menuPermitirDeformarAlAjustar");
  EXPECT_EQ(harness.store.Line(CfgAllowDeformOnFit), "1");
  EXPECT_EQ(window->ImageVisible->width(), zoomed_width);
}

std::uint32_t ColourFromBgr(const QWidget& widget) {
  const QColor colour = widget.palette().color(QPalette::Window);
  return static_cast<std::uint32_t>(colour.red()) | static_cast<std::uint32_t>(colour.green()) << 8 |
         static_cast<std::uint32_t>(colour.blue()) << 16;
}

TEST_F(ViewCommandsTest, BackgroundColourFromTheDialogAndFromThePage) {
  harness.store.ConfigLines[CfgBackColour] = std::to_string(0x00302010);
  // The border is read from the corner pixel, without the filter library.
  opening->ViewerSide().PageDisplay().Meter() = BackColourMeter([](const QImage& page, bool) {
    BackColourResult result;
    result.ok = true;
    result.colour = page.pixel(0, 0) & 0x00FFFFFFu;
    return result;
  });
  Open(comic);  // page 1 is qRgb(20, 235, 128): 0x0080EB14 in window order
  {
    platform::ScopedColourDialogAnswerer cancel(std::nullopt);
    Trigger("menuCambiarColorAutomatic");
    EXPECT_TRUE(window->Item("mnuPopupCambiarColorAutomatic")->isChecked());
    EXPECT_EQ(harness.store.Line(CfgAutoBackColour), "1");
    EXPECT_EQ(ColourFromBgr(*window->pctImageVisible), 0x0080EB14u) << "the page's border";
    harness.store.ClearChangeMarks();
    Trigger("mnuPopupCambiarColor");
    ASSERT_EQ(cancel.shown().size(), 1u);
    EXPECT_EQ(cancel.shown()[0], 0x0080EB14u) << "the dialog starts at the colour shown";
    EXPECT_TRUE(window->Item("menuCambiarColorAutomatic")->isChecked()) << "a cancel changes nothing";
    EXPECT_EQ(ColourFromBgr(*window->pctImageVisible), 0x0080EB14u);
    EXPECT_FALSE(harness.store.ConfigDirty);
  }
  // Off again: the chosen colour of line 22 comes back, not the page's.
  Trigger("mnuPopupCambiarColorAutomatic");
  EXPECT_FALSE(window->Item("menuCambiarColorAutomatic")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgAutoBackColour), "0");
  for (QWidget* widget : {static_cast<QWidget*>(window), window->pctImageVisible, static_cast<QWidget*>(window->pctLupa)}) {
    EXPECT_EQ(ColourFromBgr(*widget), 0x00302010u) << widget->objectName().toStdString();
  }
  // A chosen colour while the automatic one is on turns that off and is kept.
  Trigger("menuCambiarColorAutomatic");
  platform::ScopedColourDialogAnswerer choose(0x000000FFu);
  Trigger("menuCambiarColor");
  EXPECT_FALSE(window->Item("menuCambiarColorAutomatic")->isChecked());
  EXPECT_FALSE(window->Item("mnuPopupCambiarColorAutomatic")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgAutoBackColour), "0");
  EXPECT_EQ(harness.store.Line(CfgBackColour), "255");
  EXPECT_EQ(ColourFromBgr(*window->pctImageVisible), 0x000000FFu);
  Trigger("MenuSiguiente");
  EXPECT_EQ(ColourFromBgr(*window->pctImageVisible), 0x000000FFu) << "the next page keeps it";
}

TEST_F(ViewCommandsTest, MarginItemsAndTheMarginKeyOnPicturesAndOnAComic) {
  harness.store.ConfigLines[CfgShortcutModifier32] = "2";  // Shift+D
  harness.store.ConfigLines[CfgShortcutKey32] = "16";
  harness.store.ConfigLines[CfgReduceMargins] = "0";
  harness.store.ConfigLines[CfgReduceMarginsVariant] = "1";
  const std::string pictures = docs.File("pictures");
  ASSERT_TRUE(std::filesystem::create_directory(pictures));
  for (int i = 1; i <= 3; ++i) {
    testing::WriteBytes(pictures + "/pic" + std::to_string(i) + ".png",
                        testing::PlainPngPage(200, 300, qRgb(40 * i, 90, 200)));
  }
  ASSERT_TRUE(testing::LoadFilterLibraryOfTheBuild()) << "margins are cut by the filter library";
  Open(pictures);
  ASSERT_EQ(CurrentPage, 1);
  auto labelled = [&](const char* item) { return window->Item(item)->text().endsWith("\tShift+D"); };
  auto press = [&] {
    QTest::keyClick(window, Qt::Key_D, Qt::ShiftModifier);
    QApplication::processEvents();
  };

  Trigger("mnuReduceMarginOnlyCb");
  EXPECT_TRUE(window->Item("mnuReduceMarginOnlyCb")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgReduceMargins), "2");
  EXPECT_EQ(harness.store.Line(CfgReduceMarginsVariant), "2");
  EXPECT_TRUE(labelled("mnuReduceMargin")) << "no comic open: the key would switch to all documents";
  EXPECT_FALSE(labelled("mnuReduceMarginOnlyCb"));
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_TRUE(window->ImageVisible->isVisible());

  // The key switches to all documents, and leaves the variant of the menu.
  press();
  EXPECT_TRUE(window->Item("mnuReduceMargin")->isChecked());
  EXPECT_FALSE(window->Item("mnuReduceMarginOnlyCb")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgReduceMargins), "1");
  EXPECT_EQ(harness.store.Line(CfgReduceMarginsVariant), "2");
  EXPECT_TRUE(labelled("mnuReduceMargin"));
  press();
  EXPECT_FALSE(window->Item("mnuReduceMargin")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgReduceMargins), "0");
  EXPECT_EQ(harness.store.Line(CfgReduceMarginsVariant), "2");

  // A comic, neither item checked, variant "2": the key takes comics only.
  Open(comic);
  window->UpdateMenuReduceMargin();
  EXPECT_TRUE(labelled("mnuReduceMarginOnlyCb"));
  press();
  EXPECT_TRUE(window->Item("mnuReduceMarginOnlyCb")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgReduceMargins), "2");
  EXPECT_TRUE(labelled("mnuReduceMarginOnlyCb"));
  EXPECT_FALSE(labelled("mnuReduceMargin"));
  press();
  EXPECT_FALSE(window->Item("mnuReduceMarginOnlyCb")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgReduceMargins), "0");
}

TEST_F(ViewCommandsTest, FilterAndTransitionButtonsAndTheEXIFItem) {
  ASSERT_TRUE(testing::LoadFilterLibraryOfTheBuild()) << "colours are improved by the filter library";
  harness.store.ConfigLines[CfgImproveOnlyComics] = "1";
  int transition_dialogs = 0;
  CommandTable::Scope dialogs(window->Table());
  dialogs.Bind("TransitionDialog", [&] {
    EXPECT_FALSE(window->acceptDrops());
    ++transition_dialogs;
  });
  auto right_click = [&](const char* button) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), window->Button(button)->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(window->Button(button), &event);
    QApplication::processEvents();
  };
  right_click("cmdTrans");
  EXPECT_EQ(transition_dialogs, 1);
  Click("cmdTrans");
  EXPECT_EQ(transition_dialogs, 2);
  EXPECT_TRUE(window->acceptDrops());

  // The right button on the filter button pops the submenu up, and only that.
  right_click("cmdFilter");
  QMenu* submenu = window->Menu("mnuNormColorIndex");
  EXPECT_TRUE(submenu->isVisible());
  submenu->close();
  EXPECT_FALSE(window->Item("mnuNormColor")->isChecked());

  Open(comic, 4);
  Click("cmdFilter");
  EXPECT_TRUE(window->Item("mnuNormColor")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgColourImprovement), "1");
  EXPECT_EQ(harness.store.Line(CfgImproveOnlyComics), "1") << "a .cbz is a comic";
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_TRUE(window->ImageVisible->isVisible());
  Click("cmdFilter");
  EXPECT_EQ(harness.store.Line(CfgColourImprovement), "0");

  Trigger("mnuUseEXIF");
  EXPECT_EQ(harness.store.Line(CfgUseExifOrientation), window->Item("mnuUseEXIF")->isChecked() ? "1" : "0");
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_TRUE(window->ImageVisible->isVisible());
}

// The filter buffers sized for one document's pages are given back when
// the next document starts, so its smaller pages leave buffers of their own
// size behind.
TEST_F(ViewCommandsTest, TheNextDocumentStartsWithoutTheFilterBuffersOfTheLast) {
  ASSERT_TRUE(testing::LoadFilterLibraryOfTheBuild()) << "colours are improved by the filter library";
  // The kept buffers serve the pages loaded on the interface thread; page
  // workers use buffers of their own job.
  opening->Viewer().PreparePagesOnWorkers(false);
  harness.store.ConfigLines[CfgImproveOnlyComics] = "0";
  harness.store.ConfigLines[CfgColourImprovement] = "1";
  harness.store.ConfigLines[CfgSmoothLevel] = "1";
  window->Item("mnuNormColor")->setChecked(true);
  const PixelWorkBuffer& whole_page = opening->PageLoading().filters->buffers->first;

  Open(comic);
  ASSERT_TRUE(window->Item("mnuNormColor")->isChecked());
  EXPECT_EQ(whole_page.capacity(), 300u * 400u);

  testing::WriteBytes(docs.File("small1.png"), testing::PlainPngPage(40, 30, qRgb(10, 200, 30)));
  testing::WriteBytes(docs.File("small2.png"), testing::PlainPngPage(40, 30, qRgb(200, 10, 30)));
  Open(docs.File("small1.png"));
  ASSERT_EQ(DocumentKind, kDocumentImages);
  EXPECT_EQ(whole_page.capacity(), 40u * 30u);
}

TEST_F(ViewCommandsTest, TheMagnifierFollowsThePointerAndEscapeLeavesIt) {
  harness.store.ConfigLines[CfgLoupeZoom] = "2";
  window->Item("menuLupaZoom3")->setChecked(true);
  window->Item("menuLupaSize1")->setChecked(true);
  Open(comic);
  QWidget* page = window->ImageVisible;
  auto move_to = [&](QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), page->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    QApplication::processEvents();
  };

  // The right button on the mode button opens the menu, the mode stays off.
  QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(2, 2),
                            window->Button("cmdModoZoom")->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(window->Button("cmdModoZoom"), &context);
  QApplication::processEvents();
  EXPECT_TRUE(window->Menu("menuLupa")->isVisible());
  window->Menu("menuLupa")->close();
  EXPECT_FALSE(window->m_bModoZoom);

  Click("cmdModoZoom");
  ASSERT_TRUE(window->m_bModoZoom);
  EXPECT_TRUE(window->Item("mnuLupaActivate")->isChecked());
  EXPECT_FALSE(window->pctLupa->isVisible()) << "hidden until the pointer moves";
  const QPoint centre(page->width() / 2, page->height() / 2);
  move_to(centre);
  ASSERT_TRUE(window->pctLupa->isVisible());
  MainWindowPageView& view = opening->ViewerSide().PageDisplay();
  const int screen_width = view.ScreenWidth() / view.TwipsPerPixelX();
  const int screen_height = view.ScreenHeight() / view.TwipsPerPixelY();
  EXPECT_NEAR(window->pctLupa->width(), screen_width / 4, 1);
  EXPECT_NEAR(window->pctLupa->height(), screen_height / 4, 1);
  const QPoint lens_centre = window->pctLupa->geometry().center();
  EXPECT_NEAR(lens_centre.x(), page->mapTo(window->centralWidget(), centre).x(), 1);
  // The page is one colour: the lens shows it, drawn for the lens alone.
  const QImage& lens = opening->Commands().Magnifier().LensImage();
  EXPECT_EQ(lens.size(), window->pctLupa->size());
  EXPECT_EQ(lens.pixel(lens.width() / 2, lens.height() / 2) & 0xFFFFFF, qRgb(20, 235, 128) & 0xFFFFFFu);

  // Two pixels is less than 50 twips: the lens stays; five is more.
  const QRect before = window->pctLupa->geometry();
  move_to(centre + QPoint(2, 1));
  EXPECT_EQ(window->pctLupa->geometry(), before);
  move_to(centre + QPoint(5, 0));
  EXPECT_EQ(window->pctLupa->geometry(), before.translated(5, 0));

  // A new layout hides it until the next move.
  Trigger("MenuAumentar");
  EXPECT_FALSE(window->pctLupa->isVisible());
  move_to(centre);
  EXPECT_TRUE(window->pctLupa->isVisible());

  // Esc leaves the mode and hides the lens at once.
  QTest::keyClick(window, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(window->m_bModoZoom);
  EXPECT_FALSE(window->pctLupa->isVisible());
  EXPECT_FALSE(window->Item("mnuLupaActivate")->isChecked());
  move_to(centre + QPoint(40, 40));
  EXPECT_FALSE(window->pctLupa->isVisible());
}

}  // namespace
}  // namespace folivant
