// The page-preparation commands without a window: colour improvement and
// its comics-only line, the two margin items and their lines, the EXIF
// toggle, the dialogs, and the reload each toggle asks for.
#include "mainwindow/page_preparation_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mainwindow/view_command_fakes.h"

namespace folivant {
namespace {

using Calls = std::vector<std::string>;

class PagePreparationCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.store.ConfigLines[CfgColourImprovement] = "0";
    state.store.ConfigLines[CfgImproveOnlyComics] = "1";
    state.store.ConfigLines[CfgReduceMargins] = "0";
    state.store.ConfigLines[CfgReduceMarginsVariant] = "1";
    state.store.ConfigLines[CfgUseExifOrientation] = "0";
  }
  void Open(int kind, bool comic, int page) {
    state.document_kind = kind;
    window.comic_open = comic;
    state.current_page = page;
  }
  // The margin items form an optional group: a click checks the item and
  // unchecks the other, or unchecks the item when it was checked.
  void ClickMargin(const char* item) {
    const bool was = window.ItemChecked(item);
    window.checked["mnuReduceMargin"] = false;
    window.checked["mnuReduceMarginOnlyCb"] = false;
    window.checked[item] = !was;
    if (std::string(item) == "mnuReduceMargin") {
      commands.mnuReduceMargin_Click();
    } else {
      commands.mnuReduceMarginOnlyCb_Click();
    }
  }

  testing::FakeViewCommandWindow window;
  testing::ViewCommandState state;
  PagePreparationCommands commands{window, state.View()};
};

TEST_F(PagePreparationCommandsTest, WithNothingOpenEveryToggleChangesOnlyItsMarksAndLines) {
  window.Flip("mnuNormColor");
  commands.mnuNormColor_Click();
  ClickMargin("mnuReduceMarginOnlyCb");
  window.Flip("mnuUseEXIF");
  commands.mnuUseEXIF_Click();
  EXPECT_EQ(state.store.Line(CfgColourImprovement), "1");
  EXPECT_EQ(state.store.Line(CfgImproveOnlyComics), "1") << "nothing open: the line stays";
  EXPECT_EQ(state.store.Line(CfgReduceMargins), "2");
  EXPECT_EQ(state.store.Line(CfgUseExifOrientation), "1");
  EXPECT_TRUE(window.active["cmdFilter"]);
  EXPECT_EQ(window.calls, (Calls{"tried 2", "captions"}));
}

TEST_F(PagePreparationCommandsTest, ColourImprovementKeepsTheComicsOnlyLineOnlyForComics) {
  struct Case {
    const char* name;
    int kind;
    bool comic;
    const char* only_comics_after;
  };
  const Case cases[] = {
      {"loose pictures", kDocumentImages, false, "0"},
      {"pdf", kDocumentPdf, false, "0"},
      {"zip", kDocumentContainer, false, "0"},
      {"cbz", kDocumentContainer, true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.store.ConfigLines[CfgImproveOnlyComics] = "1";
    window.checked["mnuNormColor"] = false;
    window.calls.clear();
    Open(c.kind, c.comic, 7);
    window.Flip("mnuNormColor");
    commands.mnuNormColor_Click();
    EXPECT_EQ(state.store.Line(CfgColourImprovement), "1");
    EXPECT_EQ(state.store.Line(CfgImproveOnlyComics), c.only_comics_after);
    EXPECT_EQ(window.calls, (Calls{"tried 2", "reset cache", "reload 7"}));
  }
  // Off through the toolbar button: the button loses the pressed look.
  window.calls.clear();
  commands.cmdFilter_Click();
  EXPECT_FALSE(window.ItemChecked("mnuNormColor"));
  EXPECT_EQ(state.store.Line(CfgColourImprovement), "0");
  EXPECT_FALSE(window.active["cmdFilter"]);
  EXPECT_EQ(window.calls, (Calls{"tried 2", "reset cache", "reload 7", "focus"}));
}

TEST_F(PagePreparationCommandsTest, MarginItemsWriteTheirVariantAndAtMostOneIsChecked) {
  Open(kDocumentContainer, true, 3);
  struct Step {
    const char* click;
    bool all_checked;
    bool comics_checked;
    const char* margins;
    const char* variant;
  };
  const Step steps[] = {
      {"mnuReduceMargin", true, false, "1", "1"},
      {"mnuReduceMarginOnlyCb", false, true, "2", "2"},
      {"mnuReduceMarginOnlyCb", false, false, "0", "2"},
      {"mnuReduceMargin", true, false, "1", "1"},
      {"mnuReduceMargin", false, false, "0", "1"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.click) + " -> " + step.margins);
    window.calls.clear();
    state.store.ClearChangeMarks();
    ClickMargin(step.click);
    EXPECT_EQ(window.ItemChecked("mnuReduceMargin"), step.all_checked);
    EXPECT_EQ(window.ItemChecked("mnuReduceMarginOnlyCb"), step.comics_checked);
    EXPECT_EQ(state.store.Line(CfgReduceMargins), step.margins);
    EXPECT_EQ(state.store.Line(CfgReduceMarginsVariant), step.variant);
    EXPECT_TRUE(state.store.ConfigLineChanged[CfgReduceMargins]);
    EXPECT_TRUE(state.store.ConfigLineChanged[CfgReduceMarginsVariant]);
    EXPECT_EQ(window.calls, (Calls{"reset cache", "reload 3", "captions"}));
  }
}

TEST_F(PagePreparationCommandsTest, ExifAndTheDialogs) {
  Open(kDocumentImages, false, 2);
  window.checked["mnuUseEXIF"] = true;
  commands.mnuUseEXIF_Click();
  EXPECT_EQ(state.store.Line(CfgUseExifOrientation), "1");
  window.Flip("mnuUseEXIF");
  commands.mnuUseEXIF_Click();
  EXPECT_EQ(state.store.Line(CfgUseExifOrientation), "0");
  EXPECT_TRUE(state.store.ConfigLineChanged[CfgUseExifOrientation]);
  EXPECT_EQ(window.calls, (Calls{"reset cache", "reload 2", "reset cache", "reload 2"}));

  window.calls.clear();
  commands.mnuConfNorm_Click();
  commands.cmdTrans_Click();
  EXPECT_EQ(window.calls, (Calls{"filter dialog", "tried 3", "transition dialog", "focus"}));
}

}  // namespace
}  // namespace folivant
