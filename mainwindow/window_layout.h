#pragma once
// The arrangement of the main window's client area, as plain arithmetic in
// twips: where the page viewport, the two scroll bars, the page-number badge
// and a right-hand control bar go for a given bar position, pinned state,
// side page list and menu bar over full screen. The window applies the
// result to its controls (Form_Resize); keeping the arithmetic apart lets
// every combination be checked without widgets.
#include <cstdint>

namespace folivant {

// Configuration line 108.
enum class ControlBarPosition { Left = 0, Right = 1, Top = 2 };

// The position line 108 names; any other text counts as the left edge,
// the value start-up validation puts in its place.
ControlBarPosition ControlBarPositionFromLine(const char* line);

struct LayoutRect {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct WindowLayoutInput {
  // The client area (ScaleWidth, ScaleHeight).
  std::int64_t client_width = 0;
  std::int64_t client_height = 0;
  // The menu bar laid over the top of a full-screen window (MenuOffset).
  std::int64_t menu_offset = 0;

  ControlBarPosition bar_position = ControlBarPosition::Left;
  // The bar stays in view (ControlBarPinned).
  bool bar_pinned = true;
  // The pointer called an unpinned bar into view (PointerNearControlBar).
  bool pointer_near_bar = false;
  std::int64_t bar_left = 0;  // where the bar stands now
  std::int64_t bar_width = 0;
  std::int64_t bar_height = 0;

  // The side page list, docked at the right when shown.
  bool list_shown = false;
  std::int64_t list_left = 0;
  std::int64_t list_width = 0;

  std::int64_t vscroll_width = 0;
  std::int64_t hscroll_height = 0;
  // The scroll bars' current lengths: kept when the viewport is no taller
  // than the horizontal bar.
  std::int64_t vscroll_height = 0;
  std::int64_t hscroll_top = 0;

  std::int64_t badge_width = 0;
  std::int64_t badge_height = 0;
};

struct WindowLayout {
  // The bar's new left edge (a bar at the right is moved with the list and
  // the window's width; at the left and at the top it is not moved).
  std::int64_t bar_left = 0;
  LayoutRect viewport;
  LayoutRect vscroll;
  LayoutRect hscroll;
  // The badge's top-left corner inside the viewport.
  std::int64_t badge_left = 0;
  std::int64_t badge_top = 0;
};

// The amount the viewport moves up while the menu bar is shown over a
// full-screen window: the outer height less the client height, rounded to a
// whole twip; 0 otherwise.
std::int64_t MenuOffset(bool full_screen, bool menu_shown, double window_height, double client_height);

// Lays out the client area. A viewport side that would be 0 or less is 1.
WindowLayout LayOutWindow(const WindowLayoutInput& in);

// The badge's left edge inside the viewport: a tenth of its width left of a
// bar pinned at the right, otherwise just left of the vertical scroll bar's
// place.
std::int64_t BadgeLeft(bool pinned_at_right, std::int64_t bar_left, std::int64_t vscroll_left,
                       std::int64_t viewport_left, std::int64_t badge_width);

// The pointer is near the bar: inside its rectangle grown by one bar
// thickness on every side, the borders themselves outside. The thickness is
// the width of a vertical bar (narrower than tall), else the height.
bool IsCloseToControlBar(const LayoutRect& bar, double x, double y);

}  // namespace folivant
