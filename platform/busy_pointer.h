#pragma once
// The busy pointer on a window while it waits for the file system with its
// event loop running (a folder to make, a path to open): the window stays
// usable, and the pointer says that something is under way.
#include <QCursor>
#include <QPointer>

class QWidget;

namespace folivant::platform {

// Shows the busy pointer on `window` for its lifetime, then puts back the
// pointer the window had, unless the window set another meanwhile (the
// waiting code changed it for its own reasons). A null window, or one that
// goes first, is left alone.
class BusyPointer {
 public:
  explicit BusyPointer(QWidget* window);
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  QPointer<QWidget> window_;
  bool had_own_ = false;
  QCursor before_;
};

}  // namespace folivant::platform
