#include "mainwindow/run_state.h"

namespace folivant {

bool ControlBarPinned = true;
bool MainWindowFocused = false;

}  // namespace folivant
