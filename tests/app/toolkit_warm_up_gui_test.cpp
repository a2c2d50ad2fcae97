#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>

#include "app/toolkit_warm_up.h"
#include "imaging/background_work.h"
#include "tests/support/held_page_workers.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;

// The warm-up reads what belongs to the application, so it must not end
// before its job has: the application goes right after it.
TEST(ToolkitWarmUp, GoingWaitsForAJobStillQueued) {
  testing::HeldPageWorkers held(/*wait_when_gone=*/true);
  std::optional<ToolkitWarmUp> warm_up(std::in_place);
  auto gone = std::async(std::launch::async, [&] { warm_up.reset(); });
  EXPECT_EQ(gone.wait_for(100ms), std::future_status::timeout);
  held.Release();
  EXPECT_EQ(gone.wait_for(20s), std::future_status::ready);
}

}  // namespace
}  // namespace folivant
