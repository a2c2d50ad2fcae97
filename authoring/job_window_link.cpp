/*
 * Cancel and the window's end are flags changed under one mutex, and each change wakes the worker
 * waiting in OnInterface, which rereads them to decide whether to give up.
 */
#include "authoring/job_window_link.h"

#include <system_error>
#include <thread>

namespace folivant {

void JobWindowLink::Cancel() {
  Settle([this] { cancelled_ = true; });
}

void JobWindowLink::WindowGone() {
  Settle([this] { gone_ = true; });
  window_.Cut();
}

bool JobWindowLink::Cancelled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cancelled_;
}

void JobWindowLink::Post(std::function<void()> show) { window_.Post(std::move(show)); }

void JobWindowLink::Settle(const std::function<void()>& change) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    change();
  }
  changed_.notify_all();
}

bool StartJobWorker(std::atomic<int>& running, std::function<void()> work, std::string* why) {
  // Counted before the thread exists, so the count never misses a worker that is starting; the
  // catch takes it back.
  ++running;
  try {
    std::thread([&running, work = std::move(work)] {
      work();
      --running;
    }).detach();
    return true;
  } catch (const std::system_error& e) {
    --running;
    if (why != nullptr) *why = e.what();
    return false;
  }
}

}  // namespace folivant
