#pragma once
// While the side list's edge is dragged (or the pointer rests on it) the
// whole window shows the west-east sizing pointer. A pointer that comes
// back onto the page area or the control bar with that pointer ends the
// drag there.
namespace folivant {

class frmMain;

// When the window shows the sizing pointer: the arrow again and
// PanelEdgeDragActive cleared; true then, false when there was nothing to end.
bool EndPanelEdgePointer(frmMain& window);

}  // namespace folivant
