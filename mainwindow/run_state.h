#pragma once
// Globals of the running viewer that the main window reads and writes: what
// is open, the run's usage counters and its work folders (declared with the
// window-free document state, app/document_state.h, which the opening code
// sets too), and the window's own shared flags.
//
// All of them live on the interface thread.
#include "app/document_state.h"

namespace folivant {

// The control bar stays in view: neither "the bar hides itself" is checked,
// nor "hides itself only in full screen" together with full screen.
extern bool ControlBarPinned;
// The main window has the keyboard focus.
extern bool MainWindowFocused;

}  // namespace folivant
