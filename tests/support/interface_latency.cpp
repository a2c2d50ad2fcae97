#include "tests/support/interface_latency.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace folivant::testing {

using Clock = std::chrono::steady_clock;

struct InterfaceLatency::State {
  std::mutex mutex;
  std::condition_variable stop_asked;
  bool stopping = false;
  std::uint64_t generation = 0;  // markers of older ones count no more
  std::uint64_t next = 0;
  std::map<std::uint64_t, Clock::time_point> waiting;  // posted, not yet run
  Clock::duration longest{};
  std::thread watcher;
};

namespace {

constexpr auto kEvery = std::chrono::milliseconds(10);

}  // namespace

InterfaceLatency::InterfaceLatency() : state_(std::make_shared<State>()) {
  std::weak_ptr<State> weak = state_;
  state_->watcher = std::thread([weak, state = state_.get()] {
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->stop_asked.wait_for(lock, kEvery, [state] { return state->stopping; })) {
      const std::uint64_t marker = state->next++;
      const std::uint64_t generation = state->generation;
      state->waiting.emplace(marker, Clock::now());
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [weak, marker, generation] {
            const std::shared_ptr<State> alive = weak.lock();
            if (!alive) return;
            const std::lock_guard<std::mutex> ran(alive->mutex);
            const auto found = alive->waiting.find(marker);
            if (found == alive->waiting.end()) return;
            if (generation == alive->generation) {
              alive->longest = std::max(alive->longest, Clock::now() - found->second);
            }
            alive->waiting.erase(found);
          },
          Qt::QueuedConnection);
    }
  });
}

InterfaceLatency::~InterfaceLatency() {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stop_asked.notify_all();
  state_->watcher.join();
}

std::chrono::milliseconds InterfaceLatency::Longest() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  Clock::duration longest = state_->longest;
  // A marker still waiting counts for as long as it has waited.
  if (!state_->waiting.empty()) longest = std::max(longest, Clock::now() - state_->waiting.begin()->second);
  return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
}

void InterfaceLatency::Reset() {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  ++state_->generation;
  state_->waiting.clear();
  state_->longest = {};
}

}  // namespace folivant::testing
