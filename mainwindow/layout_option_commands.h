#pragma once
// The layout and scrolling options of the main window: where a zoomed page
// larger than the page area starts (the four centring items, one choice),
// whether fitting keeps the page's proportions and whether it may enlarge a
// page, whether the slide show advances by screenfuls, and whether
// scrolling is animated. Each sets its marks and writes its lines; the
// layout, the scrolling and the slide show read them when they next act.
// A change of a fitting option lays the shown page out again at once.
//
// Each handler runs after its item's trigger has flipped its mark (or, in
// the centring group, checked it).
#include "imaging/viewing_state.h"
#include "mainwindow/view_command_window.h"

namespace folivant {

enum class ZoomCentring { None, Horizontal, Vertical, Both };

class LayoutOptionCommands {
 public:
  LayoutOptionCommands(ViewCommandWindow& window, ViewingState state) : window_(window), state_(state) {}

  // menuNoCentrarZoom, menuHCentrarZoom, menuVCentrarZoom, menuHVCentrarZoom.
  void ChooseCentring(ZoomCentring centring);
  void menuPermitirDeformarAlAjustar_Click();
  void menuPermitirAmpliarAlAjustar_Click();
  void menuAutoShowByLine_Click();
  void mnuDesplazamientoSuave_Click();

 private:
  // Runs again the first fit command whose item is enabled and checked.
  void Refit();
  // The line of an item's mark: "1" when checked.
  void StoreMark(const char* item, int line);

  ViewCommandWindow& window_;
  ViewingState state_;
};

}  // namespace folivant
