// The real program on a private X server: the work folders it discards when
// its window closes, its run's work folder and the folder of its
// pre-extraction child are gone when the processes have ended, however many
// files they hold and whatever was locked, and the process ends by itself.
// The program gets its own home, configuration, cache and runtime folders;
// every wait is bounded; a viewer still running at the end is killed.
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/quiet_viewer.h"
#include "tests/support/test_support.h"
#include "tests/support/unprivileged_user.h"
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
  // its close), with its folders below `run`. With `unprivileged`, it runs
  // as a user that is not root when the test runs as root, for file modes
  // to bind it, and its folders are handed over to that user.
  QProcess& StartViewer(const std::string& document, const std::string& run = "run", bool unprivileged = false,
                        const std::string& program = FOLIVANT_PROGRAM) {
    run_ = dir_.File(run);
    const auto prepare = [&](QProcess& process) {
      if (!unprivileged) return;
      folivant::testing::HandToUnprivilegedUser(run_);
      folivant::testing::StartAsUnprivilegedUser(process);
    };
    viewer_ = folivant::testing::StartQuietViewer(program, document, run_, display_.name(), dir_.File("docs"), prepare);
    EXPECT_TRUE(viewer_->waitForStarted(10000));
    return *viewer_;
  }

  // A ZIP comic of `pages` small pictures, readable by every user.
  std::string WriteZipComic(const std::string& name, int pages) const {
    const std::string source = dir_.File("source-" + name);
    std::filesystem::create_directory(source);
    QImage picture(24, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    for (int page = 1; page <= pages; ++page) {
      char file[16];
      std::snprintf(file, sizeof file, "p%03d.png", page);
      EXPECT_TRUE(picture.save(QString::fromStdString(source + "/" + file), "png"));
    }
    const std::string comic = dir_.File("docs/" + name);
    QProcess pack;
    pack.setWorkingDirectory(QString::fromStdString(source));
    pack.start("/usr/bin/7zz", {"a", "-bd", "-bso0", "-tzip", QString::fromStdString(comic), "*.png"});
    EXPECT_TRUE(pack.waitForFinished(60000));
    EXPECT_EQ(pack.exitCode(), 0);
    ::chmod(comic.c_str(), 0644);
    return comic;
  }

  // The program as the user that is not root can run it, with the test's
  // folders open to that user on the way to the comics; empty when it
  // cannot be run. Called once per test.
  std::string ProgramForTheUnprivilegedUser() const {
    folivant::testing::LetEveryUserThrough(dir_.path());
    ::chmod(dir_.File("docs").c_str(), 0755);
    return folivant::testing::ProgramForUnprivilegedUser(FOLIVANT_PROGRAM, dir_.File("program"));
  }

  // Waits until the main window's title names page 1 of `pages`: the comic
  // is open and its first page shown.
  bool WaitForTheFirstPage(int pages) {
    const std::string first = "1/" + std::to_string(pages);
    return WaitUntil(
        [&] {
          const std::vector<unsigned long> windows = display_.ViewableWindowsOf(ViewerPid());
          return windows.size() == 1 && display_.Title(windows.front()).find(first) != std::string::npos;
        },
        30s);
  }

  pid_t ViewerPid() const { return static_cast<pid_t>(viewer_->processId()); }

  // Closes the viewer as a window manager closes its one window, or with
  // SIGTERM, and checks that it ends by itself, normally.
  void CloseAndAwaitTheEnd(QProcess& viewer, bool by_signal) {
    if (by_signal) {
      ASSERT_EQ(::kill(ViewerPid(), SIGTERM), 0);
    } else {
      const std::vector<unsigned long> windows = display_.ViewableWindowsOf(ViewerPid());
      ASSERT_EQ(windows.size(), 1u) << "only the main window shows";
      display_.RequestClose(windows.front());
    }
    ASSERT_TRUE(viewer.waitForFinished(60000)) << "still running 60 s after it was closed";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
  }

  std::string CacheRoot() const { return run_ + "/cache/folivant"; }

  // Everything below the cache root, as paths relative to it.
  std::vector<std::string> CacheRootLeft() const {
    std::vector<std::string> left;
    std::error_code error;
    namespace fs = std::filesystem;
    for (fs::recursive_directory_iterator it(CacheRoot(), error), end; !error && it != end; it.increment(error)) {
      left.push_back(it->path().string().substr(CacheRoot().size()));
    }
    EXPECT_FALSE(error) << error.message();
    return left;
  }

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
  std::string run_;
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

  CloseAndAwaitTheEnd(viewer, false);
  EXPECT_EQ(ViewerFoldersLeft(), std::vector<std::string>{});
}

