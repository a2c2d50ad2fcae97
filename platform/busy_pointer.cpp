#include "platform/busy_pointer.h"

#include <QWidget>

namespace folivant::platform {

BusyPointer::BusyPointer(QWidget* window) {
  if (window == nullptr) return;
  const auto make_busy = [this](QWidget* widget) {
    pointers_.push_back({widget, widget->testAttribute(Qt::WA_SetCursor), widget->cursor()});
    widget->setCursor(Qt::BusyCursor);
  };
  make_busy(window);
  // A control with a pointer of its own shows it over the window's.
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (control->window() == window && control->testAttribute(Qt::WA_SetCursor)) make_busy(control);
  }
}

BusyPointer::~BusyPointer() {
  for (const Pointer& pointer : pointers_) {
    QWidget* widget = pointer.widget.data();
    if (widget == nullptr || widget->cursor().shape() != Qt::BusyCursor) continue;
    // A widget without a pointer of its own shows its parent's again.
    if (pointer.had_own) {
      widget->setCursor(pointer.before);
    } else {
      widget->unsetCursor();
    }
  }
}

}  // namespace folivant::platform
