#pragma once
// The mouse-action tables: for every mouse button and half of the window, the
// action that a single click and a double click run. They are built at start
// from their configuration lines (repairing the lines on the way) and later
// changed only by the mouse configuration dialog, which writes both.
#include <QtCore/qnamespace.h>

#include <array>
#include <cstdint>

#include "app/config_lines.h"

namespace folivant {

// Button numbers of the tables. 3 is never used and stays 0 (no action).
inline constexpr int kMouseLeft = 1;
inline constexpr int kMouseRight = 2;
inline constexpr int kMouseMiddle = 4;
inline constexpr int kMouseExtra5 = 5;  // the forward button
inline constexpr int kMouseExtra6 = 6;  // the back button

// Action codes the dispatcher carries out.
enum MouseAction : std::int16_t {
  kActionNone = 0,
  kActionNextPage = 1,
  kActionPreviousPage = 2,
  kActionDragImage = 3,
  kActionLineJump = 4,
  kActionContextMenu = 5,
  kActionZoomIn = 6,
  kActionZoomOut = 7,
  kActionNothing = 8,
  kActionCentreOnClick = 9,
  kActionSwapDoublePagePairs = 10,
  kActionMagnifier = 11,
  kActionNextContainer = 12,
  kActionPreviousContainer = 13,
  kActionFullScreen = 14,
  kActionRotateClockwise = 15,
  kActionRotateAnticlockwise = 16,
  kActionLibrarySearch = 17,
  kActionDoublePage = 18,
};

// [button 0-6][side]: side 0 is the whole window, or its left half while
// line 286 is "1"; side 1 is the right half.
using MouseActionTable = std::array<std::array<std::int16_t, 2>, 7>;

struct MouseActionTables {
  MouseActionTable MouseClickActions{};
  MouseActionTable MouseDoubleClickActions{};
};

// The tables of the running program.
MouseActionTables& GetMouseActionTables();

// Fills both tables from lines 29-31, 39-41 and 272-285. A line that is no
// accepted action code for its button takes the button's default, in the
// line and in the table. Dragging (3) is refused for double clicks and for
// the extra buttons.
void BuildMouseActionTables(ConfigLineArray& lines, MouseActionTables& tables);

// The table's button number of a Qt mouse button: left 1, right 2, middle 4,
// forward 5, back 6; 0 for any other button.
int MouseActionButton(Qt::MouseButton button);

}  // namespace folivant
