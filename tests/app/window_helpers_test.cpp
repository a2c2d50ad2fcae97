#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run_flags.h"
#include "app/window_helpers.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::TempDir;

// A monotonic clock that moves on by a fixed step at every look, so a wait
// ends after a known number of looks without sleeping for real.
class SteppingClock final : public platform::Clock {
 public:
  explicit SteppingClock(std::int64_t step_ms) : step_ms_(step_ms) {}
  std::int64_t MonotonicMs() const override {
    ++looks_;
    return now_ms_ += step_ms_;
  }
  std::chrono::system_clock::time_point Now() const override { return wall_; }
  void SetWall(std::chrono::system_clock::time_point t) { wall_ = t; }
  std::int64_t elapsed_ms() const { return now_ms_; }
  int looks() const { return looks_; }

 private:
  std::int64_t step_ms_;
  mutable std::int64_t now_ms_ = 0;
  mutable int looks_ = 0;
  std::chrono::system_clock::time_point wall_{};
};

std::string g_marker_path;
void WriteMarkerAtExit() {
  if (FILE* f = std::fopen(g_marker_path.c_str(), "w")) {
    std::fputs("exit handlers ran", f);
    std::fclose(f);
  }
}

// In the extraction child the call that precedes every box ends the process
// on the spot, whichever way it is called, and runs no exit handler (so no
// shared file is written on the way out).
TEST(SuspendAlwaysOnTopDeathTest, EndsTheExtractionChildAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  for (bool suspend : {true, false}) {
    g_marker_path = dir.File(suspend ? "suspend" : "resume");
    EXPECT_EXIT(
        {
          std::atexit(WriteMarkerAtExit);
          IsExtractionChild = true;
          SuspendAlwaysOnTop(suspend);
          std::exit(0);  // not reached when the call ends the process
        },
        ::testing::ExitedWithCode(kExtractionChildEndedExitCode), "");
    EXPECT_FALSE(testing::Exists(g_marker_path)) << suspend;
  }
}

TEST(SuspendAlwaysOnTop, OutsideTheChildWithoutMainWindowDoesNothing) {
  IsExtractionChild = false;
  SetMainWindowForHelpers(nullptr);
  SuspendAlwaysOnTop(true);
  SuspendAlwaysOnTop(false);
  SUCCEED();  // still running
}

TEST(MainWindowFlashRequest, MinimisedFlashesLongerAndWithoutForegroundStop) {
  EXPECT_EQ(MainWindowFlashRequest(true), (FlashRequest{2, 5000, 500}));
  EXPECT_EQ(MainWindowFlashRequest(false), (FlashRequest{14, 1000, 500}));
}

TEST(SetWindowAlpha, ClampsTheCallersValueEvenWithoutWindow) {
  const struct {
    int in, out;
  } cases[] = {{300, 255}, {256, 255}, {255, 255}, {128, 128}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) {
    int alpha = c.in;
    EXPECT_EQ(SetWindowAlpha(nullptr, alpha), 2) << c.in;
    EXPECT_EQ(alpha, c.out) << c.in;
  }
}

// The waits follow the monotonic clock only: a wall clock passing midnight
// (the old seconds-since-midnight trap) changes nothing.
TEST(PauseBusy, EndsWhenTheMonotonicClockReachesTheRequestedTime) {
  SteppingClock clock(10);
  clock.SetWall(std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365) - std::chrono::milliseconds(50));
  platform::ScopedClockOverride use(&clock);
  PauseBusy(0.1f);
  // Started at 10 ms; the first look at or past 110 ms ends the wait.
  EXPECT_GE(clock.elapsed_ms(), 110);
  EXPECT_LE(clock.elapsed_ms(), 130);
}

TEST(PauseBusy, NoWaitForZeroNegativeOrNotANumber) {
  for (float seconds : {0.0f, -1.0f, NAN}) {
    SteppingClock clock(10);
    platform::ScopedClockOverride use(&clock);
    PauseBusy(seconds);
    PauseWithEvents(seconds);
    EXPECT_EQ(clock.looks(), 0) << seconds;
  }
}

}  // namespace
}  // namespace folivant
