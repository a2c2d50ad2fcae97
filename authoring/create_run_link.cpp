#include "authoring/create_run_link.h"

namespace folivant {

void CreateRunLink::Cancel() {
  Settle([this] { cancelled_ = true; });
}

void CreateRunLink::WindowGone() {
  Settle([this] { gone_ = true; });
}

bool CreateRunLink::Cancelled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cancelled_;
}

void CreateRunLink::Post(std::function<void()> show) {
  // Under the lock: the window cannot go between the check and the post
  // (WindowGone waits for it), and a call posted to it is dropped with it.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!gone_) PostToInterface(window_, std::move(show));
}

void CreateRunLink::Settle(const std::function<void()>& change) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    change();
  }
  changed_.notify_all();
}

}  // namespace folivant
