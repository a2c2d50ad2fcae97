// A page job is overdue while it sleeps on its file system past the grace
// time, not while it gets little of a busy processor: a job that only
// computes, among many busy threads on one core, keeps its worker and the
// pool does not grow for it, while a job held by a share that does not
// answer is overdue under the same load; so is a job whose thread cannot
// be looked at (every descriptor of the process taken).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/background_work.h"
#include "imaging/page_mount_turns.h"
#include "platform/answering/mount_queue.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace folivant {
namespace {

using namespace folivant::testing;
using std::chrono::seconds;

// Threads that compute all along on the core of the test's choice: each
// gets under an eighth of it.
constexpr int kBusyThreads = 12;

// Keeps the calling thread on `core` until it goes, then gives it back the
// processors it had (a page worker runs other jobs after).
class PinnedTo {
 public:
  explicit PinnedTo(int core) {
    had_ = sched_getaffinity(0, sizeof(before_), &before_) == 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  ~PinnedTo() {
    if (had_) sched_setaffinity(0, sizeof(before_), &before_);
  }
  PinnedTo(const PinnedTo&) = delete;
  PinnedTo& operator=(const PinnedTo&) = delete;
  bool Pinned() const { return pinned_; }

 private:
  cpu_set_t before_{};
  bool had_ = false;
  bool pinned_ = false;
};

// Computes until `stop`; the result is kept so that the loop stays.
std::uint64_t Compute(const std::atomic<bool>& stop) {
  std::uint64_t value = 1;
  while (!stop.load(std::memory_order_relaxed)) {
    for (int i = 0; i < 1000; ++i) value = value * 6364136223846793005u + 1442695040888963407u;
  }
  return value;
}

// Every descriptor of the process taken while it lives: the soft limit of
// open files lowered and the descriptors under it filled; both given back
// when it goes. Another thread that held a descriptor meanwhile (the watch
// reading a file of the kernel's) frees one when it closes it: TakeFreed
// takes it too.
class DescriptorsTaken {
 public:
  DescriptorsTaken() {
    if (::getrlimit(RLIMIT_NOFILE, &before_) != 0) return;
    rlimit lower = before_;
    lower.rlim_cur = std::min<rlim_t>(before_.rlim_cur, 1024);
    if (::setrlimit(RLIMIT_NOFILE, &lower) != 0) return;
    lowered_ = true;
    TakeFreed();
  }
  ~DescriptorsTaken() {
    for (const int fd : taken_) ::close(fd);
    if (lowered_) ::setrlimit(RLIMIT_NOFILE, &before_);
  }
  DescriptorsTaken(const DescriptorsTaken&) = delete;
  DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

  // Takes every descriptor free now; whether none is left.
  bool TakeFreed() {
    if (!lowered_) return false;
    for (;;) {
      const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        all_ = errno == EMFILE;
        return all_;
      }
      taken_.push_back(fd);
    }
  }
  bool All() const { return all_; }

 private:
  rlimit before_{};
  bool lowered_ = false;
  bool all_ = false;
  std::vector<int> taken_;
};

// The mount queue's grace time shortened, so that the watch looks at the
// jobs often, and kBusyThreads threads computing on one core.
class PageJobsOnABusyProcessor : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::MountQueueLimits limits = platform::CurrentMountQueueLimits();
    old_limits_ = limits;
    limits.grace = std::chrono::milliseconds(100);
    platform::SetMountQueueLimits(limits);
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof(mine), &mine), 0);
    while (core_ < CPU_SETSIZE && !CPU_ISSET(core_, &mine)) ++core_;
    ASSERT_LT(core_, CPU_SETSIZE);
    for (int i = 0; i < kBusyThreads; ++i) {
      busy_.emplace_back([this] {
        const PinnedTo pinned(core_);
        if (pinned.Pinned()) pinned_.fetch_add(1);
        busy_result_.fetch_add(Compute(stop_));
      });
    }
    ASSERT_TRUE(WaitUntil([&] { return pinned_.load() == kBusyThreads; }, seconds(30)))
        << "the busy threads could not be kept to one core";
  }

  void TearDown() override {
    stop_.store(true);
    for (std::thread& thread : busy_) thread.join();
    WaitForPageWorkers();
    platform::SetMountQueueLimits(old_limits_);
  }

  // Has the watch looked at the running job `looks` times past its grace
  // time, or stops at the first it took as overdue.
  static bool LookedAt(int looks) {
    const std::uint64_t before = PageJobTurnsSeenForTest().looks;
    return WaitUntil(
        [&] {
          const PageJobTurnsSeen seen = PageJobTurnsSeenForTest();
          return seen.overdue > 0 || seen.looks >= before + static_cast<std::uint64_t>(looks);
        },
        seconds(60));
  }

  // A page job that computes until it is let go, on the busy core when
  // `on_busy_core`, else wherever it runs; let go, and waited for, as it
  // goes out of scope.
  class ComputingJob {
   public:
    ComputingJob(const PageJobsOnABusyProcessor& test, bool on_busy_core) {
      PageJobOnMount job;
      job.path = test.local_.File("page.png");
      job.run = [this, on_busy_core, core = test.core_] {
        {
          std::optional<PinnedTo> pinned;
          if (on_busy_core) pinned.emplace(core);
          began_.store(!on_busy_core || pinned->Pinned());
          result_.store(Compute(finish_));
        }
        ended_.store(true);
      };
      StartPageJobOnMount(std::move(job));
    }
    ~ComputingJob() {
      finish_.store(true);
      WaitUntil([&] { return ended_.load(); }, seconds(60));
    }
    ComputingJob(const ComputingJob&) = delete;
    ComputingJob& operator=(const ComputingJob&) = delete;

    // Whether the job began (on the busy core, when asked).
    bool Began() const {
      return WaitUntil([&] { return began_.load(); }, seconds(30));
    }

   private:
    std::atomic<bool> began_{false};
    std::atomic<bool> finish_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::uint64_t> result_{0};
  };

  int core_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> pinned_{0};
  std::atomic<std::uint64_t> busy_result_{0};
  std::vector<std::thread> busy_;
  platform::MountQueueLimits old_limits_;
  TempDir local_;
};

