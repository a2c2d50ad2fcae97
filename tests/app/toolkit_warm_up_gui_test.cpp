#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>

#include "app/toolkit_warm_up.h"
#include "imaging/background_work.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;

// Holds every page worker until opened, so that a job queued meanwhile
// waits in the queue.
class HeldWorkers {
 public:
  HeldWorkers() {
    const int workers = PageWorkers().maxThreadCount();
    for (int i = 0; i < workers; ++i) {
      RunOnPageWorker([this] {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait_for(lock, 20s, [this] { return open_; });
      });
    }
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 20s, [&] { return started_ == workers; });
  }
  ~HeldWorkers() {
    Open();
    WaitForPageWorkers();
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  bool open_ = false;
};

// The warm-up reads what belongs to the application, so it must not end
// before its job has: the application goes right after it.
TEST(ToolkitWarmUp, GoingWaitsForAJobStillQueued) {
  HeldWorkers held;
  std::optional<ToolkitWarmUp> warm_up(std::in_place);
  auto gone = std::async(std::launch::async, [&] { warm_up.reset(); });
  EXPECT_EQ(gone.wait_for(100ms), std::future_status::timeout);
  held.Open();
  EXPECT_EQ(gone.wait_for(20s), std::future_status::ready);
}

}  // namespace
}  // namespace folivant
