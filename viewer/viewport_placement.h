#pragma once
// How the page picture sits in the viewport after a layout: the ranges and
// values of the two scroll bars, which of them show, centring in a direction
// in which the page fits, the reading position kept across zoom changes, and
// the pointer the page shows afterwards.
//
// Scroll ranges count the page picture's extent in hundredths of the
// screen's longer side, so one unit moves the same distance on screen
// whatever the page: a bar's maximum runs from 1 to 30000, its minimum is 0.
#include "viewer/page_layout.h"
#include "viewer/page_layout_window.h"

namespace folivant {

inline constexpr int ScrollMaximumLimit = 30000;

// The scroll bar maximum for a page picture `extent` twips long along an
// axis of the screen `screen_along` twips long, the other axis being
// `screen_across`: the extent in hundredths of the screen's longer side,
// rounded halves to even, then kept within 1 and 30000.
int ScrollMaximum(double extent, int screen_along, int screen_across);

// Places the page picture of `window` for the sizes the layout has just
// given it. Reads and writes the scroll units and ScrollChangedByProgram of
// `state`; `remembered_page_pointer` is the page pointer the layout puts
// back at its end, which becomes the arrow on a page that fits vertically
// and the custom open hand on a page that drags.
void PlaceViewport(PageLayoutWindow& window, PageLayoutState& state, PointerShape& remembered_page_pointer);

}  // namespace folivant
