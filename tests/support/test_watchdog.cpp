#include "tests/support/test_watchdog.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#ifndef FOLIVANT_TEST_WATCHDOG_DEFAULT_SECONDS
#define FOLIVANT_TEST_WATCHDOG_DEFAULT_SECONDS 240
#endif

namespace folivant::testing {
namespace {

using Clock = std::chrono::steady_clock;

class HungTestWatchdog final : public ::testing::EmptyTestEventListener {
 public:
  HungTestWatchdog(int test_seconds, int program_seconds)
      : limit_(test_seconds), program_limit_(program_seconds), program_started_(Clock::now()) {}
  ~HungTestWatchdog() override { Stop(); }

 private:
  // The first test starts only once the thread waits. A thread still
  // starting up may hold the allocator's locks (the address sanitizer's
  // among them); a test that forks then and allocates in its child would
  // wait for them for ever.
  void OnTestProgramStart(const ::testing::UnitTest&) override {
    thread_ = std::thread([this] { Watch(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return watching_; });
  }

  void OnTestStart(const ::testing::TestInfo& test) override {
    const std::lock_guard lock(mutex_);
    running_ = std::string(test.test_suite_name()) + "." + test.name();
    started_ = Clock::now();
    changed_.notify_all();
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::lock_guard lock(mutex_);
    running_.clear();
    changed_.notify_all();
  }

  void OnTestProgramEnd(const ::testing::UnitTest&) override { Stop(); }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

  void Watch() {
    std::unique_lock lock(mutex_);
    watching_ = true;
    changed_.notify_all();
    while (!stopping_) {
      if (running_.empty()) {
        changed_.wait(lock);
        continue;
      }
      Clock::time_point deadline = started_ + limit_;
      if (program_limit_.count() > 0) deadline = std::min(deadline, program_started_ + program_limit_);
      if (Clock::now() < deadline) {
        // Woken early when the test ends or the next one starts.
        changed_.wait_until(lock, deadline);
        continue;
      }
      const auto now = Clock::now();
      const auto ran = std::chrono::duration_cast<std::chrono::seconds>(now - started_);
      const auto program_ran = std::chrono::duration_cast<std::chrono::seconds>(now - program_started_);
      // Whatever the test printed comes first; then the program ends the
      // way a crash does, without running a handler a test may have left.
      std::fflush(stdout);
      if (ran >= limit_) {
        std::fprintf(stderr, "\n%s has run for %lld s: aborted as hung\n", running_.c_str(),
                     static_cast<long long>(ran.count()));
      } else {
        std::fprintf(stderr, "\n%s has run for %lld s, its test program for %lld s: aborted as hung\n",
                     running_.c_str(), static_cast<long long>(ran.count()),
                     static_cast<long long>(program_ran.count()));
      }
      std::fflush(stderr);
      std::signal(SIGABRT, SIG_DFL);
      std::abort();
    }
  }

  const std::chrono::seconds limit_;
  const std::chrono::seconds program_limit_;  // 0: none
  const Clock::time_point program_started_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string running_;  // empty between tests
  Clock::time_point started_;
  bool stopping_ = false;
  bool watching_ = false;  // the thread has started and waits
  std::thread thread_;
};

// The whole seconds in the environment variable `name`, or `otherwise`
// when it is unset or not such a number.
int SecondsFromEnvironment(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return otherwise;
  char* end = nullptr;
  const long seconds = std::strtol(value, &end, 10);
  if (*end == '\0' && seconds >= 0 && seconds <= 24 * 60 * 60) return static_cast<int>(seconds);
  std::fprintf(stderr, "%s=%s is not a number of seconds: using %d\n", name, value, otherwise);
  return otherwise;
}

}  // namespace

int TestWatchdogSeconds() {
  return SecondsFromEnvironment("FOLIVANT_TEST_WATCHDOG_SECONDS", FOLIVANT_TEST_WATCHDOG_DEFAULT_SECONDS);
}

void WatchForHungTests() {
  const int seconds = TestWatchdogSeconds();
  if (seconds == 0) return;
  const int program_seconds = SecondsFromEnvironment("FOLIVANT_TEST_PROGRAM_WATCHDOG_SECONDS", 0);
  ::testing::UnitTest::GetInstance()->listeners().Append(new HungTestWatchdog(seconds, program_seconds));
}

}  // namespace folivant::testing
