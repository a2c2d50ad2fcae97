/*
 * Sends a single X11 client message asking the window manager to spread a window's full-screen
 * area over the given monitors. True means the request went out, not that the manager honoured it.
 * Built without FOLIVANT_HAVE_X11, the function just returns false.
 */
#include "platform/full_screen_monitors.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef FOLIVANT_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace folivant::platform {

bool RequestFullScreenMonitors(QWidget& window, const FullScreenMonitorIndices& monitors) {
#ifdef FOLIVANT_HAVE_X11
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (display == nullptr || !window.isWindow()) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.serial = 0;
  event.xclient.send_event = True;
  event.xclient.display = display;
  event.xclient.window = static_cast<Window>(window.winId());
  event.xclient.message_type = XInternAtom(display, "_NET_WM_FULLSCREEN_MONITORS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = monitors.top;
  event.xclient.data.l[1] = monitors.bottom;
  event.xclient.data.l[2] = monitors.left;
  event.xclient.data.l[3] = monitors.right;
  event.xclient.data.l[4] = 1;  // a normal application
  const Window root = DefaultRootWindow(display);
  // The message goes to the root window, and these masks deliver it to the client managing the
  // root's children, the window manager.
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Xlib buffers requests; without the flush this one could linger unsent.
  XFlush(display);
  return true;
#else
  Q_UNUSED(window);
  Q_UNUSED(monitors);
  return false;
#endif
}

}  // namespace folivant::platform
