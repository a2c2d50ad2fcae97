#pragma once
// The page viewer's wait for a page that the page workers are preparing
// (a page turn, the first page of a document, a page turned by a menu).
// A page ready within a moment is waited for with the window painting and
// its input waiting, as a page change has always waited. Past that moment
// the page may be on a mount that does not answer: the window then shows
// the busy pointer and handles every event (menus, its close, the ending
// signals), the keys given to it are held and given back after the wait,
// in the order they came, and Escape gives the wait up, and with it the
// page change; the page on view stays.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/answering/wait_keys.h"

class QWidget;

namespace folivant {

class PageWait {
 public:
  // How long a page is waited for before the window's events run.
  static constexpr int kQuietWaitMs = 250;
  // How long a page is waited for once the window is closing.
  static constexpr int kClosingWaitMs = 1000;

  // `window` shows the busy pointer, has its keys held and takes the
  // Escape that gives the wait up. The keys held for the window (by this
  // wait or another) are given back once `busy` is false (no page change
  // runs: one would refuse a turn).
  PageWait(QWidget* window, std::function<bool()> busy);
  ~PageWait();
  PageWait(const PageWait&) = delete;
  PageWait& operator=(const PageWait&) = delete;

  // Waits until `ready()`; false when the reader gave the wait up (Escape)
  // or this object or its window went meanwhile.
  bool Wait(const std::function<bool()>& ready);

  // The window is closing: the waits under way end as Escape ends them,
  // and a wait begun from now on (the first page of the open the close
  // waits for, or a page change a key queued before the close) waits at
  // most kClosingWaitMs, with the reader's input kept out: the close waits
  // for the open under way, which a page on a mount that does not answer
  // would otherwise hold.
  void GiveUp() {
    closing_ = true;
    if (waits_ > 0) ++escapes_;
  }

  // Whether a wait runs the window's events now.
  bool Waiting() const { return depth_ > 0; }

 private:
  QPointer<QWidget> window_;
  std::unique_ptr<platform::WaitKeys> keys_;
  // Waits under way (a command run meanwhile may wait for a page too):
  // all of them, and those past their quiet moment.
  int waits_ = 0;
  int depth_ = 0;
  // Counts the Escapes given while waits ran: each ends every wait under
  // way then.
  std::uint64_t escapes_ = 0;
  bool closing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folivant
