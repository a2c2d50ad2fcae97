// The test mains' watchdog, seen from outside: this program runs its own
// disabled tests in a child process with short limits.
#include "tests/support/test_watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/child_test.h"

namespace folivant::testing {
namespace {

// Stands for a test that never ends; the child is stopped long before.
TEST(TestWatchdogTest, DISABLED_HangsUntilStopped) { std::this_thread::sleep_for(std::chrono::minutes(5)); }

// Each within the limit, together well beyond it.
TEST(TestWatchdogTest, DISABLED_ShortOne) { std::this_thread::sleep_for(std::chrono::seconds(1)); }
TEST(TestWatchdogTest, DISABLED_ShortTwo) { std::this_thread::sleep_for(std::chrono::seconds(1)); }
TEST(TestWatchdogTest, DISABLED_ShortThree) { std::this_thread::sleep_for(std::chrono::seconds(1)); }

struct WatchdogCase {
  const char* what;
  std::string filter;
  std::string test_seconds;
  std::string program_seconds;
  bool passes;
  std::string said;  // in the child's output when it fails
};

TEST(TestWatchdogTest, AbortsAHungTestNamingIt) {
  const WatchdogCase cases[] = {
      {"a test past its limit", "TestWatchdogTest.DISABLED_HangsUntilStopped", "1", "0", false,
       "TestWatchdogTest.DISABLED_HangsUntilStopped has run for 1 s: aborted as hung"},
      {"a test running when the program's limit is up", "TestWatchdogTest.DISABLED_HangsUntilStopped", "60", "1",
       false, ", its test program for 1 s: aborted as hung"},
      {"tests each within the limit", "TestWatchdogTest.DISABLED_Short*", "2", "0", true, ""},
  };
  for (const WatchdogCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildTestRun run = RunTestInChild(c.filter,
                                            {{"FOLIVANT_TEST_WATCHDOG_SECONDS", c.test_seconds},
                                             {"FOLIVANT_TEST_PROGRAM_WATCHDOG_SECONDS", c.program_seconds}},
                                            30000);
    // The hung child sleeps for minutes: ending at all is the watchdog's work.
    ASSERT_TRUE(run.finished) << run.output;
    if (c.passes) {
      // A filter of several tests: each of them ran and passed.
      EXPECT_NE(run.output.find("[  PASSED  ] 3 tests."), std::string::npos) << run.output;
      continue;
    }
    EXPECT_FALSE(run.passed) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("TestWatchdogTest.DISABLED_HangsUntilStopped has run for "), std::string::npos)
        << run.output;
  }
}

}  // namespace
}  // namespace folivant::testing
