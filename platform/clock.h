#pragma once
// The program's one source of time. Code that waits, times out or stamps a
// time asks GetClock(); tests install a FakeClock so that timing behaviour is
// exercised without sleeping.
#include <chrono>
#include <cstdint>

namespace folivant::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic counter; only differences are meaningful.
  virtual std::int64_t MonotonicMs() const = 0;
  // Wall-clock time, for dates shown or stored.
  virtual std::chrono::system_clock::time_point Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t MonotonicMs() const override;
  std::chrono::system_clock::time_point Now() const override;
};

// A clock that moves only when told to.
class FakeClock final : public Clock {
 public:
  std::int64_t MonotonicMs() const override { return monotonic_ms_; }
  std::chrono::system_clock::time_point Now() const override { return now_; }
  void AdvanceMs(std::int64_t ms) {
    monotonic_ms_ += ms;
    now_ += std::chrono::milliseconds(ms);
  }
  void SetNow(std::chrono::system_clock::time_point t) { now_ = t; }

 private:
  std::int64_t monotonic_ms_ = 1000;
  std::chrono::system_clock::time_point now_{};
};

// The clock in force: the system clock unless a test installed another.
Clock& GetClock();

// Installs `clock` (not owned) for the current scope and restores the previous
// one when the scope ends.
class ScopedClockOverride {
 public:
  explicit ScopedClockOverride(Clock* clock);
  ~ScopedClockOverride();
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

 private:
  Clock* previous_;
};

}  // namespace folivant::platform