// Names and modes of what comics made on other systems carry: hidden files
// (a folder's view settings, the resource forks of an archiver), pages
// stored read-only, a folder stored 0555 and one stored 0000. The comic is
// opened and closed, as a window manager closes a window and by an ending
// signal, by a user that is not root (modes do not bind root): when the
// process has ended, nothing of it is left in the cache folder.
TEST_F(DiscardedFoldersExitTest, AComicsHiddenReadOnlyAndLockedEntriesAreGoneWhenTheProcessHasEnded) {
  namespace fs = std::filesystem;
  // The comic, packed by 7zz from a folder that holds these entries; root
  // packs it, as root reads the locked folder.
  const std::string source = dir_.File("source");
  fs::create_directory(source);
  QImage picture(24, 32, QImage::Format_RGB32);
  picture.fill(Qt::darkYellow);
  for (const char* page : {"p001.jpg", "p002.jpg", "p003.jpg"}) {
    ASSERT_TRUE(picture.save(QString::fromStdString(source + "/" + page), "jpg"));
  }
  fs::create_directory(source + "/__MACOSX");
  fs::create_directory(source + "/ro");
  fs::create_directory(source + "/locked");
  folivant::testing::WriteBytes(source + "/.DS_Store", "view settings");
  folivant::testing::WriteBytes(source + "/__MACOSX/._p001.jpg", "resource fork");
  ASSERT_TRUE(picture.save(QString::fromStdString(source + "/ro/p004.jpg"), "jpg"));
  ASSERT_TRUE(picture.save(QString::fromStdString(source + "/locked/p005.jpg"), "jpg"));
  ASSERT_EQ(::chmod((source + "/p002.jpg").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((source + "/ro").c_str(), 0555), 0);
  ASSERT_EQ(::chmod((source + "/locked").c_str(), 0000), 0);
  const std::string comic = dir_.File("docs/Mac.cb7");
  QProcess pack;
  pack.setWorkingDirectory(QString::fromStdString(source));
  pack.start("/usr/bin/7zz", {"a", "-bd", "-bso0", "-t7z", QString::fromStdString(comic), "p001.jpg", "p002.jpg",
                              "p003.jpg", ".DS_Store", "__MACOSX", "ro", "locked"});
  ASSERT_TRUE(pack.waitForFinished(60000));
  ASSERT_EQ(pack.exitCode(), 0);
  ASSERT_EQ(::chmod((source + "/locked").c_str(), 0700), 0);

  // The unprivileged user reads the comic and runs the program.
  ::chmod(comic.c_str(), 0644);
  const std::string program = ProgramForTheUnprivilegedUser();
  ASSERT_FALSE(program.empty()) << "the program cannot be run by a user that is not root";

  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "closed by SIGTERM" : "closed as a window manager closes it");
    QProcess& viewer = StartViewer(comic, by_signal ? "run-signal" : "run-close", true, program);
    const std::string unpacked = CacheRoot() + "/FL7Z" + std::to_string(ViewerPid()) + "/FL7Z";
    // The title names page 1 of the five once the unpack has ended and the
    // comic is open.
    ASSERT_TRUE(WaitForTheFirstPage(5)) << "the comic never showed";
    if (folivant::testing::RunningAsRoot()) {
      struct stat st;
      ASSERT_EQ(::stat(unpacked.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, folivant::testing::UnprivilegedIds().uid) << "the program runs as root";
    }
    // What the unpack left, as the reader's archive holds it. 7zz gives
    // unpacked folders their owner's permissions; an unpacker that keeps
    // the stored modes leaves the two folders locked, as done here.
    for (const char* entry : {"/.DS_Store", "/__MACOSX/._p001.jpg", "/ro/p004.jpg", "/locked/p005.jpg"}) {
      ASSERT_TRUE(Exists(unpacked + entry)) << entry;
    }
    struct stat page;
    ASSERT_EQ(::stat((unpacked + "/p002.jpg").c_str(), &page), 0);
    EXPECT_EQ(page.st_mode & 0777, 0444u);
    ASSERT_EQ(::chmod((unpacked + "/ro").c_str(), 0555), 0);
    ASSERT_EQ(::chmod((unpacked + "/locked").c_str(), 0000), 0);

    CloseAndAwaitTheEnd(viewer, by_signal);
    EXPECT_EQ(CacheRootLeft(), std::vector<std::string>{}) << "left in the cache folder";
  }
}

