// Page jobs wait in the turn of the mount they read: a share that does not
// answer holds only its own few page workers, and the pages of a document
// elsewhere are prepared meanwhile; the share's jobs are never refused, and
// end with their pages once it answers.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/background_work.h"
#include "imaging/page_mount_turns.h"
#include "imaging/prepared_pages.h"
#include "platform/answering/mount_queue.h"
#include "tests/imaging/page_load_fixtures.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace folivant {
namespace {

using namespace folivant::testing;
using std::chrono::seconds;

// The red of page `page`: each page is one colour.
QRgb PageColour(int page) { return qRgb(5 * page, 0, 0); }

std::string PageBytes(int page) {
  QImage picture(30, 40, QImage::Format_RGB32);
  picture.fill(PageColour(page));
  return Encoded(picture, "png");
}

std::string PageName(int page) { return "p" + std::to_string(100 + page) + ".png"; }

// A job for the loose picture `path`, which the worker looks for and
// decodes, as for a page of a folder of pictures.
std::shared_ptr<PageJob> LoosePageJob(const std::string& path, int page) {
  auto job = std::make_shared<PageJob>();
  job->page = page;
  job->name = path;
  job->located.found = true;
  job->located.extension = "png";
  job->located.on_worker = std::make_shared<PageOnWorker>();
  job->located.on_worker->page_name = path;
  return job;
}

bool Done(const std::shared_ptr<PageJob>& job) { return job->done.load(std::memory_order_acquire); }

int DoneCount(const std::vector<std::shared_ptr<PageJob>>& jobs) {
  return static_cast<int>(std::count_if(jobs.begin(), jobs.end(), Done));
}

// Pages on a share that stops answering, and pages of a comic on the
// local disk. The page workers as the machine has them: twice as many
// jobs on the share as the pool has workers, so that they would fill it.
class PageJobsOnAHeldShare : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount_.Mounted()) GTEST_SKIP() << mount_.Why();
    workers_ = PageWorkers().maxThreadCount();
    mount_.AddFolder("slow/loose");
    for (int page = 1; page <= 2 * workers_; ++page) {
      mount_.AddFile("slow/loose/" + PageName(page), PageBytes(page));
      // Looked up once before the hold: each job's question then waits in
      // the file system on its own, and can be counted there.
      EXPECT_TRUE(std::filesystem::exists(SharePage(page)));
    }
    std::filesystem::create_directories(local_.File("comic"));
    for (int page = 1; page <= 2; ++page) WriteBytes(LocalPage(page), PageBytes(40 + page));
  }

  std::string SharePage(int page) const { return mount_.Slow() + "/loose/" + PageName(page); }
  std::string LocalPage(int page) const { return local_.File("comic/" + PageName(page)); }

  // Holds the share and starts a job for each of its pages; true once every
  // page worker waits on it, or, when the share was seen to wait before
  // every worker had begun its job (a loaded machine starts threads
  // slowly), once each job that began waits on it and the others wait in
  // the share's turn.
  bool HoldShareJobs(PreparedPages& pages, std::vector<std::shared_ptr<PageJob>>& jobs) {
    mount_.Hold();
    for (int page = 1; page <= 2 * workers_; ++page)
      jobs.push_back(pages.Start(LoosePageJob(SharePage(page), page), QImage(), /*urgent=*/false));
    return WaitUntil(
        [&] {
          const PageJobTurnsSeen seen = PageJobTurnsSeenForTest();
          const int waiting = mount_.Waiting();
          return waiting >= workers_ || (seen.queued > 0 && waiting >= seen.running);
        },
        seconds(30));
  }

  // Expects each job finished with its page, none refused or failed.
  static void ExpectPages(const std::vector<std::shared_ptr<PageJob>>& jobs, int first_colour) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const PageJob& job = *jobs[i];
      ASSERT_TRUE(job.done.load(std::memory_order_acquire));
      EXPECT_FALSE(job.failed) << "the job went the failed-job road";
      ASSERT_FALSE(job.finished.picture.isNull());
      EXPECT_EQ(job.finished.picture.pixel(0, 0), PageColour(first_colour + static_cast<int>(i)));
    }
  }

  HungMount mount_;
  TempDir local_;
  int workers_ = 0;
};

// Lets the share answer before the jobs' owners go, however the test ends.
struct ReleaseAtEnd {
  HungMount& mount;
  ~ReleaseAtEnd() { mount.Release(); }
};

TEST_F(PageJobsOnAHeldShare, ALocalComicsPagesComeWhileTheShareHangs) {
  PreparedPages share([] {});
  PreparedPages local([] {});
  const ReleaseAtEnd release{mount_};
  std::vector<std::shared_ptr<PageJob>> held;
  ASSERT_TRUE(HoldShareJobs(share, held)) << "the share's jobs did not reach it";

  // The page the reader waits for and its neighbour.
  std::vector<std::shared_ptr<PageJob>> comic;
  comic.push_back(local.Start(LoosePageJob(LocalPage(1), 1), QImage(), /*urgent=*/true));
  comic.push_back(local.Start(LoosePageJob(LocalPage(2), 2), QImage(), /*urgent=*/false));
  ASSERT_TRUE(WaitUntil([&] { return DoneCount(comic) == 2; }, seconds(30)))
      << "the local comic's pages waited for the share";
  ExpectPages(comic, 41);

  // The share holds no more workers than it began before it was seen to
  // wait, or than a waiting mount may run; its other jobs wait, unrefused.
  EXPECT_LE(mount_.Waiting(), std::max(workers_, platform::kMountRunning));
  EXPECT_EQ(DoneCount(held), 0);
  EXPECT_EQ(mount_.FromInterfaceThread(), 0) << "the share was asked on the interface thread";

  // Once it answers, every page of the share comes.
  mount_.Release();
  ASSERT_TRUE(WaitUntil([&] { return DoneCount(held) == static_cast<int>(held.size()); }, seconds(30)));
  ExpectPages(held, 1);
  // The pool grew for the jobs that waited, and shrank back as they ended.
  WaitForPageWorkers();
  EXPECT_EQ(PageWorkers().activeThreadCount(), 0);
}

// The share's jobs not begun when their document is left end at once, as
// cancelled, while the ones that began wait for the share.
TEST_F(PageJobsOnAHeldShare, JobsNotBegunEndWhenTheirDocumentIsLeft) {
  PreparedPages share([] {});
  const ReleaseAtEnd release{mount_};
  std::vector<std::shared_ptr<PageJob>> held;
  ASSERT_TRUE(HoldShareJobs(share, held)) << "the share's jobs did not reach it";
  share.DropAll();
  ASSERT_TRUE(WaitUntil([&] { return DoneCount(held) >= workers_; }, seconds(30)))
      << DoneCount(held) << " of " << held.size() << " jobs ended";
  for (const std::shared_ptr<PageJob>& job : held) {
    if (Done(job)) {
      EXPECT_TRUE(job->failed && job->finished.picture.isNull());
    }
  }
  mount_.Release();
  EXPECT_TRUE(WaitUntil([&] { return DoneCount(held) == static_cast<int>(held.size()); }, seconds(30)));
  WaitForPageWorkers();
  EXPECT_EQ(PageWorkers().activeThreadCount(), 0);
}

}  // namespace
}  // namespace folivant