TEST_F(PageJobsOnABusyProcessor, AComputingJobUnderContentionIsNotOverdue) {
  const ComputingJob job(*this, true);
  ASSERT_TRUE(job.Began()) << "the job did not begin on the busy core";

  ASSERT_TRUE(LookedAt(12)) << "the watch did not look at the job";
  const PageJobTurnsSeen seen = PageJobTurnsSeenForTest();
  EXPECT_EQ(seen.overdue, 0) << "a job that computes was taken as waiting on its file system";
  EXPECT_EQ(seen.grown, 0) << "the pool grew for a job that computes";
}

// Looks made while no descriptor is left cannot read the thread's
// statistics or state: the job is judged by its processor clock, and one
// that computes is not taken as waiting, on the busy core or on one of its
// own.
TEST_F(PageJobsOnABusyProcessor, AComputingJobIsNotOverdueWhileNoDescriptorIsLeft) {
  for (const bool busy_core : {false, true}) {
    SCOPED_TRACE(busy_core ? "on the busy core" : "on a core of its own");
    const ComputingJob job(*this, busy_core);
    ASSERT_TRUE(job.Began()) << "the job did not begin";

    PageJobTurnsSeen seen;
    {
      DescriptorsTaken taken;
      ASSERT_TRUE(taken.All()) << "the descriptors could not all be taken";
      // Looked at 12 times with no descriptor left, or taken as overdue.
      const std::uint64_t before = PageJobTurnsSeenForTest().looks;
      ASSERT_TRUE(WaitUntil(
          [&] {
            taken.TakeFreed();
            seen = PageJobTurnsSeenForTest();
            return seen.overdue > 0 || seen.looks >= before + 12;
          },
          seconds(60), std::chrono::milliseconds(1)))
          << "the watch did not look at the job";
      ASSERT_TRUE(taken.All()) << "a descriptor could be opened";
    }
    EXPECT_EQ(seen.overdue, 0) << "a job that computes was taken as waiting when it could not be looked at";
    EXPECT_EQ(seen.grown, 0) << "the pool grew for a job that computes";
  }
}

TEST_F(PageJobsOnABusyProcessor, AJobHeldByAShareIsOverdueUnderTheSameLoad) {
  HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/loose");
  mount.AddFile("slow/loose/page.png", "not a picture");
  const std::string page = mount.Slow() + "/loose/page.png";
  EXPECT_TRUE(std::filesystem::exists(page));
  struct ReleaseAtEnd {
    HungMount& mount;
    ~ReleaseAtEnd() { mount.Release(); }
  } release{mount};
  mount.HoldContents();

  std::atomic<bool> ended{false};
  PageJobOnMount job;
  job.path = page;
  job.run = [&] {
    std::ifstream in(page, std::ios::binary);
    std::string bytes;
    std::getline(in, bytes);
    ended.store(true);
  };
  StartPageJobOnMount(std::move(job));
  ASSERT_TRUE(mount.WaitForWaiting(1, 30000)) << "the job did not reach the share";

  EXPECT_TRUE(WaitUntil(
      [] {
        const PageJobTurnsSeen seen = PageJobTurnsSeenForTest();
        return seen.overdue == 1 && seen.grown == 1;
      },
      seconds(60)))
      << "a job held by its share was not taken as overdue";
  mount.Release();
  EXPECT_TRUE(WaitUntil([&] { return ended.load(); }, seconds(60)));
  WaitForPageWorkers();
  EXPECT_EQ(PageJobTurnsSeenForTest().grown, 0) << "the pool did not shrink back";
}

}  // namespace
}  // namespace folivant
