#pragma once
// The keys of a window held while an open waits for its path, and given
// back, in the order they came, once it has run: they then act as they did
// when opens ran at once, after the open and on what it shows (a second
// Ctrl+N steps on from the comic the first one opened; a Page Down turns a
// page of it).
//
// While it holds, the key presses and releases given to the window (to any
// of its controls) go nowhere else; once it starts holding, it holds until
// what it holds has been given back, so that keys given meanwhile keep
// their place behind them. Escape given while it waits is not held: it
// runs `escape` instead (and the window's own Escape does not run for it);
// given at any other time it reaches the window at once. A modal window
// over the window keeps its keys, as do menus and other windows.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>

class QWidget;

namespace folivant {

class HeldKeys final : public QObject {
 public:
  HeldKeys(QWidget* window, std::function<void()> escape);
  ~HeldKeys() override;
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

  // Holds the window's keys from now on until Waiting(false) and until
  // every key held has been given back. Each start puts the hold in front
  // of the window's own key handling (the newest filter is asked first).
  void Waiting(bool waiting);
  bool Holding() const { return waiting_ || !held_.empty(); }
  // The keys held are given up.
  void Drop() { held_.clear(); }
  // Gives the first key held back to the control it was given to (or, when
  // that has gone, to the window's focus); false when none was held.
  bool GiveNext();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };

  QPointer<QWidget> window_;
  std::function<void()> escape_;
  bool waiting_ = false;
  std::deque<Held> held_;
  // The key being given back, which the filter lets through.
  const QEvent* giving_ = nullptr;
};

}  // namespace folivant
