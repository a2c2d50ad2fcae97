#pragma once
// The control bar's arrangement as plain arithmetic in twips: where each of
// its 17 buttons goes in a column (bar at the left or right) or a row (bar
// at the top), the frame's thickness and length, and its edge shape. The
// window applies the result to its controls.
#include <array>
#include <cstdint>

#include "mainwindow/window_layout.h"

namespace folivant {

inline constexpr int kToolbarButtonCount = 17;

// The pinned bar's length: longer than any window, which clips it.
inline constexpr double kPinnedBarLength = 32000.0;

struct ToolbarLayoutInput {
  ControlBarPosition position = ControlBarPosition::Left;
  bool pinned = true;
  // The save-rotated-page button is shown (the bar's last button).
  bool save_button_shown = false;
  // One button's width and height (the first toolbar icon's), whole twips.
  std::int64_t button_width = 0;
  std::int64_t button_height = 0;
  std::int64_t vscroll_width = 0;
  // The right edge a right-hand bar stands against: the side list's left
  // edge while it is shown, else the client width.
  std::int64_t right_edge = 0;
};

struct ToolbarPlacedButton {
  const char* name = "";
  double left = 0;
  double top = 0;
};

struct ToolbarLayout {
  // In the bar's order: next page first in a column, previous page first in
  // a row.
  std::array<ToolbarPlacedButton, kToolbarButtonCount> buttons{};
  double frame_left = 0;
  double frame_top = 0;
  double frame_width = 0;
  double frame_height = 0;
  // The edge shape, laid so that only the edges facing the page show.
  double shape_left = 0;
  double shape_top = 0;
  double shape_width = 0;
  double shape_height = 0;

  const ToolbarPlacedButton* Find(const char* name) const;
};

// The whole arrangement (LayoutToolbar followed by the save button's
// sizing of the frame).
ToolbarLayout LayOutToolbar(const ToolbarLayoutInput& in);

// What the save button's update does: show it, hide it, or leave it (and
// the frame's length) as it is. It shows for loose pictures while rotated
// pages are not saved automatically; `force` applies the outcome again even
// when the button already has it.
enum class SaveButtonChange { None, Show, Hide };
SaveButtonChange DecideSaveButton(bool loose_pictures, bool auto_save_rotated, bool button_visible, bool force);

}  // namespace folivant
