#pragma once
// The busy pointer on a window while it waits for the file system with its
// event loop running (a folder to make, a path to open, a page to read):
// the window stays usable, and the pointer says that something is under
// way, over the whole window.
#include <QCursor>
#include <QPointer>
#include <memory>
#include <vector>

class QWidget;

namespace folivant::platform {

// Shows the busy pointer on `window` and on each of its controls that has a
// pointer of its own (the page's hand, say) for its lifetime, then puts
// back the pointer each had. A control that sets a pointer of its own
// meanwhile (the page hides its pointer after a pause and shows its hand
// again on a move) keeps the busy pointer: the pointer it set is the one
// put back. A pointer that says the program is busy, set meanwhile, is
// left as it is (the waiting code, or a wait inside this one, changed it
// for its own reasons), and so is the busy pointer a wait inside this one
// puts back. A null window, or one that goes first, is left alone; so are
// the windows it owns (dialogs, menus).
class BusyPointer {
 public:
  explicit BusyPointer(QWidget* window);
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  // The pointer a control wants: its own, or none (its parent's).
  struct Pointer {
    QPointer<QWidget> widget;
    bool own = false;
    QCursor wanted;
  };
  class Watch;

  // Notes the pointer `widget` now wants and shows the busy one over it.
  void Wants(QWidget* widget);

  QPointer<QWidget> window_;
  // The window first.
  std::vector<Pointer> pointers_;
  std::unique_ptr<Watch> watch_;
};

}  // namespace folivant::platform
