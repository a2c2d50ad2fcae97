/*
 * Hands out time through one process-wide pointer, which starts at the system clock and which
 * scoped overrides swap and put back, so nested overrides must end in reverse order.
 */
#include "platform/clock.h"

namespace folivant::platform {
namespace {
SystemClock g_system_clock;
Clock* g_clock = &g_system_clock;
}  // namespace

std::int64_t SystemClock::MonotonicMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::chrono::system_clock::time_point SystemClock::Now() const {
  return std::chrono::system_clock::now();
}

Clock& GetClock() { return *g_clock; }

ScopedClockOverride::ScopedClockOverride(Clock* clock) : previous_(g_clock) {
  // Null puts the system clock in force, even inside another override.
  g_clock = clock ? clock : &g_system_clock;
}

ScopedClockOverride::~ScopedClockOverride() { g_clock = previous_; }

}  // namespace folivant::platform
