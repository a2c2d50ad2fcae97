#include "platform/busy_pointer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>

namespace folivant::platform {
namespace {

// Whether `widget` has a pointer of its own that says the program is busy.
bool SaysBusy(const QWidget* widget) {
  if (!widget->testAttribute(Qt::WA_SetCursor)) return false;
  const Qt::CursorShape shape = widget->cursor().shape();
  return shape == Qt::BusyCursor || shape == Qt::WaitCursor;
}

}  // namespace

// Watches the pointers set on the window's controls while the busy pointer
// shows: each one set is noted and covered again at once.
class BusyPointer::Watch final : public QObject {
 public:
  explicit Watch(BusyPointer& owner) : owner_(owner) { QCoreApplication::instance()->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::CursorChange || setting_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (owner_.window_.isNull() || widget->window() != owner_.window_.data() || SaysBusy(widget)) return false;
    setting_ = true;
    owner_.Wants(widget);
    setting_ = false;
    return false;
  }

 private:
  BusyPointer& owner_;
  // The busy pointer being shown again, whose own change is not noted.
  bool setting_ = false;
};

BusyPointer::BusyPointer(QWidget* window) : window_(window) {
  if (window == nullptr) return;
  Wants(window);
  // A control with a pointer of its own shows it over the window's.
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (control->window() == window && control->testAttribute(Qt::WA_SetCursor)) Wants(control);
  }
  watch_ = std::make_unique<Watch>(*this);
}

void BusyPointer::Wants(QWidget* widget) {
  const bool own = widget->testAttribute(Qt::WA_SetCursor);
  const auto noted = std::ranges::find(pointers_, widget, [](const Pointer& pointer) { return pointer.widget.data(); });
  if (noted != pointers_.end()) {
    noted->own = own;
    noted->wanted = widget->cursor();
  } else {
    pointers_.push_back({widget, own, widget->cursor()});
  }
  // A control without a pointer of its own shows the window's, busy.
  if (own || widget == window_.data()) widget->setCursor(Qt::BusyCursor);
}

BusyPointer::~BusyPointer() {
  watch_.reset();
  for (const Pointer& pointer : pointers_) {
    QWidget* widget = pointer.widget.data();
    if (widget == nullptr || widget->cursor().shape() != Qt::BusyCursor) continue;
    // A widget without a pointer of its own shows its parent's again.
    if (pointer.own) {
      widget->setCursor(pointer.wanted);
    } else {
      widget->unsetCursor();
    }
  }
}

}  // namespace folivant::platform
