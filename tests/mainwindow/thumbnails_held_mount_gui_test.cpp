// The thumbnails window over a document on a mount that stops answering:
// the window opens at once with its cells waiting empty, the interface
// thread asks the mount nothing, closing it or leaving it with OK while its
// worker waits on the mount is immediate, and the thumbnails come once the
// mount answers.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "mainwindow/command_table.h"
#include "mainwindow/frm_main.h"
#include "printing/frm_preview.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kPages = 3;

class ThumbnailsOnHeldMountTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    const std::string comic = PlainComicBytes(kPages, 60);
    ASSERT_FALSE(comic.empty());
    mount.AddFile("slow/comics/comic.cbz", comic);
    ShowForReading();
    Open(mount.Slow() + "/comics/comic.cbz");
    ASSERT_EQ(pages.ListCount(), kPages);
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  // Runs the thumbnails command with the mount held; `inside` works on
  // the window once it is up and closes it. The mount is let go after a
  // while from another thread, so that a window that waits on it still
  // ends (and the test fails on what it measured).
  void WithGridOnHeldMount(const std::function<void(frmPreview&)>& inside) {
    mount.Hold();
    asked_before = mount.FromInterfaceThread();
    std::mutex ended_lock;
    std::condition_variable ended_changed;
    bool ended = false;
    std::thread releaser([&] {
      std::unique_lock<std::mutex> lock(ended_lock);
      if (!ended_changed.wait_for(lock, std::chrono::seconds(8), [&] { return ended; })) mount.Release();
    });
    const Clock::time_point start = Clock::now();
    bool ran = false;
    QTimer::singleShot(0, [&] {
      opened_after = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
      auto* grid = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
      ASSERT_NE(grid, nullptr);
      ran = true;
      inside(*grid);
      if (grid->isVisible()) grid->reject();
    });
    window->Table().Run("mnuPreviews");
    {
      const std::lock_guard<std::mutex> lock(ended_lock);
      ended = true;
    }
    ended_changed.notify_all();
    releaser.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }

  // Runs the event loop until `done` holds, at most 20 s.
  static bool RunUntil(const std::function<bool()>& done) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (Clock::now() > end) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
  }

  static bool AllDrawn(const frmPreview& grid) {
    for (int cell = 0; cell < kPages; ++cell) {
      if (!grid.CellDrawn(cell)) return false;
    }
    return true;
  }

  // Every cell of a page shows its number and waits, its picture not come.
  static void ExpectWaitingCells(const frmPreview& grid) {
    for (int cell = 0; cell < kPages; ++cell) {
      SCOPED_TRACE(cell);
      EXPECT_EQ(grid.CellPage(cell), cell + 1);
      EXPECT_FALSE(grid.CellDrawn(cell));
      EXPECT_TRUE(grid.Label1[cell]->isVisible());
    }
    EXPECT_EQ(grid.CellPage(kPages), 0);
  }

  testing::HungMount mount;
  // HOME and the XDG folders of the test's own: nothing of the machine's
  // is read or written.
  testing::PrivateDesktopFolders desktop;
  int asked_before = 0;
  milliseconds opened_after{};
};

TEST_F(ThumbnailsOnHeldMountTest, OpensAtOnceWithWaitingCellsThatFillInWhenTheMountAnswers) {
  testing::InterfaceLatency latency;
  bool worker_waited = false;
  milliseconds longest{};
  bool filled = false;
  WithGridOnHeldMount([&](frmPreview& grid) {
    worker_waited = mount.WaitForWaiting(1);
    ExpectWaitingCells(grid);
    longest = latency.Longest();
    mount.Release();
    filled = RunUntil([&] { return AllDrawn(grid); });
    QTest::keyClick(&grid, Qt::Key_Escape);
  });
  EXPECT_TRUE(worker_waited) << "the thumbnails' worker never waited on the mount";
  EXPECT_LT(opened_after, testing::kInterfaceLatencyBound);
  EXPECT_LT(longest, testing::kInterfaceLatencyBound);
  EXPECT_EQ(mount.FromInterfaceThread() - asked_before, 0);
  EXPECT_TRUE(filled) << "the thumbnails did not come once the mount answered";
}

TEST_F(ThumbnailsOnHeldMountTest, ClosingWhileTheWorkerWaitsIsImmediateAndReopeningShowsTheThumbnails) {
  testing::InterfaceLatency latency;
  bool worker_waited = false;
  milliseconds closing{};
  WithGridOnHeldMount([&](frmPreview& grid) {
    worker_waited = mount.WaitForWaiting(1);
    ExpectWaitingCells(grid);
    const Clock::time_point before = Clock::now();
    QTest::keyClick(&grid, Qt::Key_Escape);
    closing = std::chrono::duration_cast<milliseconds>(Clock::now() - before);
    EXPECT_FALSE(grid.isVisible()) << "Escape left the window open";
  });
  const milliseconds longest = latency.Longest();
  EXPECT_TRUE(worker_waited) << "the thumbnails' worker never waited on the mount";
  EXPECT_LT(opened_after, testing::kInterfaceLatencyBound);
  EXPECT_LT(closing, testing::kInterfaceLatencyBound) << "closing waited for the worker";
  EXPECT_LT(longest, testing::kInterfaceLatencyBound);
  EXPECT_EQ(mount.FromInterfaceThread() - asked_before, 0);

  // The mount answers again: the window, opened anew, shows every page.
  mount.Release();
  bool filled = false;
  QTimer::singleShot(0, [&] {
    auto* grid = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
    ASSERT_NE(grid, nullptr);
    filled = RunUntil([&] { return AllDrawn(*grid); });
    grid->reject();
  });
  window->Table().Run("mnuPreviews");
  EXPECT_TRUE(filled);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The page shown is chosen: another page would be read by the viewer, whose
// page change on a mount that does not answer is its own matter.
TEST_F(ThumbnailsOnHeldMountTest, OkWhileTheWorkerWaitsClosesAtOnce) {
  testing::InterfaceLatency latency;
  bool worker_waited = false;
  milliseconds acting{};
  bool closed = false;
  WithGridOnHeldMount([&](frmPreview& grid) {
    worker_waited = mount.WaitForWaiting(1);
    ASSERT_EQ(grid.SelectedPage(), 1);
    latency.Reset();
    const Clock::time_point before = Clock::now();
    QTest::keyClick(&grid, Qt::Key_Return);
    acting = std::chrono::duration_cast<milliseconds>(Clock::now() - before);
    closed = !grid.isVisible();
  });
  EXPECT_TRUE(worker_waited) << "the thumbnails' worker never waited on the mount";
  EXPECT_LT(acting, testing::kInterfaceLatencyBound) << "OK waited for the worker";
  EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
  EXPECT_EQ(mount.FromInterfaceThread() - asked_before, 0);
  EXPECT_TRUE(closed) << "OK left the window open";
  EXPECT_EQ(CurrentPage, 1);
}

}  // namespace
}  // namespace folivant
