#pragma once
// Occupies every page worker until released, so that jobs queued meanwhile
// wait in the queue while a test acts.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "imaging/background_work.h"

namespace folivant::testing {

class HeldPageWorkers {
 public:
  // `wait_when_gone`: going also waits for every job queued meanwhile.
  explicit HeldPageWorkers(bool wait_when_gone = false)
      : wait_when_gone_(wait_when_gone), state_(std::make_shared<State>()) {
    const int workers = PageWorkers().maxThreadCount();
    for (int i = 0; i < workers; ++i) {
      // Ahead of anything queued, so that every worker is taken at once.
      // Each job keeps the state alive: a released job wakes, takes the
      // lock and reads the flag after Release has returned, when this
      // object may be gone already.
      PageWorkers().start(
          [state = state_] {
            std::unique_lock lock(state->mutex);
            ++state->started;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state->released; });
          },
          100);
    }
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::seconds(20), [&] { return state_->started == workers; });
  }
  ~HeldPageWorkers() {
    Release();
    if (wait_when_gone_) WaitForPageWorkers();
  }
  HeldPageWorkers(const HeldPageWorkers&) = delete;
  HeldPageWorkers& operator=(const HeldPageWorkers&) = delete;

  void Release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool released = false;
  };
  const bool wait_when_gone_;
  const std::shared_ptr<State> state_;
};

}  // namespace folivant::testing
