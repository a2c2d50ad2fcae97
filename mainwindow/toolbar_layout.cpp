#include "mainwindow/toolbar_layout.h"

#include <cstring>
#include <utility>

#include "platform/rounding.h"

namespace folivant {
namespace {

// The buttons in column order, with the first button of each group after
// the first marked: a wider gap goes before it.
struct ButtonSlot {
  const char* name;
  bool starts_group;
};
constexpr std::array<ButtonSlot, kToolbarButtonCount> kColumnOrder = {{
    {"cmdSig", false},          {"cmdAnt", false},        {"cmdAuto", false},
    {"cmdFullScreen", true},    {"cmdPreviews", false},   {"cmdDoublePage", false},
    {"cmdDoublePagePairs", false}, {"cmdAjustarAmbos", true}, {"cmdAjustar", false},
    {"cmd100", false},          {"cmdZoomMas", false},    {"cmdZoomMenos", false},
    {"cmdModoZoom", false},     {"cmdFilter", true},      {"cmdTrans", false},
    {"cmdGirarHorario", false}, {"CmdGuardarGirada", false},
}};

double Whole(double value) { return platform::RoundHalfEven(value); }

}  // namespace

const ToolbarPlacedButton* ToolbarLayout::Find(const char* name) const {
  for (const ToolbarPlacedButton& button : buttons) {
    if (std::strcmp(button.name, name) == 0) return &button;
  }
  return nullptr;
}

ToolbarLayout LayOutToolbar(const ToolbarLayoutInput& in) {
  ToolbarLayout out;
  const double a = static_cast<double>(in.button_width);
  const double b = static_cast<double>(in.button_height);
  const bool row = in.position == ControlBarPosition::Top;

  // Row order swaps the first two: previous page comes first, at the left.
  std::array<ButtonSlot, kToolbarButtonCount> order = kColumnOrder;
  if (row) std::swap(order[0], order[1]);

  const double across = row ? Whole(0.15 * b) : Whole(0.15 * a);
  const double step = row ? Whole(1.15 * a) : Whole(1.1 * b);
  const double group_step = row ? Whole(1.8 * a) : Whole(1.4 * b);
  double along = 0.1 * b;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0) along += order[i].starts_group ? group_step : step;
    ToolbarPlacedButton& placed = out.buttons[i];
    placed.name = order[i].name;
    placed.left = row ? along : across;
    placed.top = row ? across : along;
  }

  // The length: a pinned bar is a strip longer than the window; an
  // unpinned one ends where a next button would begin.
  const auto along_of = [row](const ToolbarPlacedButton& button) { return row ? button.left : button.top; };
  const double save_at = along_of(out.buttons[kToolbarButtonCount - 1]);
  const double rotate_at = along_of(out.buttons[kToolbarButtonCount - 2]);
  double length = kPinnedBarLength;
  if (!in.pinned) length = in.save_button_shown ? save_at + (save_at - rotate_at) : save_at;

  if (row) {
    out.frame_height = 1.3 * b;
    out.frame_width = length;
  } else {
    out.frame_width = 1.3 * a;
    if (in.position == ControlBarPosition::Right) out.frame_width += static_cast<double>(in.vscroll_width);
    out.frame_height = length;
    if (in.position == ControlBarPosition::Right) out.frame_left = static_cast<double>(in.right_edge) - out.frame_width;
  }

  // The shape's outer edges lie past the frame, so that only the edge that
  // faces the page shows.
  out.shape_left = in.position == ControlBarPosition::Right ? 0 : -15;
  out.shape_top = -15;
  out.shape_width = out.frame_width + 15;
  out.shape_height = out.frame_height + 15;
  return out;
}

SaveButtonChange DecideSaveButton(bool loose_pictures, bool auto_save_rotated, bool button_visible, bool force) {
  const bool wanted = loose_pictures && !auto_save_rotated;
  if (wanted && (!button_visible || force)) return SaveButtonChange::Show;
  if (!wanted && (button_visible || force)) return SaveButtonChange::Hide;
  return SaveButtonChange::None;
}

}  // namespace folivant
