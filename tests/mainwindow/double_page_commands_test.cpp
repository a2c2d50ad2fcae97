// The double-page commands without a window: the lines they write, the
// dependants they enable, and what each shows or redraws with and without
// a document.
#include "mainwindow/double_page_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "tests/mainwindow/view_command_fakes.h"

namespace folivant {
namespace {

using Calls = std::vector<std::string>;
constexpr const char* kDependants[] = {"menuDoublePageChangePairs", "MenuMangaDoublePage", "menudoublepagseparation",
                                       "menuDoublePageH", "menuDoublePageV", "mnuDoublePageNativas"};

class DoublePageCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.store.ConfigLines[CfgDoublePage] = "0";
    state.store.ConfigLines[CfgDoublePageVertical] = "0";
    state.store.ConfigLines[CfgMangaDoublePage] = "0";
    state.store.ConfigLines[CfgFirstPageAlone] = "1";
    state.store.ConfigLines[CfgDoublePageSeparation] = "0";
    state.store.ConfigLines[CfgNativeDoublePages] = "1";
  }
  void OpenDocument(int current, int second) {
    state.document_kind = kDocumentContainer;
    state.current_page = current;
    state.second_page = second;
  }
  // A click on an item: its mark flips (Qt), then the command.
  void Click(const char* item, void (DoublePageCommands::*command)()) {
    window.Flip(item);
    (commands.*command)();
  }

  testing::FakeViewCommandWindow window;
  testing::ViewCommandState state;
  DoublePageCommands commands{window, state.View()};
};

TEST_F(DoublePageCommandsTest, SwitchingOnAndOffSetsTheLineTheButtonAndTheDependants) {
  OpenDocument(5, -1);
  state.viewer.SavedVerticalScrollRatio = 0.5;
  state.viewer.SavedHorizontalScrollRatio = 0.25;
  state.store.ConfigLines[CfgDoublePageVertical] = "1";
  state.store.ConfigLines[CfgMangaDoublePage] = "1";
  state.store.ConfigLines[CfgNativeDoublePages] = "0";
  window.checked["menuDoublePageH"] = true;  // stale marks, re-applied from the lines
  window.checked["mnuDoublePageNativas"] = true;

  Click("menuDoublePage", &DoublePageCommands::menuDoublePage_Click);
  EXPECT_EQ(state.store.Line(CfgDoublePage), "1");
  EXPECT_TRUE(state.store.ConfigLineChanged[CfgDoublePage]);
  EXPECT_TRUE(state.store.ConfigDirty);
  EXPECT_TRUE(window.active["cmdDoublePage"]);
  for (const char* item : kDependants) EXPECT_TRUE(window.ItemEnabled(item)) << item;
  EXPECT_FALSE(window.ItemChecked("menuDoublePageH"));
  EXPECT_TRUE(window.ItemChecked("menuDoublePageV"));
  EXPECT_TRUE(window.ItemChecked("MenuMangaDoublePage"));
  EXPECT_FALSE(window.ItemChecked("mnuDoublePageNativas"));
  for (const char* item : {"menuDoublePageH", "menuDoublePageV", "MenuMangaDoublePage", "mnuDoublePageNativas"}) {
    EXPECT_TRUE(window.visible[item]) << item;
  }
  EXPECT_EQ(state.viewer.SavedVerticalScrollRatio, 0);
  EXPECT_EQ(state.viewer.SavedHorizontalScrollRatio, 0);
  EXPECT_EQ(window.calls, (Calls{"tried 1", "hide menuDoublePageH", "hide menuDoublePageV",
                                 "hide MenuMangaDoublePage", "detect 1200 5", "show 5"}));

  window.calls.clear();
  Click("menuDoublePage", &DoublePageCommands::menuDoublePage_Click);
  EXPECT_EQ(state.store.Line(CfgDoublePage), "0");
  EXPECT_FALSE(window.active["cmdDoublePage"]);
  for (const char* item : kDependants) EXPECT_FALSE(window.ItemEnabled(item)) << item;
  EXPECT_EQ(window.calls.back(), "show 5") << "no detection when switched off";
  EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "detect 1200 5"), 0);
}

TEST_F(DoublePageCommandsTest, WithNothingOpenOnlyTheOptionsChange) {
  Click("menuDoublePage", &DoublePageCommands::menuDoublePage_Click);
  Click("menudoublepagseparation", &DoublePageCommands::menudoublepagseparation_Click);
  Click("MenuMangaDoublePage", &DoublePageCommands::MenuMangaDoublePage_Click);
  Click("mnuDoublePageNativas", &DoublePageCommands::mnuDoublePageNativas_Click);
  window.checked["menuDoublePageV"] = true;
  commands.menuDoublePageV_Click();
  commands.menuDoublePageChangePairs_Click();
  EXPECT_EQ(state.store.Line(CfgDoublePage), "1");
  EXPECT_EQ(state.store.Line(CfgDoublePageSeparation), "1");
  EXPECT_EQ(state.store.Line(CfgMangaDoublePage), "1");
  EXPECT_EQ(state.store.Line(CfgNativeDoublePages), "0");
  EXPECT_EQ(state.store.Line(CfgDoublePageVertical), "1");
  EXPECT_EQ(state.store.Line(CfgFirstPageAlone), "1") << "the pairs command needs a document";
  for (const std::string& call : window.calls) {
    EXPECT_EQ(call.rfind("show", 0), std::string::npos) << call;
    EXPECT_NE(call, "redraw");
  }
}

