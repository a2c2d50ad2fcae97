#pragma once
// A test that hangs ends its test program with its own name instead of
// waiting for CTest to kill the program (which names only the program or
// shard, and only once the program's whole time limit is up).

namespace folivant::testing {

// Seconds a single test may run before the watchdog aborts the program:
// FOLIVANT_TEST_WATCHDOG_SECONDS when set to a whole number (0 switches the
// watchdog off, for a run under a debugger), else the build's default,
// which is below CTest's time limit for a test program.
int TestWatchdogSeconds();

// Starts watching the tests of this run: a thread notes how long the
// running test has taken and, past TestWatchdogSeconds(), prints
// "<Suite>.<Name> has run for N s: aborted as hung" to standard error and
// aborts the program. With FOLIVANT_TEST_PROGRAM_WATCHDOG_SECONDS set (CTest
// sets it for a shard of many tests) it also aborts, naming the running
// test, once the whole program has run that long, so that the name comes
// out before CTest's limit for the shard is up. Call after InitGoogleTest,
// once.
void WatchForHungTests();

}  // namespace folivant::testing
