#include "mainwindow/held_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace folivant {

HeldKeys::HeldKeys(QWidget* window, std::function<void()> escape) : window_(window), escape_(std::move(escape)) {}

HeldKeys::~HeldKeys() {
  if (qApp) qApp->removeEventFilter(this);
}

void HeldKeys::Waiting(bool waiting) {
  waiting_ = waiting;
  if (waiting) qApp->installEventFilter(this);
}

bool HeldKeys::GiveNext() {
  if (held_.empty()) return false;
  Held next = std::move(held_.front());
  held_.pop_front();
  QObject* receiver = next.receiver.data();
  if (receiver == nullptr && window_) {
    receiver = window_->focusWidget() != nullptr ? window_->focusWidget() : window_.data();
  }
  if (receiver == nullptr) return true;
  // Given back through the application's filters, as a key the window
  // system gave; this filter lets this one through.
  const QEvent* const outer = std::exchange(giving_, next.event.get());
  QApplication::sendEvent(receiver, next.event.get());
  giving_ = outer;
  return true;
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
  if (!Holding() || event == giving_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || window_.isNull() || widget->window() != window_.data()) return false;
  if (QApplication::activeModalWidget() != nullptr) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    // Its press (and the shortcut check before it) gives up the wait; at
    // any other time the window has it at once.
    if (!waiting_ || type == QEvent::KeyRelease) return false;
    event->accept();
    if (escape_) escape_();
    return true;
  }
  // The window's keys come as presses and releases; a shortcut check is
  // left to the shortcuts of the menus.
  if (type == QEvent::ShortcutOverride) return false;
  held_.push_back({widget, std::unique_ptr<QEvent>(key->clone())});
  return true;
}

}  // namespace folivant
