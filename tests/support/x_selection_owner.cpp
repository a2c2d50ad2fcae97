/*
 * Owns the primary selection of a display and serves its text to other clients. The constructor
 * connects, prepares the atoms, takes the selection and, once the server confirms it, starts a
 * thread that runs Serve, which passes each request to Answer. From then on only that thread uses
 * the connection, until the destructor sets `stop` and joins it.
 */
#include "tests/support/x_selection_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <thread>
#include <vector>

namespace folivant::testing {

struct XSelectionOwner::Server {
  Display* display = nullptr;
  Window window = 0;
  std::string text;
  Atom targets = 0;
  std::vector<Atom> text_targets;
  std::atomic<bool> stop{false};
  std::thread thread;

  void Answer(const XSelectionRequestEvent& request) {
    // A requestor of the older convention names no property; the target's atom then serves as one.
    const Atom property = request.property != 0 ? request.property : request.target;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // No property means refusal. It stays so for an unknown target and is replaced only once the
    // data has been written.
    reply.xselection.property = 0;
    if (request.target == targets) {
      std::vector<Atom> all{targets};
      all.insert(all.end(), text_targets.begin(), text_targets.end());
      // Xlib takes format 32 data as an array of longs, which is what Atoms are, so the vector can
      // be passed as it is.
      XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(all.data()), static_cast<int>(all.size()));
      reply.xselection.property = property;
    } else {
      for (const Atom target : text_targets) {
        if (request.target != target) continue;
        XChangeProperty(display, request.requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        reply.xselection.property = property;
      }
    }
    XSendEvent(display, request.requestor, False, 0, &reply);
    XFlush(display);
  }

  void Serve() {
    while (!stop) {
      pollfd ready{ConnectionNumber(display), POLLIN, 0};
      ::poll(&ready, 1, 50);
      // Xlib may have read several events at once into its own queue, where poll cannot see them,
      // so the queue is emptied before the next wait. That wait's 50 ms bound how late `stop` is
      // noticed.
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) Answer(event.xselectionrequest);
      }
    }
  }
};

XSelectionOwner::XSelectionOwner(const std::string& display, std::string utf8) : server_(new Server) {
  Server& s = *server_;
  s.display = XOpenDisplay(display.c_str());
  if (s.display == nullptr) return;
  s.text = std::move(utf8);
  s.window = XCreateSimpleWindow(s.display, DefaultRootWindow(s.display), 0, 0, 1, 1, 0, 0, 0);
  s.targets = XInternAtom(s.display, "TARGETS", False);
  s.text_targets = {XInternAtom(s.display, "UTF8_STRING", False),
                    XInternAtom(s.display, "text/plain;charset=utf-8", False)};
  XSetSelectionOwner(s.display, XA_PRIMARY, s.window, CurrentTime);
  XSync(s.display, False);
  // Setting the owner reports no failure, so the server is asked who holds the selection. Without
  // a thread, ok() stays false.
  if (XGetSelectionOwner(s.display, XA_PRIMARY) != s.window) return;
  s.thread = std::thread([&s] { s.Serve(); });
}

XSelectionOwner::~XSelectionOwner() {
  Server& s = *server_;
  s.stop = true;
  // The join comes before the close, since the thread may still be using the connection.
  if (s.thread.joinable()) s.thread.join();
  if (s.display != nullptr) XCloseDisplay(s.display);
}

bool XSelectionOwner::ok() const { return server_->thread.joinable(); }

}  // namespace folivant::testing
