#include "mainwindow/layout_option_commands.h"

namespace folivant {
namespace {

struct CentringItem {
  ZoomCentring centring;
  const char* item;
  const char* horizontal;  // line 37
  const char* vertical;    // line 38
};

constexpr CentringItem kCentringItems[] = {
    {ZoomCentring::None, "menuNoCentrarZoom", "0", "0"},
    {ZoomCentring::Horizontal, "menuHCentrarZoom", "1", "0"},
    {ZoomCentring::Vertical, "menuVCentrarZoom", "0", "1"},
    {ZoomCentring::Both, "menuHVCentrarZoom", "1", "1"},
};

}  // namespace

void LayoutOptionCommands::ChooseCentring(ZoomCentring centring) {
  for (const CentringItem& entry : kCentringItems) {
    window_.SetItemChecked(entry.item, entry.centring == centring);
    if (entry.centring != centring) continue;
    state_.store->ChangeLine(CfgCentreZoomHorizontal, entry.horizontal);
    state_.store->ChangeLine(CfgCentreZoomVertical, entry.vertical);
  }
}

void LayoutOptionCommands::StoreMark(const char* item, int line) {
  state_.store->ChangeLine(line, window_.ItemChecked(item) ? "1" : "0");
}

void LayoutOptionCommands::Refit() {
  for (const char* fit : {"MenuVerAncho", "MenuVerAlto", "menuVerAmbos"}) {
    if (window_.ItemEnabled(fit) && window_.ItemChecked(fit)) {
      window_.RunItem(fit);
      return;
    }
  }
}

void LayoutOptionCommands::menuPermitirDeformarAlAjustar_Click() {
  Refit();
  StoreMark("menuPermitirDeformarAlAjustar", CfgAllowDeformOnFit);
}

void LayoutOptionCommands::menuPermitirAmpliarAlAjustar_Click() {
  Refit();
  StoreMark("menuPermitirAmpliarAlAjustar", CfgAllowEnlargeOnFit);
}

void LayoutOptionCommands::menuAutoShowByLine_Click() { StoreMark("menuAutoShowByLine", CfgSlideshowByLineJump); }

void LayoutOptionCommands::mnuDesplazamientoSuave_Click() {
  StoreMark("mnuDesplazamientoSuave", CfgSmoothScrolling);
}

}  // namespace folivant
