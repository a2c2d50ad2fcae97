#include "platform/answering/wait_keys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace folivant::platform {
namespace {

// How soon the keys held are looked at again while a change runs.
constexpr int kGiveBackRetryMs = 10;

bool IsKey(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// The reader's input other than keys, which a wait that refuses input
// refuses.
bool IsOtherInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

WaitKeys::WaitKeys(QWidget* window, std::function<void()> escape, EscapeFrom from, OtherInput others)
    : window_(window), escape_(std::move(escape)), from_(from), others_(others) {}

WaitKeys::~WaitKeys() {
  if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

void WaitKeys::Waiting(bool waiting) {
  waiting_ = waiting;
  if (waiting) QCoreApplication::instance()->installEventFilter(this);
}

bool WaitKeys::GiveNext() {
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
  QCoreApplication::sendEvent(receiver, next.event.get());
  giving_ = outer;
  return true;
}

void WaitKeys::GiveBackSoon(std::function<bool()> busy) {
  if (held_.empty() || waiting_) return;
  QMetaObject::invokeMethod(this, [this, busy = std::move(busy)] { GiveBack(busy); }, Qt::QueuedConnection);
}

void WaitKeys::GiveBack(std::function<bool()> busy) {
  // A key given back may end the window, and this with it.
  const QPointer<WaitKeys> alive(this);
  while (alive && !waiting_ && !held_.empty()) {
    if (busy && busy()) {
      QTimer::singleShot(kGiveBackRetryMs, this, [this, busy] { GiveBack(busy); });
      return;
    }
    GiveNext();
  }
}

bool WaitKeys::Takes(QObject* watched) const {
  if (from_ == EscapeFrom::kAnyWindow) return true;
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || window_.isNull() || widget->window() != window_->window()) return false;
  const QWidget* modal = QApplication::activeModalWidget();
  return modal == nullptr || modal == window_->window();
}

bool WaitKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool key = IsKey(type);
  if (!key && !(others_ == OtherInput::kRefused && IsOtherInput(type))) return false;
  if (!Holding() || event == giving_ || !Takes(watched)) return false;
  if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Escape is the wait's while it runs; at any other time (keys held
    // still to give back) the window has it at once.
    if (!waiting_) return false;
    switch (type) {
      case QEvent::KeyPress:
        event->accept();
        if (escape_) escape_();
        return true;
      case QEvent::ShortcutOverride:
        // Taken as the control's own key, so that no shortcut runs: the
        // press that follows comes here.
        if (others_ == OtherInput::kPasses) return false;
        event->accept();
        return true;
      default:
        return others_ == OtherInput::kRefused;
    }
  }
  switch (others_) {
    case OtherInput::kPasses:
      return false;
    case OtherInput::kRefused:
      // A key's shortcut check is taken as the control's own key, so that
      // no shortcut runs.
      if (type == QEvent::ShortcutOverride) event->accept();
      return true;
    case OtherInput::kHeld:
      // The window's keys come as presses and releases; a shortcut check is
      // left to the shortcuts of the menus.
      if (type == QEvent::ShortcutOverride) return false;
      held_.push_back({watched, std::unique_ptr<QEvent>(static_cast<QKeyEvent*>(event)->clone())});
      return true;
  }
  return false;
}

}  // namespace folivant::platform
