#pragma once
// Dragging the page with a held button, without a window: the page follows
// the pointer inside the scroll range, snaps to the bar's end position at
// an end, and a pull beyond an end by more than the threshold turns the
// page once per direction and press. After a turn the drag no longer
// scrolls until the next press.
//
// Lengths are twips. The pointer and the grab point are measured from the
// page picture's top-left corner; since the page follows the pointer, the
// distance between them grows only where the page cannot follow.
#include <algorithm>

namespace folivant {

// One direction of the page view.
struct DragAxis {
  int bar_value = 0, bar_min = 0, bar_max = 0;
  // Twips per bar unit; 0 or less: the page does not scroll this way.
  double unit = 0;
  // The page picture's top (or left) edge in the viewport.
  double picture_edge = 0;
  // The pointer and the grab point, from the page picture's edge.
  double pointer = 0, grab = 0;
  // The page picture's height (or width) and the screen's.
  double page_length = 0, screen_length = 0;
};

// The turn threshold: 0.65 of the page or 0.3 of the screen, whichever is
// less.
inline double DragTurnThreshold(double page_length, double screen_length) {
  return std::min(page_length * 0.65, screen_length * 0.3);
}

// What the current drag has done since its press.
struct DragFlags {
  bool moved = false;    // turned the page by a vertical pull
  bool moved_x = false;  // by a horizontal one
  bool passed = false;   // turned the page: no more scrolling
};

enum class DragTurn { None, Back, Forward };

struct DragStep {
  DragTurn turn = DragTurn::None;
  bool vertical_turn = false;
  // The new bar values and page edges, and which of them changed.
  bool move_vertical = false, move_horizontal = false;
  int vertical_value = 0, horizontal_value = 0;
  double top = 0, left = 0;
};

// One pointer move of a drag. `back_enabled` and `forward_enabled` are the
// previous- and next-page buttons; a turn sets `flags`.
DragStep PlanDragStep(const DragAxis& vertical, const DragAxis& horizontal, bool back_enabled, bool forward_enabled,
                      DragFlags& flags);

}  // namespace folivant
