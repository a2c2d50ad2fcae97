#pragma once

#include <QtCore/qnamespace.h>

namespace folivant::platform {

// Has the window system make `shape` ready now, while it is idle, so that
// its first use on a shown window costs no more than a switch. Loading a
// themed pointer means reading its file and sending every frame of it to
// the display server; done right after a window's first paint, the sending
// waits until the server has drawn that paint.
void PreloadPointer(Qt::CursorShape shape);

}  // namespace folivant::platform
