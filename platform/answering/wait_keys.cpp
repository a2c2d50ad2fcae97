#include "platform/answering/wait_keys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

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

class WaitKeys::Queue : public std::enable_shared_from_this<Queue> {
 public:
  explicit Queue(QWidget* window) : window(window) {}

  // The queue of `window`'s waits (a new one when it has none yet), or
  // one of its own for a wait without a window.
  static std::shared_ptr<Queue> Of(QWidget* window) {
    if (window == nullptr) return std::make_shared<Queue>(nullptr);
    // Only the interface thread waits: the list needs no lock.
    static std::vector<std::weak_ptr<Queue>> queues;
    std::shared_ptr<Queue> found;
    std::erase_if(queues, [&](const std::weak_ptr<Queue>& weak) {
      const std::shared_ptr<Queue> queue = weak.lock();
      if (queue == nullptr || queue->window.isNull()) return true;
      if (queue->window == window) found = queue;
      return false;
    });
    if (found) return found;
    found = std::make_shared<Queue>(window);
    queues.push_back(found);
    return found;
  }

  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };

  // Holds `key`, given to `receiver`, behind the keys held, folding a
  // repeat into the run it continues and keeping within kMostHeld.
  void Hold(QObject* receiver, const QKeyEvent& key) {
    const std::size_t most = WaitKeys::kMostHeld;
    if (key.isAutoRepeat()) {
      if (ContinuesRun(receiver, key) || held.size() >= most) return;
    } else {
      // A press keeps room for its release.
      const std::size_t room = key.type() == QEvent::KeyPress ? 2 : 1;
      while (held.size() + room > most && DropOldestRepeat()) {
      }
      if (held.size() + room > most) return;
    }
    held.push_back({receiver, std::unique_ptr<QEvent>(key.clone())});
  }

  bool GiveNext() {
    if (held.empty()) return false;
    Held next = std::move(held.front());
    held.pop_front();
    QObject* receiver = next.receiver.data();
    if (receiver == nullptr && window) {
      receiver = window->focusWidget() != nullptr ? window->focusWidget() : window.data();
    }
    if (receiver == nullptr) return true;
    // Given back through the application's filters, as a key the window
    // system gave; the filters of the window's waits let this one through.
    const QEvent* const outer = std::exchange(giving, next.event.get());
    QCoreApplication::sendEvent(receiver, next.event.get());
    giving = outer;
    return true;
  }

  // Gives back from the event loop, by way of `member` (whose going drops
  // the call), after `delay_ms`; once, however often asked meanwhile.
  void Schedule(WaitKeys* member, int delay_ms) {
    if (scheduled_by != nullptr || held.empty()) return;
    scheduled_by = member;
    const std::weak_ptr<Queue> weak = weak_from_this();
    const auto give_back = [weak] {
      if (const std::shared_ptr<Queue> queue = weak.lock()) {
        queue->scheduled_by = nullptr;
        queue->GiveBack();
      }
    };
    if (delay_ms == 0) {
      QMetaObject::invokeMethod(member, give_back, Qt::QueuedConnection);
    } else {
      QTimer::singleShot(delay_ms, member, give_back);
    }
  }

  void GiveBack() {
    // Asked again from the event loop of a change that a key given back
    // started: the give-back under way goes on once that key has acted.
    if (giving_back) return;
    giving_back = true;
    while (!held.empty() && !members.empty()) {
      // A wait that runs gives back as it ends.
      if (std::ranges::any_of(members, [](const WaitKeys* member) { return member->waiting_; })) break;
      WaitKeys* const busy = Busy();
      if (busy != nullptr) {
        giving_back = false;
        Schedule(busy, kGiveBackRetryMs);
        return;
      }
      GiveNext();
    }
    giving_back = false;
  }

  // Whether the repeat `key` continues a run of repeats of its key held at
  // the end of the queue, one of whose presses is held.
  bool ContinuesRun(const QObject* receiver, const QKeyEvent& key) const {
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
      const auto* earlier = static_cast<const QKeyEvent*>(it->event.get());
      if (it->receiver.data() != receiver || !earlier->isAutoRepeat() || earlier->key() != key.key() ||
          earlier->modifiers() != key.modifiers()) {
        return false;
      }
      if (earlier->type() == QEvent::KeyPress) return true;
    }
    return false;
  }

  // Takes the oldest repeat held out of the queue; false when none is.
  bool DropOldestRepeat() {
    const auto repeat = std::ranges::find_if(
        held, [](const Held& entry) { return static_cast<const QKeyEvent*>(entry.event.get())->isAutoRepeat(); });
    if (repeat == held.end()) return false;
    held.erase(repeat);
    return true;
  }

  // The wait whose change still runs, if any.
  WaitKeys* Busy() const {
    for (WaitKeys* member : members) {
      if (member->busy_ && member->busy_()) return member;
    }
    return nullptr;
  }

  QPointer<QWidget> window;
  std::deque<Held> held;
  // The waits of the window.
  std::vector<WaitKeys*> members;
  // The key being given back, which the filters let through.
  const QEvent* giving = nullptr;
  // The wait by which a give-back is asked for, if one is.
  WaitKeys* scheduled_by = nullptr;
  bool giving_back = false;
};

WaitKeys::WaitKeys(QWidget* window, std::function<void()> escape, EscapeFrom from, OtherInput others,
                   std::function<bool()> busy)
    : window_(window),
      escape_(std::move(escape)),
      from_(from),
      others_(others),
      busy_(std::move(busy)),
      queue_(Queue::Of(window != nullptr ? window->window() : nullptr)) {
  queue_->members.push_back(this);
  // The window's keys are held while its change runs, waiting or not (see
  // Holding): the filter is there from the start, before its first wait.
  if (others_ == OtherInput::kHeld && busy_ && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->installEventFilter(this);
  }
}

WaitKeys::~WaitKeys() {
  std::erase(queue_->members, this);
  if (queue_->scheduled_by == this) queue_->scheduled_by = nullptr;
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  application->removeEventFilter(this);
  // The give-back asked for by this wait goes with it, and a wait that
  // ends so ends without Waiting(false): another wait of the window asks.
  if (!queue_->members.empty()) queue_->Schedule(queue_->members.front(), 0);
}

void WaitKeys::Waiting(bool waiting) {
  waiting_ = waiting;
  if (waiting) {
    QCoreApplication::instance()->installEventFilter(this);
  } else {
    GiveBackSoon();
  }
}

bool WaitKeys::Holding() const {
  // A key given while a change of the window runs, between its waits or as
  // it ends (the page shown runs the window's events), would be refused by
  // that change: it is held as during a wait.
  return waiting_ || (others_ == OtherInput::kHeld && (!queue_->held.empty() || queue_->Busy() != nullptr));
}

void WaitKeys::Drop() { queue_->held.clear(); }

bool WaitKeys::GiveNext() {
  const std::shared_ptr<Queue> queue = queue_;
  return queue->GiveNext();
}

void WaitKeys::GiveBackSoon() { queue_->Schedule(this, 0); }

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
  if (!Holding() || event == queue_->giving || !Takes(watched)) return false;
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
      queue_->Hold(watched, *static_cast<QKeyEvent*>(event));
      // Held with no wait running (a change runs): no wait's end gives it
      // back, so the give-back is asked for here.
      queue_->Schedule(this, 0);
      return true;
  }
  return false;
}

}  // namespace folivant::platform
