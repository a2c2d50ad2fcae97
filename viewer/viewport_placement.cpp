#include "viewer/viewport_placement.h"

#include <algorithm>

#include "platform/rounding.h"

namespace folivant {

namespace {

// The value a scroll bar takes when the page can scroll along it.
// `current` is the bar's value under its new maximum.
int ScrolledValue(double old_unit, int old_max, int new_max, int current, bool centre) {
  // The page has just become scrollable: start in the middle or at the top.
  if (old_unit <= 0) return centre ? static_cast<int>(platform::RoundHalfEven(new_max / 2.0)) : 0;
  // It was scrollable already: keep the same relative position.
  if (old_max <= 0) return current;
  // At most 30000 x 30000: well inside an int.
  const int m = static_cast<int>(platform::RoundHalfEven(static_cast<double>(new_max) / old_max * current));
  return (m >= 0 && m <= new_max) ? m : current;
}

}  // namespace

int ScrollMaximum(double extent, int screen_along, int screen_across) {
  if (screen_along <= 0 || screen_across <= 0) return 1;
  // Hundredths of the longer side: k scales this axis to it, in single
  // precision like the window system's own sizes.
  const float k = screen_along > screen_across
                      ? 100.0f
                      : static_cast<float>(static_cast<double>(screen_along) * 100.0 / screen_across);
  const double n = platform::RoundHalfEven(extent * static_cast<double>(k) / screen_along);
  if (!(n >= 1)) return 1;
  return n > ScrollMaximumLimit ? ScrollMaximumLimit : static_cast<int>(n);
}

void PlaceViewport(PageLayoutWindow& window, PageLayoutState& state, PointerShape& remembered_page_pointer) {
  using enum LayoutScrollBar;
  const double old_vertical_unit = state.VerticalScrollUnit;
  const double old_horizontal_unit = state.HorizontalScrollUnit;
  const int old_vertical_max = window.ScrollBarMax(VScroll1);
  const int old_horizontal_max = window.ScrollBarMax(HScroll1);

  const int screen_width = window.ScreenWidth();
  const int screen_height = window.ScreenHeight();
  const int page_width = window.PagePictureWidth();
  const int page_height = window.PagePictureHeight();
  const int vertical_max = ScrollMaximum(page_height, screen_height, screen_width);
  const int horizontal_max = ScrollMaximum(page_width, screen_width, screen_height);
  window.SetScrollBarMax(VScroll1, vertical_max);
  window.SetScrollBarMax(HScroll1, horizontal_max);

  state.VerticalScrollUnit = static_cast<double>(page_height - window.ViewportHeight()) / vertical_max;
  state.HorizontalScrollUnit = static_cast<double>(page_width - window.ViewportWidth()) / horizontal_max;

  state.ScrollChangedByProgram = true;
  const bool full_screen = window.FullScreen();

  if (state.VerticalScrollUnit > 0) {
    const bool centre =
        window.MenuChecked(LayoutMenu::menuVCentrarZoom) || window.MenuChecked(LayoutMenu::menuHVCentrarZoom);
    const int current = std::min(window.ScrollBarValue(VScroll1), vertical_max);
    window.SetScrollBarValue(
        VScroll1, ScrolledValue(old_vertical_unit, old_vertical_max, vertical_max, current, centre));
    window.SetScrollBarEnabled(VScroll1, true);
    if (!full_screen) window.SetScrollBarVisible(VScroll1, true);
    window.VScroll1_Scroll();
  } else {
    if (!window.PageIconIsEmptyCursor()) remembered_page_pointer = PointerShape::Default;
    const int room = (state.HorizontalScrollUnit > 0 && state.FitLeftRoomForHScroll) ? window.HScrollBarHeight() : 0;
    window.SetPagePictureTop(WholeTwips((window.ViewportHeight() - room - page_height) / 2.0));
    window.SetScrollBarVisible(VScroll1, false);
    window.SetScrollBarEnabled(VScroll1, false);
  }

  if (state.HorizontalScrollUnit > 0) {
    const bool centre =
        window.MenuChecked(LayoutMenu::menuHCentrarZoom) || window.MenuChecked(LayoutMenu::menuHVCentrarZoom);
    const int current = std::min(window.ScrollBarValue(HScroll1), horizontal_max);
    window.SetScrollBarValue(
        HScroll1, ScrolledValue(old_horizontal_unit, old_horizontal_max, horizontal_max, current, centre));
    window.SetScrollBarEnabled(HScroll1, true);
    if (!full_screen) window.SetScrollBarVisible(HScroll1, true);
    const int beside_vertical = window.ScrollBarVisible(VScroll1) ? window.VScrollBarWidth() : 0;
    const int beside_panel = window.SidePanelVisible() ? window.SidePanelWidth() : 0;
    window.SetHScrollBarWidth(window.ClientWidth() - beside_vertical - beside_panel);
    window.HScroll1_Scroll();
  } else {
    window.SetScrollBarVisible(HScroll1, false);
    window.SetScrollBarEnabled(HScroll1, false);
    const int room = (state.VerticalScrollUnit > 0 && state.FitLeftRoomForVScroll) ? window.VScrollBarWidth() : 0;
    window.SetPagePictureLeft(WholeTwips((window.ViewportWidth() - room - page_width) / 2.0));
  }

  window.AjustarPosicionPctWinamp();

  const bool scrollable = state.VerticalScrollUnit > 0 || state.HorizontalScrollUnit > 0;
  if (scrollable && !window.PageIconIsEmptyCursor() && window.LeftClickAction() == 3) {
    remembered_page_pointer = PointerShape::Custom;
    window.SetPageIconOpenHand();
  }
  state.ScrollChangedByProgram = false;
}

}  // namespace folivant
