#include "platform/process_start_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace folivant::platform {
namespace {

long long Nanoseconds(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

// The time is taken once: files this process writes later are never
// older than it, however long the process has run.
TEST(ProcessStartTime, TakenOnceAndNeverMoves) {
  const timespec first = ProcessStartTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const timespec again = ProcessStartTime();
  timespec now{};
  ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);

  EXPECT_EQ(Nanoseconds(again), Nanoseconds(first));
  EXPECT_LE(Nanoseconds(first), Nanoseconds(now) - 20'000'000LL);
  EXPECT_GT(first.tv_sec, 0);
}

}  // namespace
}  // namespace folivant::platform
