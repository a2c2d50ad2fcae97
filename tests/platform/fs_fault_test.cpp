// The file-system fault hook is checked by every file operation, page
// workers' included, while the tests install and remove hooks on their own
// thread.
#include "platform/fs_fault.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace folivant::platform {
namespace {

// Scopes ending on one thread while another thread checks: the checking
// thread sees each hook whole or not at all (an emptied hook called is an
// abort), and gets the fault of the hook in force.
TEST(FsFaultTest, HooksComeAndGoWhileAnotherThreadChecks) {
  std::atomic<bool> stop{false};
  std::atomic<int> unexpected{0};
  std::thread checker([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const int result = CheckFsFault(FsOp::Write, "page.png");
      if (result != 0 && result != ENOSPC) ++unexpected;
    }
  });
  for (int i = 0; i < 20000; ++i) {
    const ScopedFsFault full([](FsOp op, const std::string&) { return op == FsOp::Write ? ENOSPC : 0; });
    EXPECT_EQ(CheckFsFault(FsOp::Write, "page.png"), ENOSPC);
  }
  stop = true;
  checker.join();
  EXPECT_EQ(unexpected.load(), 0);
  EXPECT_EQ(CheckFsFault(FsOp::Write, "page.png"), 0) << "no hook is left installed";
}

}  // namespace
}  // namespace folivant::platform
