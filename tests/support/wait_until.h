#pragma once
// Bounded polling for the tests that watch other processes: files they
// write, windows they show, their end.
#include <chrono>
#include <functional>
#include <thread>

namespace folivant::testing {

// Polls `condition` every `every` until it holds (true) or `limit` passes
// (false).
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::steady_clock::duration limit = std::chrono::seconds(20),
                      std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

}  // namespace folivant::testing