TEST_F(DoublePageCommandsTest, ChangingThePairsGoesToThePageThatStartsTheNewPair) {
  window.checked["menuDoublePage"] = true;
  // Pages 2-3 shown with page 1 alone: the new pairing starts at 3 (3-4).
  OpenDocument(2, 3);
  commands.menuDoublePageChangePairs_Click();
  EXPECT_EQ(state.store.Line(CfgFirstPageAlone), "0");
  EXPECT_TRUE(state.store.ConfigLineChanged[CfgFirstPageAlone]);
  EXPECT_EQ(window.calls, (Calls{"show 3"}));

  // Page 1 alone: the view stays on page 1, which starts the pair 1-2.
  state.store.ConfigLines[CfgFirstPageAlone] = "1";
  OpenDocument(1, -1);
  window.calls.clear();
  commands.menuDoublePageChangePairs_Click();
  EXPECT_EQ(state.store.Line(CfgFirstPageAlone), "0");
  EXPECT_EQ(window.calls, (Calls{"show 1"}));

  // Back to page 1 alone, from the pair 1-2: shown around the current page.
  OpenDocument(1, 2);
  window.calls.clear();
  commands.menuDoublePageChangePairs_Click();
  EXPECT_EQ(state.store.Line(CfgFirstPageAlone), "1");
  EXPECT_EQ(window.calls, (Calls{"show 1"}));

  // Outside double page nothing at all.
  window.checked["menuDoublePage"] = false;
  window.calls.clear();
  commands.menuDoublePageChangePairs_Click();
  EXPECT_EQ(state.store.Line(CfgFirstPageAlone), "1");
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(DoublePageCommandsTest, ThePairsButtonFollowsItsItem) {
  window.checked["menuDoublePage"] = true;
  OpenDocument(2, 3);
  window.enabled["menuDoublePageChangePairs"] = false;
  commands.cmdDoublePagePairs_Click();
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(state.store.Line(CfgFirstPageAlone), "1");
  window.enabled["menuDoublePageChangePairs"] = true;
  commands.cmdDoublePagePairs_Click();
  EXPECT_EQ(window.calls, (Calls{"show 3", "focus"}));
}

TEST_F(DoublePageCommandsTest, TheArrangementForgetsSpreadsAndDetectsOrRedraws) {
  struct Case {
    bool double_page;
    const char* native;
    Calls after_forget;
  };
  const Case cases[] = {
      {true, "1", {"detect forced 1200 4", "show 4"}},
      {true, "0", {"redraw"}},
      {false, "1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.double_page ? "double " : "single ") + c.native);
    window.calls.clear();
    window.checked["menuDoublePage"] = c.double_page;
    state.store.ConfigLines[CfgNativeDoublePages] = c.native;
    OpenDocument(4, 5);
    window.checked["menuDoublePageV"] = true;  // the group moved the check
    commands.menuDoublePageV_Click();
    EXPECT_EQ(state.store.Line(CfgDoublePageVertical), "1");
    EXPECT_FALSE(window.ItemChecked("menuDoublePageH"));
    Calls expected{"forget spreads"};
    expected.insert(expected.end(), c.after_forget.begin(), c.after_forget.end());
    EXPECT_EQ(window.calls, expected);
    window.checked["menuDoublePageH"] = true;
    commands.menuDoublePageH_Click();
    EXPECT_EQ(state.store.Line(CfgDoublePageVertical), "0");
    EXPECT_FALSE(window.ItemChecked("menuDoublePageV"));
  }
}

TEST_F(DoublePageCommandsTest, GapMangaAndDetectionInSingleAndDoublePage) {
  OpenDocument(6, -1);
  // Single page: the gap redraws, the manga order and detection do not.
  Click("menudoublepagseparation", &DoublePageCommands::menudoublepagseparation_Click);
  EXPECT_EQ(state.store.Line(CfgDoublePageSeparation), "1");
  EXPECT_EQ(window.calls, (Calls{"redraw"}));
  Click("MenuMangaDoublePage", &DoublePageCommands::MenuMangaDoublePage_Click);
  EXPECT_EQ(state.store.Line(CfgMangaDoublePage), "1");
  Click("mnuDoublePageNativas", &DoublePageCommands::mnuDoublePageNativas_Click);
  EXPECT_EQ(state.store.Line(CfgNativeDoublePages), "1");
  EXPECT_EQ(window.calls, (Calls{"redraw"}));

  // Double page: the manga order redraws, detection runs unforced and shows.
  window.checked["menuDoublePage"] = true;
  window.calls.clear();
  Click("MenuMangaDoublePage", &DoublePageCommands::MenuMangaDoublePage_Click);
  EXPECT_EQ(state.store.Line(CfgMangaDoublePage), "0");
  Click("mnuDoublePageNativas", &DoublePageCommands::mnuDoublePageNativas_Click);
  EXPECT_EQ(state.store.Line(CfgNativeDoublePages), "0");
  Click("menudoublepagseparation", &DoublePageCommands::menudoublepagseparation_Click);
  EXPECT_EQ(state.store.Line(CfgDoublePageSeparation), "0");
  EXPECT_EQ(window.calls, (Calls{"redraw", "detect 1200 6", "show 6", "redraw"}));
  for (int line : {CfgDoublePageSeparation, CfgMangaDoublePage, CfgNativeDoublePages}) {
    EXPECT_TRUE(state.store.ConfigLineChanged[line]) << line;
  }
}

}  // namespace
}  // namespace folivant
