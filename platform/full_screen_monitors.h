#pragma once
// Stretching a full-screen window over several monitors. On X11 the window
// manager is asked through the EWMH message _NET_WM_FULLSCREEN_MONITORS,
// which names the monitors (by their Xinerama index) whose top, bottom,
// left and right edges the full-screen window takes; it applies while the
// window is in the full-screen state, which the caller then sets.
//
// Elsewhere (Wayland, the offscreen platform, no X connection) there is no
// such request; the caller keeps a frameless window over the rectangle
// itself, which covers the same area without the manager's help.
#include <QtGlobal>

class QWidget;

namespace folivant::platform {

struct FullScreenMonitorIndices {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
};

// Sends the request for the shown top-level `window`; false when the
// platform has no such request (nothing was sent).
bool RequestFullScreenMonitors(QWidget& window, const FullScreenMonitorIndices& monitors);

}  // namespace folivant::platform
