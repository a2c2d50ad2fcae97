// A library search whose walk waits on a mount that does not answer holds
// neither the library window nor the main window: closing the library
// window ends the search at once, and while the walk still waits the main
// window's commands act at once: Ctrl+W shows the open dialog, Alt+F4
// closes the window.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "library/frm_search_cb.h"
#include "library/library_results.h"
#include "platform/file_dialog/open_dialogs.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/when_window_shows.h"

namespace folivant {
namespace {

class LibrarySearchHeldTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
    GetLibraryState() = {};
  }
  void TearDown() override {
    GetLibraryState() = {};
    RealOpeningTest::TearDown();
  }

  // While the library window is up: `act` runs on it once it shows.
  static void WhenLibraryShows(std::function<void(frmSearchCb&)> act) {
    testing::WhenWindowShows<frmSearchCb>(std::move(act));
  }
};

TEST_F(LibrarySearchHeldTest, AltF4AndCtrlWActAtOnceWhileALibrarySearchWaits) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/late.cbz", "PK\x03\x04 a container found late");
  // The run has read its result cache: the window opens without reading it.
  GetLibraryState().ResultCacheRead = true;

  // The search starts on the held mount; the library window is closed
  // while its walk waits.
  bool searched = false;
  bool closed = false;
  WhenLibraryShows([&](frmSearchCb& dialog) {
    dialog.optNoGlobal_Click();
    dialog.txtPath->setText(QString::fromStdString(mount.Slow()));
    mount.Hold();
    QTest::keyClick(dialog.txtPath, Qt::Key_Return);
    searched = dialog.SearchRunning() && mount.WaitForWaiting(1);
    dialog.close();
    closed = !dialog.isVisible();
  });
  window->Item("menuSearch")->trigger();
  ASSERT_TRUE(searched);
  EXPECT_TRUE(closed) << "the library window waited for the mount";
  ASSERT_GT(mount.Waiting(), 0) << "the mount answered before the test could act";

  testing::InterfaceLatency latency;
  {
    // Ctrl+W shows the open dialog at once (answered with a cancel).
    platform::ScopedOpenFilesDialogAnswerer dialogs;
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(dialogs.shown().size(), 1u) << "Ctrl+W did not show the open dialog";
    EXPECT_GT(mount.Waiting(), 0) << "the open dialog came only once the mount answered";
  }
  // Alt+F4 closes the main window at once.
  QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 1000)) << "Alt+F4 waited for the mount";
  EXPECT_GT(mount.Waiting(), 0) << "the window closed only once the mount answered";
  QTest::qWait(50);
  EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
  EXPECT_EQ(mount.FromInterfaceThread(), 0);

  mount.Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
}

// Alt+F4 on the main window while the library window is up and its search
// waits: the main window closes and ends the program at once. The test's
// services only record the end; the program's end leaves the library
// window's loop, which the test does itself, and the library window then
// goes at once too, its walk still waiting.
TEST_F(LibrarySearchHeldTest, AltF4OnTheMainWindowClosesAtOnceWhileTheLibrarySearchWaits) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/late.cbz", "PK\x03\x04 a container found late");
  GetLibraryState().ResultCacheRead = true;

  bool searched = false;
  bool main_closed = false;
  bool ended = false;
  WhenLibraryShows([&](frmSearchCb& dialog) {
    dialog.optNoGlobal_Click();
    dialog.txtPath->setText(QString::fromStdString(mount.Slow()));
    mount.Hold();
    QTest::keyClick(dialog.txtPath, Qt::Key_Return);
    searched = dialog.SearchRunning() && mount.WaitForWaiting(1);
    harness.services.calls.clear();
    QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
    main_closed = QTest::qWaitFor([&] { return !window->isVisible(); }, 1000);
    const std::vector<std::string>& calls = harness.services.calls;
    ended = std::find(calls.begin(), calls.end(), "EndProgram") != calls.end();
    // What the end of the program does to the library window's loop.
    dialog.done(QDialog::Rejected);
  });
  testing::InterfaceLatency latency;
  window->Item("menuSearch")->trigger();
  ASSERT_TRUE(searched);
  EXPECT_TRUE(main_closed) << "Alt+F4 waited for the mount";
  EXPECT_TRUE(ended) << "Alt+F4 did not end the program";
  EXPECT_GT(mount.Waiting(), 0) << "the windows closed only once the mount answered";
  QTest::qWait(50);
  EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
  EXPECT_EQ(mount.FromInterfaceThread(), 0);

  mount.Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
}

}  // namespace
}  // namespace folivant
