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
//    A key held down repeats while the wait runs; each repeat asks for the
//    key's act again, and acted on one by one after the wait they would
//    go on long after the key came up. So a run of repeats (the key
//    events marked auto-repeat, presses and releases) of one key with the
//    same modifiers, to one control, held one after the other with
//    nothing between them, counts as one press: it is held up to its
//    first press, and the repeats after that go nowhere. The key's real
//    press, and a press given after its real release, are never folded; a
//    run that a key given meanwhile breaks counts once more. A key held
//    down so acts once each time the keys held go back while it is down
//    (once per page change on a slow share), and at most once more after
//    its release.
//    At most kMostHeld key events are held for a window. Past that, a
//    repeat goes nowhere; a key's own press or release makes room by
//    taking the oldest repeat held out of the queue, and goes nowhere
//    when none is held; a press is held only with room for its release
//    behind it.
//
// The waits of one window hold its keys in one queue, whichever wait took
// them: a page change may wait twice (its look at the container, then its
// page), and a key taken by the first acts after the change, behind the
// keys given since, as if one wait had taken them all. None goes back
// while any wait of that window runs, or while the change any of them
// waits behind (its `busy`) still runs; and a key given while that change
// runs outside a wait (between its waits, or as it shows its page with the
// window's events run) is held as well, not refused by the change.
// With EscapeFrom::kItsWindow, a window over the waiting one that is modal
// keeps its input, as do menus and the other windows; a null window then
// takes nothing.
#include <QEvent>
#include <QObject>
#include <QPointer>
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
  // The most key events held for one window at once: far more than a
  // reader types during a wait, a few tens of kilobytes.
  static constexpr int kMostHeld = 512;

  // `busy`, when given, says that the change this wait belongs to still
  // runs (a key given to it now would be refused): no key held for
  // `window` goes back meanwhile, and with kHeld its keys given meanwhile
  // are held, from the wait's making on.
  WaitKeys(QWidget* window, std::function<void()> escape, EscapeFrom from, OtherInput others,
           std::function<bool()> busy = nullptr);
  ~WaitKeys() override;
  WaitKeys(const WaitKeys&) = delete;
  WaitKeys& operator=(const WaitKeys&) = delete;

  // Takes the input as said above from now on until Waiting(false) (and,
  // for the keys held, until every one has been given back). Each start
  // puts it in front of the application's other filters (the newest
  // filter is asked first). The end of a wait gives the keys held back
  // soon (GiveBackSoon).
  void Waiting(bool waiting);
  bool Holding() const;
  // The keys held for the window are given up.
  void Drop();
  // Gives the first key held back to the control it was given to (or, when
  // that has gone, to the window's focus); false when none was held.
  bool GiveNext();
  // From the event loop, gives the keys held back one after the other
  // while no wait of the window runs and no `busy` says a change still
  // runs (it then looks again a little later). A key given back may start
  // a change that waits: the keys after it stay held until that change
  // has ended.
  void GiveBackSoon();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The keys held for one window, shared by its waits.
  class Queue;

  // Whether input given to `watched` is the wait's to take.
  bool Takes(QObject* watched) const;

  QPointer<QWidget> window_;
  std::function<void()> escape_;
  EscapeFrom from_;
  OtherInput others_;
  std::function<bool()> busy_;
  bool waiting_ = false;
  std::shared_ptr<Queue> queue_;
};

}  // namespace folivant::platform
