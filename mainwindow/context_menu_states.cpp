#include "mainwindow/context_menu_states.h"

#include <utility>

namespace folivant {
namespace {

using Twin = std::pair<std::string_view, std::string_view>;  // context item, main-menu item

constexpr Twin kEnabledTwins[] = {
    {"mnuPopupCopyClipboard", "mnuCopiarPortapapeles"},
    {"MnuPopupAnterior", "MenuAnterior"},
    {"mnuPopupSiguiente", "MenuSiguiente"},
    {"mnuPopupAumentar", "MenuAumentar"},
    {"mnuPopupReducir", "MenuReducir"},
    {"MnuPopupVerAncho", "MenuVerAncho"},
    {"MnuPopupVerAlto", "MenuVerAlto"},
    {"MnuPopupVista100", "MenuVista100"},
    {"MnuPopupVerAmbos", "menuVerAmbos"},
    {"mnuPopupFullScreen", "MenuFullScreen"},
};

constexpr Twin kCheckedTwins[] = {
    {"MnuPopupVerAncho", "MenuVerAncho"},
    {"MnuPopupVerAlto", "MenuVerAlto"},
    {"MnuPopupVerAmbos", "menuVerAmbos"},
    {"MnuPopupVista100", "MenuVista100"},
    {"mnuPopupSiempreEncima", "mnuSiempreEncima"},
    {"mnuPopupBloquearBarra", "mnuBloquearBarra"},
    {"mnupopupBloquearBarraSoloFullScreen", "mnuBloquearBarraSoloFullScreen"},
    {"mnuPopupFullScreen", "MenuFullScreen"},
};

constexpr std::string_view kPageListItem = "mnuPopupVerLista";
constexpr std::string_view kPageListTwin = "menuVerLista";

}  // namespace

std::vector<ContextMenuItemState> ContextMenuStates(const std::function<bool(std::string_view item)>& enabled,
                                                    const std::function<bool(std::string_view item)>& checked,
                                                    bool full_screen) {
  std::vector<ContextMenuItemState> states;
  for (const auto& [item, twin] : kEnabledTwins) states.push_back({item, enabled(twin), std::nullopt});
  states.push_back({kPageListItem, !full_screen, std::nullopt});
  for (const auto& [item, twin] : kCheckedTwins) states.push_back({item, std::nullopt, checked(twin)});
  states.push_back({kPageListItem, std::nullopt, checked(kPageListTwin) && !full_screen});
  return states;
}

}  // namespace folivant
