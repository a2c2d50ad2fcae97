/*
 * Both stop flags change through Settle, which sets them under the mutex and then wakes the waits,
 * so a worker blocked in OnInterface cannot miss a cancel or a closed window.
 */
#include "authoring/create_run_link.h"

namespace folivant {

void CreateRunLink::Cancel() {
  Settle([this] { cancelled_ = true; });
}

void CreateRunLink::WindowGone() {
  Settle([this] { gone_ = true; });
  window_.Cut();
}

bool CreateRunLink::Cancelled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cancelled_;
}

void CreateRunLink::Post(std::function<void()> show) { window_.Post(std::move(show)); }

void CreateRunLink::Settle(const std::function<void()>& change) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    change();
  }
  changed_.notify_all();
}

}  // namespace folivant