// The run's work folder holds files the program did not put there by the
// names the unload deletes: a page copy that a page job finished after the
// unload, a hidden file, a read-only one. They are planted while the comic
// is open, as the program's user; the window is closed, as a window manager
// closes it and by an ending signal: when the process has ended, the run
// folder is gone with them, with no sweep of a later start.
TEST_F(DiscardedFoldersExitTest, TheRunFolderIsGoneWithFilesItWasNotToldOfWhenTheProcessHasEnded) {
  const std::string comic = WriteSevenZipComic();
  ::chmod(comic.c_str(), 0644);
  const std::string program = ProgramForTheUnprivilegedUser();
  ASSERT_FALSE(program.empty()) << "the program cannot be run by a user that is not root";

  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "closed by SIGTERM" : "closed as a window manager closes it");
    QProcess& viewer = StartViewer(comic, by_signal ? "run-signal" : "run-close", true, program);
    ASSERT_TRUE(WaitForTheFirstPage(3)) << "the comic never showed";
    const std::string run_folder = CacheRoot() + "/FL" + std::to_string(ViewerPid());
    struct stat st;
    ASSERT_EQ(::stat(run_folder.c_str(), &st), 0) << "the run has no work folder";
    ASSERT_TRUE(S_ISDIR(st.st_mode));
    folivant::testing::WriteBytes(run_folder + "/late.jpg", "a page copy made after the unload");
    folivant::testing::WriteBytes(run_folder + "/.late", "hidden");
    folivant::testing::WriteBytes(run_folder + "/kept.png", "read-only");
    ASSERT_EQ(::chmod((run_folder + "/kept.png").c_str(), 0444), 0);
    folivant::testing::HandToUnprivilegedUser(run_folder);

    CloseAndAwaitTheEnd(viewer, by_signal);
    EXPECT_EQ(CacheRootLeft(), std::vector<std::string>{}) << "left in the cache folder";
  }
}

// A ZIP comic is open and its pre-extraction child has a cache folder,
// whose top folder then loses its owner's write permission (0555), as the
// locked folders of an unpack may. When the child had ended its run, the
// closing viewer deletes the folder before its process ends; when the
// child was still running, the viewer's "cancel" reaches it and the child
// deletes the folder as it ends. Either way nothing is left in the cache
// root, with no sweep of a later start.
TEST_F(DiscardedFoldersExitTest, ALockedPreExtractionFolderIsGoneWhenTheProcessesHaveEnded) {
  const std::string short_comic = WriteZipComic("Short.cbz", 6);
  const std::string long_comic = WriteZipComic("Long.cbz", 400);
  const std::string program = ProgramForTheUnprivilegedUser();
  ASSERT_FALSE(program.empty()) << "the program cannot be run by a user that is not root";

  struct Case {
    const char* what;
    const std::string& comic;
    int pages;
    bool child_ended;
    bool by_signal;
  };
  const Case cases[] = {
      {"child ended, closed as a window manager closes it", short_comic, 6, true, false},
      {"child ended, closed by SIGTERM", short_comic, 6, true, true},
      {"child running, closed as a window manager closes it", long_comic, 400, false, false},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QProcess& viewer = StartViewer(c.comic, "run-" + std::to_string(++run), true, program);
    ASSERT_TRUE(WaitForTheFirstPage(c.pages)) << "the comic never showed";
    const std::string folder = CacheRoot() + "/FLCACHE_1_" + std::to_string(ViewerPid());
    const auto child_wrote_a_page = [&] {
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".png") return true;
      }
      return false;
    };
    if (c.child_ended) {
      ASSERT_TRUE(WaitUntil([&] { return Exists(folder + "/end"); }, 30s)) << "the child never ended its run";
    } else {
      ASSERT_TRUE(WaitUntil(child_wrote_a_page, 30s)) << "the child never wrote a page";
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    if (!c.child_ended) {
      ASSERT_FALSE(Exists(folder + "/end")) << "the child ended its run before the folder was locked";
    }

    CloseAndAwaitTheEnd(viewer, c.by_signal);
    // A child still running deletes its folder as it ends, after the viewer.
    if (!c.child_ended) {
      EXPECT_TRUE(WaitUntil([&] { return !Exists(folder); }, 20s)) << "the child left its locked folder";
    }
    EXPECT_EQ(CacheRootLeft(), std::vector<std::string>{}) << "left in the cache folder";
  }
}

}  // namespace
}  // namespace folivant
