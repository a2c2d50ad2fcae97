#pragma once
// What a stored job's progress window (interface thread) and the worker
// that runs the job share: the creation of a container and the extraction
// of pages to a folder both run so. The worker may stay blocked on a mount
// that does not answer long after the window went: the link lives as long
// as either, and every wait of the worker on the interface thread ends as
// soon as the user cancels or the window goes.
//
// Here too what both workers are made of: the relay that shows the run in
// its window (JobWindowRelay), the environment's functions a worker has
// run on the interface thread (OnInterfaceOr, OnInterfaceWaited) and the
// start of the worker's thread (StartJobWorker).
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/answering/live_receiver.h"

namespace folivant {

class JobWindowLink : public std::enable_shared_from_this<JobWindowLink> {
 public:
  // `window` is the progress window; it calls WindowGone as it goes.
  explicit JobWindowLink(QObject* window) : window_(window) {}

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
    std::shared_ptr<JobWindowLink> self = shared_from_this();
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

// The progress window as the worker sees it: what it shows is posted to
// the window through the link, and the user's cancel is read from it. A
// job's relay derives from this and from the progress its engine reports
// to.
template <typename Window>
class JobWindowRelay {
 public:
  // Whether what the worker shows after the user cancelled still reaches
  // the window while it lives, or nothing more does (it is closing).
  enum class AfterCancel { kShown, kDropped };

  JobWindowRelay(Window* window, std::shared_ptr<JobWindowLink> link, AfterCancel after_cancel)
      : window_(window), link_(std::move(link)), after_cancel_(after_cancel) {}

  // Runs `tell` on the interface thread while the window lives, cancelled
  // or not: what the program learns of the run.
  void Tell(std::function<void()> tell) { link_->Post(std::move(tell)); }

  JobWindowLink& Link() { return *link_; }
  const std::shared_ptr<JobWindowLink>& SharedLink() const { return link_; }

 protected:
  ~JobWindowRelay() = default;

  // Runs `show` on the window, on the interface thread, while it lives.
  void Show(std::function<void(Window&)> show) {
    Window* window = window_;
    const bool drop_after_cancel = after_cancel_ == AfterCancel::kDropped;
    link_->Post([window, link = link_, drop_after_cancel, show = std::move(show)] {
      if (!drop_after_cancel || !link->Cancelled()) show(*window);
    });
  }

  // Whether the user cancelled.
  bool Cancelled() const { return link_->Cancelled(); }

  // The window, to be touched only on the interface thread while it lives
  // (a box's owner, a call through the link).
  Window* window() const { return window_; }

 private:
  Window* const window_;
  const std::shared_ptr<JobWindowLink> link_;
  const AfterCancel after_cancel_;
};

// Whether an argument of type T can be copied for the interface thread:
// the callee cannot put anything there for its caller.
template <typename T>
inline constexpr bool kNotAnOutParameter =
    !std::is_lvalue_reference_v<T> || std::is_const_v<std::remove_reference_t<T>>;

// `work` as the worker calls it: run on the interface thread through
// `link` while the window lives, and waited for. When the user cancelled
// or the window went first, `work` never runs and the call gives
// `fallback`: a value, or a function of the call's arguments. The
// arguments are copied for the interface thread, so none is an
// out-parameter.
template <typename Result, typename... Args, typename Fallback>
std::function<Result(Args...)> OnInterfaceOr(std::shared_ptr<JobWindowLink> link, std::function<Result(Args...)> work,
                                             Fallback fallback) {
  static_assert((kNotAnOutParameter<Args> && ...), "what the interface thread puts there never reaches the worker");
  return [link = std::move(link), work = std::move(work), fallback = std::move(fallback)](Args... args) -> Result {
    std::optional<Result> value = link->OnInterface<Result>([work, ... copies = args] { return work(copies...); });
    if (value) return std::move(*value);
    if constexpr (std::is_invocable_v<const Fallback&, Args...>) {
      return fallback(args...);
    } else {
      return fallback;
    }
  };
}

// `work` as the worker calls it: run on the interface thread through
// `link` while the window lives, and waited for; nothing when the user
// cancelled or the window went first. The arguments are copied as above.
template <typename... Args>
std::function<void(Args...)> OnInterfaceWaited(std::shared_ptr<JobWindowLink> link, std::function<void(Args...)> work) {
  static_assert((kNotAnOutParameter<Args> && ...), "what the interface thread puts there never reaches the worker");
  return [link = std::move(link), work = std::move(work)](Args... args) {
    link->OnInterface<bool>([work, ... copies = args] {
      work(copies...);
      return true;
    });
  };
}

// Runs `work` on a thread of its own, counted in `running` (which lives as
// long as the program) until it ends, and returns at once. False when no
// thread can be made: `work` never runs, the count is as it was, and `why`
// (when given) is told why.
bool StartJobWorker(std::atomic<int>& running, std::function<void()> work, std::string* why = nullptr);

}  // namespace folivant
