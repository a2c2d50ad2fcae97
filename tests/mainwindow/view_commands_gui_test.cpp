// The view commands on the real main window, run through its menu items
// and toolbar buttons, over a 12-page comic made here and opened through
// the real engine.
#include <QAction>
#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/config_lines.h"
#include "mainwindow/main_window_commands.h"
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
    testing::PageFiles files;
    for (int i = 1; i <= 12; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "p%02d.png", i);
      files.push_back({name, testing::PlainPngPage(300, 400, qRgb(20 * i, 255 - 20 * i, 128))});
    }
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

}  // namespace
}  // namespace folivant
