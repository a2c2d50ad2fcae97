#pragma once
// The busy pointer on a window while it waits for the file system with its
// event loop running (a folder to make, a path to open, a page to read):
// the window stays usable, and the pointer says that something is under
// way, over the whole window.
#include <QCursor>
#include <QPointer>
#include <vector>

class QWidget;

namespace folivant::platform {

// Shows the busy pointer on `window` and on each of its controls that has a
// pointer of its own (the page's hand, say) for its lifetime, then puts
// back the pointer each had, unless it set another meanwhile (the waiting
// code changed it for its own reasons). A null window, or one that goes
// first, is left alone; so are the windows it owns (dialogs, menus).
class BusyPointer {
 public:
  explicit BusyPointer(QWidget* window);
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  struct Pointer {
    QPointer<QWidget> widget;
    bool had_own = false;
    QCursor before;
  };
  // The window first.
  std::vector<Pointer> pointers_;
};

}  // namespace folivant::platform
