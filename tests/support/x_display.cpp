/*
 * Starts a private Xvfb server, learns which display number it took, and works on that display
 * through one Xlib connection. The constructor hands the server a pipe, reads the number from it
 * and only then connects, so display_ is set last and ok() vouches for every step before it. The
 * window methods share that connection; without it they do nothing or give an empty or zero
 * result. A window they are given may vanish at any moment, which the error handler installed by
 * the constructor tolerates.
 */
#include "tests/support/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace folivant::testing {
namespace {

Display* X(void* display) { return static_cast<Display*>(display); }

// An Xlib error (a window gone between a query and a use) is no reason to
// end the test run.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The display number Xvfb writes to `fd` once it is ready; -1 on failure.
int ReadDisplayNumber(int fd) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // Waits at most 100 ms at a time, so the 20 s limit is checked even when the server writes
    // nothing.
    if (::poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    // Zero means that every write end is closed: the server ended without giving a number. This
    // shows only because the constructor closes its own write end before it calls this.
    if (n <= 0) return -1;
    if (c == '\n') return text.empty() ? -1 : std::atoi(text.c_str());
    text += c;
  }
  return -1;
}

}  // namespace

XDisplay::XDisplay() {
  const char* program = "/usr/bin/Xvfb";
  if (::access(program, X_OK) != 0) return;
  int ready[2];
  // O_CLOEXEC keeps the pipe's own descriptors out of the server; the dup2 below gives it the
  // write end as descriptor 3, the one named after -displayfd.
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // -terminate: the server ends once its last client has gone. The test
  // holds a connection for as long as it runs, so a test process that dies
  // before its destructor could stop the server (a crash, a time-out's kill)
  // leaves no server behind either.
  char* const arguments[] = {const_cast<char*>(program), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                             const_cast<char*>("-screen"), const_cast<char*>("0"),
                             const_cast<char*>("1280x1024x24"), const_cast<char*>("-nolisten"),
                             const_cast<char*>("tcp"), const_cast<char*>("-terminate"), nullptr};
  const int spawned = ::posix_spawn(&server_, program, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  if (spawned != 0) {
    server_ = -1;
    ::close(ready[0]);
    return;
  }
  const int number = ReadDisplayNumber(ready[0]);
  ::close(ready[0]);
  if (number < 0) return;
  name_ = ":" + std::to_string(number);
  // The handler holds for the whole process, so it covers other Xlib connections in the test too.
  // Xlib's default handler would print the error and exit.
  XSetErrorHandler(IgnoreXError);
  // If this fails, ok() is false but server_ stays set, so the destructor still stops the server.
  display_ = XOpenDisplay(name_.c_str());
}

XDisplay::~XDisplay() {
  if (display_ != nullptr) XCloseDisplay(X(display_));
  // With -terminate, closing the connection may already have ended the server. Its pid stays
  // reserved until waitpid reaps it, so the signal cannot reach another process.
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    int status = 0;
    ::waitpid(server_, &status, 0);
  }
}

std::vector<unsigned long> XDisplay::ViewableWindowsOf(pid_t pid) {
  std::vector<unsigned long> found;
  if (!ok()) return found;
  Display* d = X(display_);
  XSync(d, False);
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Without a window manager, top-level windows stay direct children of the root. They come in
  // stacking order, lowest first; a new window goes on top, so this is also their order of age
  // until one is raised or lowered.
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(d, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &value) == Success &&
        value != nullptr) {
      // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, so the value is
      // read as an unsigned long and not as a 32-bit integer.
      if (format == 32 && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid) {
        found.push_back(children[i]);
      }
      XFree(value);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::string XDisplay::Title(unsigned long window) {
  if (!ok()) return {};
  Display* d = X(display_);
  const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  std::string title;
  // The length counts 4-byte units, so 1024 reads at most 4096 bytes of title. For this 8-bit text
  // `items` is the number of bytes.
  if (XGetWindowProperty(d, window, net_name, 0, 1024, False, utf8, &type, &format, &items, &after, &value) ==
          Success &&
      value != nullptr) {
    title.assign(reinterpret_cast<char*>(value), items);
    XFree(value);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(d, window, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

unsigned long XDisplay::FocusWindow() {
  if (!ok()) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(X(display_), &focus, &revert);
  // None (0) and PointerRoot (1) name no window.
  return focus > static_cast<Window>(PointerRoot) ? focus : 0;
}

void XDisplay::RequestClose(unsigned long window) {
  if (!ok()) return;
  Display* d = X(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window, whatever
  // events it selected. No reply is awaited, so the flush below is what sends it off.
  XSendEvent(d, window, False, NoEventMask, &event);
  XFlush(d);
}

void XDisplay::PressKey(unsigned long window, const char* keysym_name, bool control) {
  if (!ok()) return;
  Display* d = X(display_);
  const KeySym keysym = XStringToKeysym(keysym_name);
  if (keysym == NoSymbol) return;
  XEvent event{};
  event.xkey.display = d;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(d);
  event.xkey.subwindow = None;
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  // Only the keycode and Ctrl are sent, never Shift: "A" and "a" lie on the same key, and both
  // arrive as the unshifted one.
  event.xkey.keycode = XKeysymToKeycode(d, keysym);
  event.xkey.state = control ? ControlMask : 0;
  for (const int type : {KeyPress, KeyRelease}) {
    event.xkey.type = type;
    // The event is addressed to the window, so the real focus does not matter. Propagation (True)
    // passes it up to an ancestor when no client selects such events on the window itself.
    XSendEvent(d, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }
  XFlush(d);
}

std::vector<std::uint32_t> XDisplay::Grab(unsigned long window, int& width, int& height) {
  std::vector<std::uint32_t> pixels;
  // Both sizes stay 0 on every early return, so they agree with the empty result.
  width = height = 0;
  if (!ok()) return pixels;
  Display* d = X(display_);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable) return pixels;
  // The screen at the window's place, read from the root window: a read of
  // the window itself may give its own pixels where the screen shows
  // something else (another window above it, or nothing drawn yet).
  const Window root = DefaultRootWindow(d);
  int left = 0, top = 0;
  Window child = 0;
  if (!XTranslateCoordinates(d, window, root, 0, 0, &left, &top, &child)) return pixels;
  XWindowAttributes screen{};
  if (!XGetWindowAttributes(d, root, &screen)) return pixels;
  // Only the part of the window on the screen can be read.
  const int right = std::min(left + attributes.width, screen.width);
  const int bottom = std::min(top + attributes.height, screen.height);
  // Clamped only after right and bottom were worked out from the true corner. A window 300 wide at
  // left -100 gives right 200, then left 0: the 200 columns on the screen. Clamping first would
  // give 300.
  left = std::max(left, 0);
  top = std::max(top, 0);
  if (right <= left || bottom <= top) return pixels;
  // XGetImage fails for an area that reaches outside the root window, hence the clipping above.
  XImage* image = XGetImage(d, root, left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  width = right - left;
  height = bottom - top;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Pixel (x, y) of the window's visible part lands at index y * width + x; the mask keeps the
    // low 24 bits, leaving the top byte 0.
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
  }
  XDestroyImage(image);
  return pixels;
}

}  // namespace folivant::testing
