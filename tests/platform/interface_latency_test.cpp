// The watch of the interface thread's answers: a thread held away from its
// event loop shows the whole time it was held, and a reset forgets it.
#include "tests/support/interface_latency.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace folivant::testing {
namespace {

using std::chrono::milliseconds;

TEST(InterfaceLatency, AThreadHeldAwayFromItsEventsShowsTheWholeWait) {
  InterfaceLatency latency;
  QCoreApplication::processEvents();
  latency.Reset();
  std::this_thread::sleep_for(milliseconds(300));
  // The markers posted meanwhile are still waiting: they count already.
  EXPECT_GE(latency.Longest(), milliseconds(250));
  QCoreApplication::processEvents();
  EXPECT_GE(latency.Longest(), milliseconds(250));
  latency.Reset();
  EXPECT_LT(latency.Longest(), milliseconds(250));
}

}  // namespace
}  // namespace folivant::testing
