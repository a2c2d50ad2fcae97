#pragma once
// The full-screen zones of the pointer over the page view: near the top
// the menu bar comes in, near the viewport's right or bottom edge the scroll
// bars do. Each has a dead band between its show and hide limits so that
// the bars do not flicker. Lengths in twips.
namespace folivant {

enum class ZoneChange { Keep, Show, Hide };

// The menu bar, for the pointer at `x` in the viewport and `y` in the
// window. The band is 1 twip high left of the control bar's right edge plus
// the menu height (`control_bar_right` + `menu_height`), else the menu
// height; the bar hides again at max(2 x menu height, screen height / 100)
// unless the pointer is near the control bar.
ZoneChange MenuBarZone(double x, double y, double control_bar_right, double menu_height, double screen_height,
                       bool menus_shown, bool near_control_bar);

// The scroll bars: shown within a hundredth of the screen of the viewport's
// right or bottom edge, hidden beyond a fiftieth of both.
ZoneChange ScrollBarZone(double x, double y, double viewport_width, double viewport_height, double screen_width,
                         double screen_height);

}  // namespace folivant
