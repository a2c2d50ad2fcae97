// Opens a probe's dialog with a real key press and times how the dialog's
// window answers the X server while it lists a folder (bench/open_dialog).
//
//   dialog_ping_watch <probe-pid> <dialog-title>
//
// Waits until a window of the probe is viewable and has the keyboard focus
// ("FOCUSED"), then reads commands from standard input:
//
//   key    presses and releases O through the X server (XTest), dated just
//          before the events go out ("KEY <time>"), and waits until a window
//          of the probe titled <dialog-title> is mapped, dated when the X
//          server's MapNotify arrives ("MAPPED <time>"). From then on it pings
//          that window every 10 ms as a window manager does: a ClientMessage
//          WM_PROTOCOLS / _NET_WM_PING whose timestamp field carries the
//          ping's number; the toolkit answers each from its interface thread
//          by sending the message back to the root window.
//   stop   ends the pinging and prints "PING <n> <sent> <answered>" for
//          every ping (answered -1: not yet), then "STOP <time>", and exits.
//
// Times are seconds of CLOCK_MONOTONIC. Every wait is bounded: a window
// that never shows prints "TIMEOUT" and exits 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double kPingIntervalS = 0.010;
constexpr double kWindowTimeoutS = 20.0;
// A bound on the pinging, should the bench never say stop.
constexpr double kLongestWatchS = 120.0;

double Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A window gone between a query and a use (the dialog closing under the
// pings) is no reason to stop.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

long WindowPid(Display* display, Window window) {
  static const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                         &value) == Success &&
      value != nullptr) {
    if (format == 32 && items == 1) pid = *reinterpret_cast<long*>(value);
    XFree(value);
  }
  return pid;
}

std::string Title(Display* display, Window window) {
  static const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &items, &after,
                         &value) == Success &&
      value != nullptr) {
    title.assign(reinterpret_cast<char*>(value), items);
    XFree(value);
  }
  return title;
}

bool Viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The probe's top-level window that is viewable and has the focus; 0 while
// there is none.
Window FocusedWindowOf(Display* display, long pid) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus <= static_cast<Window>(PointerRoot)) return 0;
  return WindowPid(display, focus) == pid && Viewable(display, focus) ? focus : 0;
}

// A line from standard input, when one is there within `timeout_ms`
// (-1: wait); "" at its end.
bool ReadCommand(int timeout_ms, std::string& line) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  line.clear();
  char c = 0;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line += c;
  return true;
}

struct Ping {
  double sent = 0;
  double answered = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dialog_ping_watch <probe-pid> <dialog-title>\n");
    return 2;
  }
  const long pid = std::atol(argv[1]);
  const std::string title = argv[2];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "dialog_ping_watch: no X display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  const Window root = DefaultRootWindow(display);
  // Map notifications of top-level windows, and the ping answers, which
  // the toolkit sends to the root window for a window manager.
  XSelectInput(display, root, SubstructureNotifyMask | StructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping_atom = XInternAtom(display, "_NET_WM_PING", False);
  const int fd = ConnectionNumber(display);

  const double focus_deadline = Now() + kWindowTimeoutS;
  while (FocusedWindowOf(display, pid) == 0) {
    if (Now() > focus_deadline) {
      std::printf("TIMEOUT\n");
      return 1;
    }
    ::usleep(5000);
  }
  std::printf("FOCUSED\n");
  std::fflush(stdout);

  std::string command;
  while (ReadCommand(-1, command) && command != "key") {
    if (command.empty() || command == "stop") return 0;
  }
  // Events so far (the probe's own window mapping) are not the dialog's.
  XSync(display, True);
  const KeyCode key = XKeysymToKeycode(display, XStringToKeysym("o"));
  const double pressed = Now();
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  XFlush(display);
  std::printf("KEY %.6f\n", pressed);
  std::fflush(stdout);

  Window dialog = 0;
  const double map_deadline = Now() + kWindowTimeoutS;
  while (dialog == 0) {
    while (dialog == 0 && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && WindowPid(display, event.xmap.window) == pid &&
          Title(display, event.xmap.window) == title) {
        dialog = event.xmap.window;
        std::printf("MAPPED %.6f\n", Now());
        std::fflush(stdout);
      }
    }
    if (dialog != 0) break;
    if (Now() > map_deadline) {
      std::printf("TIMEOUT\n");
      return 1;
    }
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 5);
  }

  std::vector<Ping> pings;
  double next = Now();
  const double watch_end = Now() + kLongestWatchS;
  for (;;) {
    const double now = Now();
    if (now >= next) {
      XEvent ping{};
      ping.xclient.type = ClientMessage;
      ping.xclient.window = dialog;
      ping.xclient.message_type = protocols;
      ping.xclient.format = 32;
      ping.xclient.data.l[0] = static_cast<long>(ping_atom);
      ping.xclient.data.l[1] = static_cast<long>(pings.size());
      ping.xclient.data.l[2] = static_cast<long>(dialog);
      pings.push_back({Now(), -1});
      XSendEvent(display, dialog, False, NoEventMask, &ping);
      XFlush(display);
      next += kPingIntervalS;
      if (next < now) next = now + kPingIntervalS;
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != protocols ||
          static_cast<Atom>(event.xclient.data.l[0]) != ping_atom) {
        continue;
      }
      const long number = event.xclient.data.l[1];
      if (number >= 0 && number < static_cast<long>(pings.size()) && pings[static_cast<std::size_t>(number)].answered < 0) {
        pings[static_cast<std::size_t>(number)].answered = Now();
      }
    }
    if (ReadCommand(0, command) && (command == "stop" || command.empty())) break;
    if (Now() > watch_end) break;
    const int wait_ms = static_cast<int>((next - Now()) * 1000.0);
    pollfd waits[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (wait_ms > 0) ::poll(waits, 2, wait_ms);
  }
  const double stopped = Now();
  for (std::size_t i = 0; i < pings.size(); ++i) {
    std::printf("PING %zu %.6f %.6f\n", i, pings[i].sent, pings[i].answered);
  }
  std::printf("STOP %.6f\n", stopped);
  std::fflush(stdout);
  XCloseDisplay(display);
  return 0;
}
