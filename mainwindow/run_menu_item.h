#pragma once
// Running a main-menu item's command from anywhere but the menu itself: the
// keyboard's shortcuts, the mouse actions on the page, the forwarding items
// and buttons and the commands that call other commands all reach the work
// through the item that owns it, so that its checked state stays the truth.
class QAction;

namespace folivant {

// Runs `item`'s command as choosing the item does: a checkable item's mark
// turns first (its handler reads the new mark; the checked item of an
// exclusive group stays checked), then the item's triggered signal runs the
// handler. The item's enabled state is not consulted: each caller applies
// its own condition first, usually that the item is enabled, but some
// commands run whatever the item shows (a shortcut or mouse action that
// runs always). QAction::trigger() would do nothing at all on a disabled
// item. A null item runs nothing.
void RunMenuItem(QAction* item);

}  // namespace folivant
