// The background colour commands without a window: the colour dialog and
// its cancel, the automatic colour on and off, the context menu's twin,
// and a colour that cannot be put on.
#include "mainwindow/back_colour_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mainwindow/view_command_fakes.h"

namespace folivant {
namespace {

using Calls = std::vector<std::string>;

class BackColourCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.store.ConfigLines[CfgBackColour] = "4210752";  // 0x404040
    state.store.ConfigLines[CfgAutoBackColour] = "1";
    window.checked["menuCambiarColorAutomatic"] = true;
    window.checked["mnuPopupCambiarColorAutomatic"] = true;
    window.back_colour = 0x123456;  // taken from the last page
    state.document_kind = kDocumentContainer;
  }

  testing::FakeViewCommandWindow window;
  testing::ViewCommandState state;
  BackColourCommands commands{window, state.View()};
};

TEST_F(BackColourCommandsTest, CancellingTheColourDialogChangesNothing) {
  window.picked = std::nullopt;
  commands.menuCambiarColor_Click();
  EXPECT_EQ(window.calls, (Calls{"pick " + std::to_string(0x123456)}));
  EXPECT_TRUE(window.ItemChecked("menuCambiarColorAutomatic"));
  EXPECT_TRUE(window.ItemChecked("mnuPopupCambiarColorAutomatic"));
  EXPECT_EQ(state.store.Line(CfgAutoBackColour), "1");
  EXPECT_EQ(state.store.Line(CfgBackColour), "4210752");
  EXPECT_FALSE(state.store.ConfigDirty);
}

TEST_F(BackColourCommandsTest, AChosenColourTurnsTheAutomaticColourOffAndIsKept) {
  window.picked = 0x00FF8000;
  commands.menuCambiarColor_Click();
  EXPECT_EQ(window.calls, (Calls{"pick " + std::to_string(0x123456), "colour " + std::to_string(0x00FF8000),
                                 "refresh"}));
  EXPECT_FALSE(window.ItemChecked("menuCambiarColorAutomatic"));
  EXPECT_FALSE(window.ItemChecked("mnuPopupCambiarColorAutomatic"));
  EXPECT_EQ(state.store.Line(CfgAutoBackColour), "0");
  EXPECT_EQ(state.store.Line(CfgBackColour), std::to_string(0x00FF8000));
  EXPECT_TRUE(state.store.ConfigLineChanged[CfgAutoBackColour]);
  EXPECT_TRUE(state.store.ConfigLineChanged[CfgBackColour]);

  // With nothing open no page is redrawn.
  state.document_kind = kDocumentNone;
  window.calls.clear();
  window.picked = 0x000080;
  commands.menuCambiarColor_Click();
  EXPECT_EQ(window.calls.back(), "colour " + std::to_string(0x000080));
}

TEST_F(BackColourCommandsTest, AColourThatCannotBePutOnLeavesTheRememberedOneAndTheLinesUnmarked) {
  window.picked = 0x00FF8000;
  window.failing_colour = 0x00FF8000;
  commands.menuCambiarColor_Click();
  EXPECT_EQ(window.back_colour, 0x123456u);
  EXPECT_EQ(window.calls.back(), "refresh");
  EXPECT_FALSE(window.ItemChecked("menuCambiarColorAutomatic"));
  EXPECT_FALSE(state.store.ConfigLineChanged[CfgAutoBackColour]);
  EXPECT_FALSE(state.store.ConfigLineChanged[CfgBackColour]);
  EXPECT_EQ(state.store.Line(CfgBackColour), "4210752");
}

TEST_F(BackColourCommandsTest, TurningTheAutomaticColourOffRestoresTheChosenColour) {
  window.Flip("menuCambiarColorAutomatic");
  commands.menuCambiarColorAutomatic_Click();
  EXPECT_EQ(window.back_colour, 0x404040u) << "line 22, not the colour of the last page";
  EXPECT_FALSE(window.ItemChecked("mnuPopupCambiarColorAutomatic"));
  EXPECT_EQ(state.store.Line(CfgAutoBackColour), "0");
  EXPECT_TRUE(state.store.ConfigLineChanged[CfgAutoBackColour]);
  EXPECT_FALSE(state.store.ConfigLineChanged[CfgBackColour]);
  EXPECT_EQ(window.calls, (Calls{"colour " + std::to_string(0x404040), "refresh"}));

  // On again through the context menu's twin: the page's colour, then the pages.
  window.calls.clear();
  window.page_border_colour = 0x00AABBCC;
  window.Flip("mnuPopupCambiarColorAutomatic");
  commands.mnuPopupCambiarColorAutomatic_Click();
  EXPECT_TRUE(window.ItemChecked("menuCambiarColorAutomatic"));
  EXPECT_EQ(state.store.Line(CfgAutoBackColour), "1");
  EXPECT_EQ(window.calls, (Calls{"auto colour", "refresh"}));
  EXPECT_EQ(window.back_colour, 0x00AABBCCu);

  // With nothing open: the line and the marks, and off still restores line 22.
  state.document_kind = kDocumentNone;
  window.calls.clear();
  window.Flip("menuCambiarColorAutomatic");
  commands.menuCambiarColorAutomatic_Click();
  window.Flip("menuCambiarColorAutomatic");
  commands.menuCambiarColorAutomatic_Click();
  EXPECT_EQ(window.calls, (Calls{"colour " + std::to_string(0x404040)}));
  EXPECT_TRUE(window.ItemChecked("mnuPopupCambiarColorAutomatic"));
}

}  // namespace
}  // namespace folivant
