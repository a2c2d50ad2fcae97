#pragma once
// The keys (and the other input) of a program whose interface thread waits
// for a file system with its event loop running: Escape gives the wait up,
// and the rest of the input passes, is refused, or, for the keys of the
// waiting window, is held and given back once the wait has ended, in the
// order it came, so that it then acts as it did when the wait was none (a
// second Ctrl+N steps on from the comic the first one opened; a Page Down
// turns a page of it).
//
// While the wait runs (Waiting(true)), the press of Escape given where
// `from` says calls `escape` instead of reaching its control (and the
// control's own Escape does not run for it); its shortcut check is taken
// too unless the rest of the input passes, so that no shortcut takes it.
// What the rest of the input given there does is `others`:
//  - kPasses: it reaches its control as ever;
//  - kRefused: the key presses and releases, their shortcut checks (taken,
//    so that no shortcut runs), the mouse's buttons and wheel, the context
//    menu, touch, tablet and drops go nowhere;
//  - kHeld: the key presses and releases go nowhere else until they are
//    given back (GiveNext, GiveBackSoon); their shortcut checks are left to
//    the shortcuts of the menus. Once it starts holding, it holds until
//    what it holds has been given back, so that keys given meanwhile keep
//    their place behind them. Escape given while it only holds (the wait
//    has ended) reaches its control at once.
// With EscapeFrom::kItsWindow, a window over the waiting one that is modal
// keeps its input, as do menus and the other windows; a null window then
// takes nothing.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>

class QWidget;

namespace folivant::platform {

// Where the Escape that gives a wait up, and the rest of the input the
// wait deals with, is taken.
enum class EscapeFrom {
  // Given to any window of the program.
  kAnyWindow,
  // Given to the waiting window itself (any of its controls), not to a
  // window over it: a box shown meanwhile keeps its own Escape.
  kItsWindow,
};

// What becomes of the input other than Escape while a wait runs.
enum class OtherInput { kPasses, kRefused, kHeld };

class WaitKeys final : public QObject {
 public:
  WaitKeys(QWidget* window, std::function<void()> escape, EscapeFrom from, OtherInput others);
  ~WaitKeys() override;
  WaitKeys(const WaitKeys&) = delete;
  WaitKeys& operator=(const WaitKeys&) = delete;

  // Takes the input as said above from now on until Waiting(false) (and,
  // for the keys held, until every one has been given back). Each start
  // puts it in front of the application's other filters (the newest
  // filter is asked first).
  void Waiting(bool waiting);
  bool Holding() const { return waiting_ || !held_.empty(); }
  // The keys held are given up.
  void Drop() { held_.clear(); }
  // Gives the first key held back to the control it was given to (or, when
  // that has gone, to the window's focus); false when none was held.
  bool GiveNext();
  // From the event loop, gives the keys held back one after the other
  // while no wait runs. A key given back may start a change that waits:
  // the keys after it stay held until that wait has ended, whose end calls
  // this again. While `busy` (when given) says a change still runs, it
  // looks again a little later.
  void GiveBackSoon(std::function<bool()> busy = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };

  // Whether input given to `watched` is the wait's to take.
  bool Takes(QObject* watched) const;
  void GiveBack(std::function<bool()> busy);

  QPointer<QWidget> window_;
  std::function<void()> escape_;
  EscapeFrom from_;
  OtherInput others_;
  bool waiting_ = false;
  std::deque<Held> held_;
  // The key being given back, which the filter lets through.
  const QEvent* giving_ = nullptr;
};

}  // namespace folivant::platform
