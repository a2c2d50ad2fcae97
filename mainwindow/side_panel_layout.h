#pragma once
// The side page-list panel's geometry as plain arithmetic in twips: one step
// of a drag of the panel's left edge, and the panel docked at the right of
// the client area with its list, its "+" label and the neighbours that
// stand against it (the vertical scroll bar, the horizontal one, a control
// bar at the right). The window applies the results to its controls;
// keeping the sums apart lets every case be checked without widgets.
#include <cstdint>
#include <optional>

namespace folivant {

// What one pointer step of an edge drag does to the panel.
struct PanelEdgeStep {
  enum class Kind { Keep, Hide, Resize };
  Kind kind = Kind::Keep;
  // With Resize: the panel's new width.
  std::int64_t width = 0;
};

// A step of `dx` twips of the panel's left edge (dx > 0 narrows the panel,
// dx < 0 widens it). Widening a panel that already takes exactly half the
// client width changes nothing; a new width below 1.5 x the list's left
// margin hides the panel; otherwise the new width, at most half the client
// width, rounded to a whole twip.
PanelEdgeStep StepPanelEdge(std::int64_t panel_width, std::int64_t client_width, std::int64_t list_left, float dx);

struct SidePanelInput {
  // The client area (ScaleWidth, ScaleHeight).
  std::int64_t client_width = 0;
  std::int64_t client_height = 0;
  std::int64_t panel_width = 0;
  // The list inside the panel: its margins are its left and top.
  std::int64_t list_left = 0;
  std::int64_t list_top = 0;
  std::int64_t list_height = 0;
  // The "+" label under the list.
  std::int64_t actions_height = 0;
  bool vscroll_visible = false;
  std::int64_t vscroll_width = 0;
  bool hscroll_visible = false;
  // The control bar stands at the right (line 108 "1").
  bool bar_at_right = false;
  std::int64_t bar_width = 0;
};

// Where the panel's parts go; a value left empty keeps what the control has.
struct SidePanelLayout {
  std::int64_t panel_left = 0;
  std::int64_t panel_width = 0;
  std::optional<std::int64_t> panel_height;
  std::int64_t list_width = 0;
  std::optional<std::int64_t> list_height;
  // The "+" label takes the list's left and width, and its top under it.
  std::int64_t actions_left = 0;
  std::int64_t actions_width = 0;
  std::optional<std::int64_t> actions_top;
  // The vertical scroll bar's left (when it is visible), the horizontal
  // one's width (when that one is visible), a right-hand bar's left.
  std::optional<std::int64_t> vscroll_left;
  std::optional<std::int64_t> hscroll_width;
  std::optional<std::int64_t> bar_left;
};

// Docks the shown panel at the right edge, at most half the client width
// wide; the list keeps half its left margin free at the right. When the
// client area is shorter than twice the list's top margin the heights stay
// as they are; otherwise the panel takes the whole client height and the
// list all of it but the two margins and the "+" label, when that leaves
// it any height.
SidePanelLayout LayOutSidePanel(const SidePanelInput& in);

}  // namespace folivant
