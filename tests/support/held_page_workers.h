#pragma once
// Occupies every page worker until released, so that jobs queued meanwhile
// wait in the queue while a test acts.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "imaging/background_work.h"

namespace folivant::testing {

class HeldPageWorkers {
 public:
  // `wait_when_gone`: going also waits for every job queued meanwhile.
  explicit HeldPageWorkers(bool wait_when_gone = false) : wait_when_gone_(wait_when_gone) {
    const int workers = PageWorkers().maxThreadCount();
    for (int i = 0; i < workers; ++i) {
      // Ahead of anything queued, so that every worker is taken at once.
      PageWorkers().start(
          [this] {
            std::unique_lock lock(mutex_);
            ++started_;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
          },
          100);
    }
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return started_ == workers; });
  }
  ~HeldPageWorkers() {
    Release();
    if (wait_when_gone_) WaitForPageWorkers();
  }
  HeldPageWorkers(const HeldPageWorkers&) = delete;
  HeldPageWorkers& operator=(const HeldPageWorkers&) = delete;

  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  const bool wait_when_gone_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  bool released_ = false;
};

}  // namespace folivant::testing
