// The real program on a private X server: the work folders it discards when
// its window closes are gone when the process has ended, however many files
// they hold, and the process ends by itself. The program gets its own home,
// configuration, cache and runtime folders; every wait is bounded; a
// process still running at the end is killed.
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/quiet_viewer.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_display.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using folivant::testing::Exists;
using folivant::testing::TempDir;
using folivant::testing::WaitUntil;
using folivant::testing::XDisplay;

class DiscardedFoldersExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ok()) GTEST_SKIP() << "Xvfb (package xvfb) is not installed or did not start";
    if (!Exists("/usr/bin/7zz")) GTEST_SKIP() << "7zz (package 7zip) is not installed";
    std::filesystem::create_directory(dir_.File("docs"));
  }

  void TearDown() override {
    if (viewer_ && viewer_->state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(viewer_->processId()), SIGKILL);
      viewer_->waitForFinished(5000);
    }
  }

  // A 7z comic of three small pictures.
  std::string WriteSevenZipComic() const {
    QImage picture(24, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QStringList pages;
    for (const char* name : {"p1.png", "p2.png", "p3.png"}) {
      EXPECT_TRUE(picture.save(QString::fromStdString(dir_.File(name)), "png"));
      pages << QString::fromStdString(dir_.File(name));
    }
    const std::string comic = dir_.File("docs/Pages.cb7");
    EXPECT_EQ(QProcess::execute("/usr/bin/7zz", QStringList{"a", "-bd", "-bso0", "-t7z", QString::fromStdString(comic)}
                                                    << pages),
              0);
    return comic;
  }

  // Starts the program on `document` as a reader who turned the
  // new-version question off (it would come up over the window and hold
  // its close).
  QProcess& StartViewer(const std::string& document) {
    viewer_ = folivant::testing::StartQuietViewer(FOLIVANT_PROGRAM, document, dir_.File("run"), display_.name(),
                                                 dir_.File("docs"));
    EXPECT_TRUE(viewer_->waitForStarted(10000));
    return *viewer_;
  }

  pid_t ViewerPid() const { return static_cast<pid_t>(viewer_->processId()); }
  std::string CacheRoot() const { return dir_.File("run/cache/folivant"); }

  // The names in the cache root that hold work of the viewer's.
  std::vector<std::string> ViewerFoldersLeft() const {
    std::vector<std::string> left;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CacheRoot(), error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("FLGONE_") || name.starts_with("FL7Z")) left.push_back(name);
    }
    return left;
  }

  XDisplay display_;
  TempDir dir_;
  std::unique_ptr<QProcess> viewer_;
};

// A .cb7 is open; its unpack folder also holds 30,000 more files in 30
// folders (as a comic of that many pages leaves them). The window is closed
// as a window manager closes it: when the process has ended, the folder is
// gone whole, with no sweep of a later start.
TEST_F(DiscardedFoldersExitTest, TheUnpackFolderOfALargeComicIsGoneWhenTheProcessHasEnded) {
  const std::string comic = WriteSevenZipComic();
  QProcess& viewer = StartViewer(comic);
  const std::string unpacked = CacheRoot() + "/FL7Z" + std::to_string(ViewerPid()) + "/FL7Z";
  ASSERT_TRUE(WaitUntil([&] { return Exists(unpacked + "/p1.png") && !display_.ViewableWindowsOf(ViewerPid()).empty(); },
                        30s))
      << "the comic was never unpacked or the window never showed";
  for (int folder = 0; folder < 30; ++folder) {
    const std::string path = unpacked + "/more" + std::to_string(folder);
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    for (int page = 0; page < 1000; ++page) {
      const int fd = ::open((path + "/" + std::to_string(page) + ".png").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  }

  const std::vector<unsigned long> windows = display_.ViewableWindowsOf(ViewerPid());
  ASSERT_EQ(windows.size(), 1u) << "only the main window shows";
  display_.RequestClose(windows.front());
  ASSERT_TRUE(viewer.waitForFinished(60000)) << "still running 60 s after its window closed";
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0);
  EXPECT_EQ(ViewerFoldersLeft(), std::vector<std::string>{});
}

}  // namespace
}  // namespace folivant
