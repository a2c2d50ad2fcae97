#include <dirent.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "program/toolkit_warm_up.h"
#include "imaging/background_work.h"
#include "tests/support/child_test.h"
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

// Threads of this process whose name is `name`.
int ThreadsNamed(const std::string& name) {
  int count = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string thread_name;
    std::getline(comm, thread_name);
    count += thread_name == name;
  }
  ::closedir(tasks);
  return count;
}

// Qt splits a large blended fill across a thread pool of its own and starts
// the pool's threads at the first such fill; after the warm-up the first
// window's paint finds them started. Qt names them after their pool, which
// has no name ("Thread (pooled)"); the page workers carry theirs. Run by
// ToolkitWarmUp.StartsTheThreadsOfLargeFills in a fresh process of this
// program, where nothing has filled a large picture before.
TEST(ToolkitWarmUpChild, DISABLED_StartsTheThreadsOfLargeFills) {
  const std::string fill_thread = "Thread (pooled)";
  ASSERT_EQ(ThreadsNamed(fill_thread), 0) << "a fresh process has not started them";
  { const ToolkitWarmUp warm_up; }
  EXPECT_GE(ThreadsNamed(fill_thread), 1);
  EXPECT_GE(ThreadsNamed("page worker"), 1);
}

TEST(ToolkitWarmUp, StartsTheThreadsOfLargeFills) {
  const testing::ChildTestRun child =
      testing::RunTestInChild("ToolkitWarmUpChild.DISABLED_StartsTheThreadsOfLargeFills", {}, 60000);
  ASSERT_TRUE(child.finished) << child.output;
  EXPECT_TRUE(child.passed) << child.output;
}

}  // namespace
}  // namespace folivant
