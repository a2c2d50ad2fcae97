// The context menu's state table: which main-menu item each context item
// copies (one twin switched on at a time, so a crossed pair shows), the
// page-list item in and out of full screen, and the items the table must
// leave alone.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "mainwindow/context_menu_states.h"

namespace folivant {
namespace {

struct Result {
  std::optional<bool> enabled;
  std::optional<bool> checked;
};

// The table for main-menu items of which those in `on_enabled` are enabled
// and those in `on_checked` checked, folded into one result per item.
std::map<std::string, Result> StatesFor(const std::set<std::string>& on_enabled,
                                        const std::set<std::string>& on_checked, bool full_screen) {
  std::map<std::string, Result> results;
  const auto states = ContextMenuStates([&](std::string_view item) { return on_enabled.count(std::string(item)) > 0; },
                                        [&](std::string_view item) { return on_checked.count(std::string(item)) > 0; },
                                        full_screen);
  for (const ContextMenuItemState& state : states) {
    Result& result = results[std::string(state.item)];
    if (state.enabled) {
      EXPECT_FALSE(result.enabled.has_value()) << state.item << " enabled twice";
      result.enabled = state.enabled;
    }
    if (state.checked) {
      EXPECT_FALSE(result.checked.has_value()) << state.item << " checked twice";
      result.checked = state.checked;
    }
  }
  return results;
}

TEST(ContextMenuStates, EachItemFollowsItsOwnTwin) {
  struct Twin {
    const char* twin;
    const char* item;
  };
  const Twin enabled_twins[] = {
      {"mnuCopiarPortapapeles", "mnuPopupCopyClipboard"},
      {"MenuAnterior", "MnuPopupAnterior"},
      {"MenuSiguiente", "mnuPopupSiguiente"},
      {"MenuAumentar", "mnuPopupAumentar"},
      {"MenuReducir", "mnuPopupReducir"},
      {"MenuVerAncho", "MnuPopupVerAncho"},
      {"MenuVerAlto", "MnuPopupVerAlto"},
      {"MenuVista100", "MnuPopupVista100"},
      {"menuVerAmbos", "MnuPopupVerAmbos"},
      {"MenuFullScreen", "mnuPopupFullScreen"},
  };
  const Twin checked_twins[] = {
      {"MenuVerAncho", "MnuPopupVerAncho"},
      {"MenuVerAlto", "MnuPopupVerAlto"},
      {"menuVerAmbos", "MnuPopupVerAmbos"},
      {"MenuVista100", "MnuPopupVista100"},
      {"mnuSiempreEncima", "mnuPopupSiempreEncima"},
      {"mnuBloquearBarra", "mnuPopupBloquearBarra"},
      {"mnuBloquearBarraSoloFullScreen", "mnupopupBloquearBarraSoloFullScreen"},
      {"MenuFullScreen", "mnuPopupFullScreen"},
      {"menuVerLista", "mnuPopupVerLista"},
  };

  // With every twin off, every copied side is off; the page list is
  // enabled outside full screen.
  const auto off = StatesFor({}, {}, false);
  for (const Twin& t : enabled_twins) EXPECT_EQ(off.at(t.item).enabled, false) << t.item;
  for (const Twin& t : checked_twins) EXPECT_EQ(off.at(t.item).checked, false) << t.item;
  EXPECT_EQ(off.at("mnuPopupVerLista").enabled, true);

  for (const Twin& t : enabled_twins) {
    SCOPED_TRACE(std::string("enabled ") + t.twin);
    for (const auto& [item, result] : StatesFor({t.twin}, {}, false)) {
      if (item == "mnuPopupVerLista") continue;
      EXPECT_EQ(result.enabled.value_or(false), item == t.item) << item;
      EXPECT_EQ(result.checked.value_or(false), false) << item;
    }
  }
  for (const Twin& t : checked_twins) {
    SCOPED_TRACE(std::string("checked ") + t.twin);
    for (const auto& [item, result] : StatesFor({}, {t.twin}, false)) {
      EXPECT_EQ(result.checked.value_or(false), item == t.item) << item;
      if (item != "mnuPopupVerLista") {
        EXPECT_EQ(result.enabled.value_or(false), false) << item;
      }
    }
  }
}

TEST(ContextMenuStates, PageListItemIsOffInFullScreen) {
  struct Case {
    bool list_checked;
    bool full_screen;
    bool enabled;
    bool checked;
  };
  const Case cases[] = {
      {false, false, true, false},
      {true, false, true, true},
      {true, true, false, false},
      {false, true, false, false},
  };
  for (const Case& c : cases) {
    const std::set<std::string> checked = c.list_checked ? std::set<std::string>{"menuVerLista"}
                                                         : std::set<std::string>{};
    const Result result = StatesFor({}, checked, c.full_screen).at("mnuPopupVerLista");
    EXPECT_EQ(result.enabled, c.enabled) << c.list_checked << c.full_screen;
    EXPECT_EQ(result.checked, c.checked) << c.list_checked << c.full_screen;
  }
}

TEST(ContextMenuStates, ItemsKeptByTheirOwnCommandsAreLeftAlone) {
  const auto states = StatesFor({"MenuFullScreen", "menuVerLista"}, {"MenuFullScreen", "menuVerLista"}, false);
  for (const char* item : {"mnuPopupBarraIzq", "mnuPopupBarraDcha", "mnuPopupBarraArriba", "mnuPopupCambiarColor",
                           "mnuPopupCambiarColorAutomatic", "mnuPopupRotateAll", "mnuPopupRotateAllCounter",
                           "mnuPopUpNextCb", "mnuPopUpPrevCb"}) {
    EXPECT_EQ(states.count(item), 0u) << item;
  }
  // Copy, zoom in and zoom out have no check mark to copy; the rest of the
  // enabled-only side likewise leaves the mark alone.
  for (const char* item : {"mnuPopupCopyClipboard", "mnuPopupAumentar", "mnuPopupReducir", "mnuPopupSiguiente",
                           "MnuPopupAnterior"}) {
    EXPECT_FALSE(states.at(item).checked.has_value()) << item;
  }
  for (const char* item : {"mnuPopupSiempreEncima", "mnuPopupBloquearBarra", "mnupopupBloquearBarraSoloFullScreen"}) {
    EXPECT_FALSE(states.at(item).enabled.has_value()) << item;
  }
}

}  // namespace
}  // namespace folivant
