#pragma once
// What the creation progress window (interface thread) and the worker that
// writes the new container for it share. The worker may stay blocked on a
// mount that does not answer long after the window went: the link lives as
// long as either, and every wait of the worker on the interface thread ends
// as soon as the user cancels or the window goes.
#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/answering/live_receiver.h"

namespace folivant {

class CreateRunLink : public std::enable_shared_from_this<CreateRunLink> {
 public:
  // `window` is the progress window; it calls WindowGone as it goes.
  explicit CreateRunLink(QObject* window) : window_(window) {}

  // Interface thread: the user cancelled; the window is gone.
  void Cancel();
  void WindowGone();
  // Any thread: Cancel was called.
  bool Cancelled() const;

  // Worker: runs `show` on the interface thread while the window lives;
  // nothing once it is gone.
  void Post(std::function<void()> show);

  // Worker: runs `work` on the interface thread while the window lives,
  // and waits for its end. Nothing when the user cancelled or the window
  // went first; `work` then never starts. A work that has begun is waited
  // for to its end, a cancel meanwhile included (it may run an event loop
  // of its own, a box): it may touch what the worker owns.
  template <typename Result>
  std::optional<Result> OnInterface(std::function<Result()> work) {
    struct Call {
      std::optional<Result> value;
      bool started = false;
      bool ended = false;
    };
    auto call = std::make_shared<Call>();
    std::shared_ptr<CreateRunLink> self = shared_from_this();
    Post([self, call, work = std::move(work)] {
      // Begun only under the lock: the worker cannot give the wait up
      // between this check and the start.
      self->Settle([&] { call->started = !self->cancelled_ && !self->gone_; });
      if (!call->started) return;
      Result value = work();
      self->Settle([&] {
        call->value = std::move(value);
        call->ended = true;
      });
    });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return call->ended || (!call->started && (cancelled_ || gone_)); });
    return call->value;
  }

 private:
  // Runs `change` under the lock and wakes the waits.
  void Settle(const std::function<void()>& change);

  platform::LiveReceiver window_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool cancelled_ = false;
  bool gone_ = false;
};

}  // namespace folivant
