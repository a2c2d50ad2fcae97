// The layout and scrolling options without a window: the centring choice
// and its two lines, the re-fit of the fitting options, and the options
// that only store their line.
#include "mainwindow/layout_option_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mainwindow/view_command_fakes.h"

namespace folivant {
namespace {

using Calls = std::vector<std::string>;

TEST(LayoutOptionCommands, EachCentringItemChecksItselfAloneAndWritesBothLines) {
  struct Case {
    ZoomCentring centring;
    const char* item;
    const char* horizontal;
    const char* vertical;
  };
  const Case cases[] = {
      {ZoomCentring::Horizontal, "menuHCentrarZoom", "1", "0"},
      {ZoomCentring::Both, "menuHVCentrarZoom", "1", "1"},
      {ZoomCentring::Vertical, "menuVCentrarZoom", "0", "1"},
      {ZoomCentring::None, "menuNoCentrarZoom", "0", "0"},
  };
  testing::FakeViewCommandWindow window;
  testing::ViewCommandState state;
  LayoutOptionCommands commands(window, state.View());
  for (const Case& c : cases) {
    // Chosen twice in a row: the same single check and the same lines.
    for (int time = 0; time < 2; ++time) {
      SCOPED_TRACE(std::string(c.item) + " #" + std::to_string(time));
      state.store.ClearChangeMarks();
      commands.ChooseCentring(c.centring);
      for (const char* item : {"menuNoCentrarZoom", "menuHCentrarZoom", "menuVCentrarZoom", "menuHVCentrarZoom"}) {
        EXPECT_EQ(window.ItemChecked(item), std::string(item) == c.item) << item;
      }
      EXPECT_EQ(state.store.Line(CfgCentreZoomHorizontal), c.horizontal);
      EXPECT_EQ(state.store.Line(CfgCentreZoomVertical), c.vertical);
      EXPECT_TRUE(state.store.ConfigLineChanged[CfgCentreZoomHorizontal]);
      EXPECT_TRUE(state.store.ConfigLineChanged[CfgCentreZoomVertical]);
      EXPECT_TRUE(state.store.ConfigDirty);
      EXPECT_TRUE(window.calls.empty()) << "nothing is redrawn";
    }
  }
}

TEST(LayoutOptionCommands, AFittingOptionRefitsTheFirstFitThatIsEnabledAndChecked) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, bool>> checked;  // fit items checked
    bool enabled;                                        // fit items enabled
    Calls expected;
  };
  const Case cases[] = {
      {"fit both", {{"menuVerAmbos", true}}, true, {"run menuVerAmbos"}},
      {"fit width first", {{"menuVerAmbos", true}, {"MenuVerAncho", true}}, true, {"run MenuVerAncho"}},
      {"fit height", {{"MenuVerAlto", true}}, true, {"run MenuVerAlto"}},
      {"zoom view", {}, true, {}},
      {"nothing open", {{"menuVerAmbos", true}}, false, {}},
  };
  for (const Case& c : cases) {
    for (const char* option : {"menuPermitirDeformarAlAjustar", "menuPermitirAmpliarAlAjustar"}) {
      SCOPED_TRACE(std::string(c.name) + " " + option);
      testing::FakeViewCommandWindow window;
      testing::ViewCommandState state;
      LayoutOptionCommands commands(window, state.View());
      for (const char* fit : {"MenuVerAncho", "MenuVerAlto", "menuVerAmbos"}) window.enabled[fit] = c.enabled;
      for (const auto& [item, on] : c.checked) window.checked[item] = on;
      const int line = std::string(option) == "menuPermitirDeformarAlAjustar" ? CfgAllowDeformOnFit
                                                                             : CfgAllowEnlargeOnFit;
      for (const char* expected_line : {"1", "0"}) {
        window.calls.clear();
        window.Flip(option);
        if (line == CfgAllowDeformOnFit) {
          commands.menuPermitirDeformarAlAjustar_Click();
        } else {
          commands.menuPermitirAmpliarAlAjustar_Click();
        }
        EXPECT_EQ(window.calls, c.expected);
        EXPECT_EQ(state.store.Line(line), expected_line);
        EXPECT_TRUE(state.store.ConfigLineChanged[line]);
      }
    }
  }
}

TEST(LayoutOptionCommands, SlideShowAndSmoothScrollingOnlyStoreTheirLine) {
  testing::FakeViewCommandWindow window;
  testing::ViewCommandState state;
  LayoutOptionCommands commands(window, state.View());
  window.checked["menuVerAmbos"] = true;
  window.Flip("menuAutoShowByLine");
  commands.menuAutoShowByLine_Click();
  window.Flip("mnuDesplazamientoSuave");
  commands.mnuDesplazamientoSuave_Click();
  EXPECT_EQ(state.store.Line(CfgSlideshowByLineJump), "1");
  EXPECT_EQ(state.store.Line(CfgSmoothScrolling), "1");
  window.Flip("mnuDesplazamientoSuave");
  commands.mnuDesplazamientoSuave_Click();
  EXPECT_EQ(state.store.Line(CfgSmoothScrolling), "0");
  EXPECT_TRUE(state.store.ConfigLineChanged[CfgSmoothScrolling]);
  EXPECT_TRUE(window.calls.empty());
}

}  // namespace
}  // namespace folivant
