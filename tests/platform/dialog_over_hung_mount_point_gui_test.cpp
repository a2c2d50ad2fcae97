// A save dialog in a process of its own (tests/fixtures/save_dialog_probe.cpp)
// on a folder holding the mount point of a share that answers nothing (the
// tests' own FUSE mount, held whole, in the tests' mount table, which the
// probe reads): the dialog lists the folder and its places from the mount
// table without asking the share, so once closed as a window manager
// closes it on Alt+F4 (WM_DELETE_WINDOW) the process ends. A thread of it
// left waiting on the share would keep the process, a zombie, until the
// share answers.
#include <QProcess>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/hung_mount.h"
#include "tests/support/program_on_display.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_display.h"

namespace folivant {
namespace {

using folivant::testing::TempDir;
using folivant::testing::WaitUntil;
using folivant::testing::XDisplay;

// Notes when the folder it watches has been read through and closed.
class FolderReadWatch {
 public:
  explicit FolderReadWatch(const std::string& folder) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_NOWRITE | IN_ONLYDIR);
  }
  ~FolderReadWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderReadWatch(const FolderReadWatch&) = delete;
  FolderReadWatch& operator=(const FolderReadWatch&) = delete;

  // Whether the folder was closed after a read within `ms`.
  bool WaitForRead(int ms) {
    if (fd_ < 0) return false;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, ms) <= 0) return false;
    alignas(inotify_event) char events[4096];
    return ::read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_ = -1;
};

TEST(DialogOverHungMountPointTest, TheProcessEndsWhenTheDialogIsClosed) {
  XDisplay display;
  if (!display.ok()) GTEST_SKIP() << "Xvfb (package xvfb) is not installed or did not start";
  TempDir dir;
  const std::string shelf = dir.File("shelf");
  std::filesystem::create_directories(shelf);
  std::ofstream(shelf + "/a.cbz") << "x";
  testing::HungMount mount(shelf);
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.Hold(/*whole=*/true);
  const int requests = mount.Requests();
  FolderReadWatch read(shelf);

  QProcess probe;
  // The environment carries the tests' mount table, the share in it.
  probe.setProcessEnvironment(testing::ProgramEnvironmentOnDisplay(dir.File("run"), display.name()));
  probe.start(FOLIVANT_SAVE_DIALOG_PROBE, {QString::fromStdString(shelf), "book.cbz"});
  ASSERT_TRUE(probe.waitForStarted(10000));
  unsigned long window = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const unsigned long w : display.ViewableWindowsOf(static_cast<pid_t>(probe.processId()))) {
          if (display.Title(w) == "Save probe") window = w;
        }
        return window != 0;
      },
      std::chrono::seconds(15)))
      << "the dialog did not show";
  EXPECT_TRUE(read.WaitForRead(15000)) << "the dialog did not list the folder";

  display.RequestClose(window);
  const bool ended = probe.waitForFinished(10000);
  EXPECT_TRUE(ended) << "the process stayed after its dialog closed";
  EXPECT_EQ(mount.Requests(), requests) << "the share was asked";
  mount.Release();
  if (!ended) {
    ::kill(static_cast<pid_t>(probe.processId()), SIGKILL);
    probe.waitForFinished(10000);
  }
}

}  // namespace
}  // namespace folivant
