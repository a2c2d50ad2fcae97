// The real program with a RAR comic open, on a private X server: its
// pre-extraction child, started detached, and the viewer itself both end
// with exit status 0, whether the child finished its run before the viewer
// closed or was told to stop by the closing viewer. A crash at exit (a
// signal) or any other status fails.
//
// The test process makes itself the child subreaper, so the detached child
// is handed to it rather than to init, and its exit status can be read with
// waitpid like that of any child. Every process gets its own home,
// configuration, cache and runtime folders; every wait is bounded; every
// process still running at the end is killed.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/program_on_display.h"
#include "tests/support/quiet_configuration.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_display.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using folivant::testing::Exists;
using folivant::testing::Rar5Member;
using folivant::testing::TempDir;
using folivant::testing::WaitUntil;
using folivant::testing::XDisplay;

// The parent and the command name of process `pid` (/proc/<pid>/stat: "pid
// (comm) state ppid ..."); false when it is gone. A zombie still has them.
bool ReadProcessStat(pid_t pid, pid_t& parent, std::string& command) {
  const std::string stat = folivant::testing::ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t open = stat.find('(');
  const std::size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  command = stat.substr(open + 1, close - open - 1);
  // ") S 1234 ...": the state, then the parent.
  const std::size_t parent_at = stat.find(' ', close + 2);
  if (parent_at == std::string::npos) return false;
  try {
    parent = static_cast<pid_t>(std::stol(stat.substr(parent_at + 1)));
  } catch (...) {
    return false;
  }
  return true;
}

// The copies of the program, running or ended, whose parent is this test
// process, other than `viewer`: the pre-extraction children it adopted.
std::vector<pid_t> AdoptedProgramCopies(pid_t viewer) {
  std::vector<pid_t> copies;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    pid_t parent = 0;
    std::string command;
    if (pid == viewer || !ReadProcessStat(pid, parent, command)) continue;
    if (parent == ::getpid() && command == "folivant") copies.push_back(pid);
  }
  return copies;
}

// A comic page: a small picture the viewer decodes.
std::string PagePicture() {
  QImage picture(24, 32, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "png");
  return bytes.toStdString();
}

class ExtractionChildExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ok()) GTEST_SKIP() << "Xvfb (package xvfb) is not installed or did not start";
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0) << "the test cannot adopt the detached child";
    subreaper_ = true;
    std::filesystem::create_directory(dir_.File("docs"));
  }

  void TearDown() override {
    if (viewer_ && viewer_->state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(viewer_->processId()), SIGKILL);
      viewer_->waitForFinished(5000);
    }
    for (const pid_t copy : AdoptedProgramCopies(0)) {
      ::kill(copy, SIGKILL);
      ::waitpid(copy, nullptr, 0);
    }
    if (subreaper_) ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
  }

  // A RAR comic of `pages` pictures, compressed (not solid).
  std::string WriteComic(const std::string& name, int pages) const {
    const std::string picture = PagePicture();
    std::vector<Rar5Member> members;
    for (int page = 1; page <= pages; ++page) {
      char file[16];
      std::snprintf(file, sizeof file, "p%03d.png", page);
      members.push_back(Rar5Member::File(file, picture));
    }
    const std::string path = dir_.File("docs/" + name);
    folivant::testing::WriteBytes(path, folivant::testing::WriteRar5Archive(members));
    return path;
  }

  // Starts the program on `document` as a reader who turned the
  // new-version question off (it would come up over the window and hold
  // its close).
  QProcess& StartViewer(const std::string& document) {
    const std::string root = dir_.File("run");
    QProcessEnvironment env = folivant::testing::ProgramEnvironmentOnDisplay(root, display_.name());
    folivant::testing::WriteQuietConfiguration(root + "/config/folivant/folivant.cfg");
    viewer_ = std::make_unique<QProcess>();
    viewer_->setProcessEnvironment(env);
    viewer_->setStandardOutputFile(QProcess::nullDevice());
    viewer_->setStandardErrorFile(QProcess::nullDevice());
    viewer_->setWorkingDirectory(QString::fromStdString(dir_.File("docs")));
    viewer_->start(FOLIVANT_PROGRAM, {QString::fromStdString(document)});
    EXPECT_TRUE(viewer_->waitForStarted(10000));
    return *viewer_;
  }

  pid_t ViewerPid() const { return static_cast<pid_t>(viewer_->processId()); }

  // The folder of the viewer's first pre-extraction run.
  std::string CacheFolder() const {
    return dir_.File("run/cache/folivant/FLCACHE_1_" + std::to_string(ViewerPid()));
  }

  // Whether the child has put at least one finished page in its folder.
  bool ChildWrotePages() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CacheFolder(), error)) {
      if (entry.path().extension() == ".png") return true;
    }
    return false;
  }

  // Closes the viewer's main window as a window manager would.
  void CloseViewer() {
    const std::vector<unsigned long> windows = display_.ViewableWindowsOf(ViewerPid());
    ASSERT_EQ(windows.size(), 1u) << "only the main window shows";
    display_.RequestClose(windows.front());
  }

  // Waits for every adopted copy of the program to end and checks that it
  // exited with status 0; fails when none was ever adopted.
  void ExpectChildrenExitedNormally() {
    const std::vector<pid_t> copies = AdoptedProgramCopies(ViewerPid());
    ASSERT_FALSE(copies.empty()) << "no pre-extraction child was started";
    for (const pid_t copy : copies) {
      int status = 0;
      const bool ended = WaitUntil([&] { return ::waitpid(copy, &status, WNOHANG) == copy; }, 20s);
      ASSERT_TRUE(ended) << "the child " << copy << " was still running 20 s after the viewer ended";
      EXPECT_TRUE(WIFEXITED(status)) << "the child " << copy << " ended by signal "
                                     << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the child " << copy;
      }
    }
  }

  XDisplay display_;
  TempDir dir_;
  std::unique_ptr<QProcess> viewer_;
  bool subreaper_ = false;
};

// The child extracts every page of a short comic and ends ("end" marker);
// the viewer is closed afterwards.
TEST_F(ExtractionChildExitTest, ChildThatFinishedItsRunAndTheViewerExitNormally) {
  const std::string comic = WriteComic("Short.cbr", 6);
  QProcess& viewer = StartViewer(comic);
  ASSERT_TRUE(WaitUntil([&] { return Exists(CacheFolder() + "/end"); }, 30s)) << "the child never finished";
  CloseViewer();
  ASSERT_TRUE(viewer.waitForFinished(10000)) << "still running 10 s after its window closed";
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0);
  ExpectChildrenExitedNormally();
}

// The viewer closes while the child is in the middle of a long comic: the
// child finds the "cancel" marker, deletes its folder and ends, its
// reading handle still open in the archive.
TEST_F(ExtractionChildExitTest, ChildStoppedByTheClosingViewerAndTheViewerExitNormally) {
  const std::string comic = WriteComic("Long.cbr", 400);
  QProcess& viewer = StartViewer(comic);
  ASSERT_TRUE(WaitUntil([&] { return ChildWrotePages(); }, 30s)) << "the child never wrote a page";
  ASSERT_FALSE(Exists(CacheFolder() + "/end")) << "the child finished before the viewer closed";
  CloseViewer();
  ASSERT_TRUE(viewer.waitForFinished(10000)) << "still running 10 s after its window closed";
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0);
  ExpectChildrenExitedNormally();
  EXPECT_TRUE(WaitUntil([&] { return !Exists(CacheFolder()); }, 5s)) << "the stopped child left its folder";
}

}  // namespace
}  // namespace folivant
