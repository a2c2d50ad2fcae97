// The file dialogs' questions held in turn by mount: the mount of a path by
// its text, a few questions of a mount at once and the rest in their turn,
// a question no longer wanted left out; questions that hang giving their
// places up after the grace time, those below them waiting for them, and
// the bound of the whole program; the path probe asking through it, with
// its stats made to hang through the fault hook; and folder reads left
// when their folder is no longer shown. On a FUSE mount of the test's own
// that hangs or answers slowly: a question waits in the queue of the mount
// its path leads to (through a link, into a mount point), and a folder
// read that meets an entry leading there holds back no folder beside it.
#include "platform/answering/mount_queue.h"

#include <QObject>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <cstdio>

#include "platform/answering/path_probe.h"
#include "platform/answering/path_walk.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/fs_fault.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_mount_table.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::HungMount;
using testing::TempDir;

bool WaitFor(const std::function<bool()>& condition, int ms = 5000) { return QTest::qWaitFor(condition, ms); }

// /proc as the kernel's table has it, a mount of its own beside "/": the
// tests that ask of two mounts list it in the tests' table while they run.
const MountEntry kProc{"/proc", "proc", "proc", 0, 0};

// The queue's limits for one test, the program's again after it.
class ScopedLimits {
 public:
  explicit ScopedLimits(std::chrono::milliseconds grace, int ceiling = MountQueueLimits().overdue_ceiling)
      : old_(SetMountQueueLimits(MountQueueLimits{grace, ceiling})) {}
  ~ScopedLimits() { SetMountQueueLimits(old_); }
  ScopedLimits(const ScopedLimits&) = delete;
  ScopedLimits& operator=(const ScopedLimits&) = delete;

 private:
  MountQueueLimits old_;
};

MountQuestion Counted(std::atomic<int>& ran) {
  MountQuestion question;
  question.run = [&ran] { ++ran; };
  return question;
}

// Taken by the text: /proc is a mount point of the table, and "/" holds
// every absolute path.
TEST(MountQueueTest, FindsTheMountOfAPathByItsText) {
  const testing::ScopedTestMount proc(kProc);
  struct Case {
    const char* path;
    const char* mount;  // null: any but /proc
  };
  const Case cases[] = {
      {"/", "/"},
      {"/proc", "/proc"},
      {"/proc/1/no such name/deeper", "/proc"},
      {"/proc/../proc/x", "/proc"},
      {"/procx/y", nullptr},
      {"/proc/../y", nullptr},
      {"relative/proc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string mount = MountPointOf(c.path);
    if (c.mount != nullptr) {
      EXPECT_EQ(mount, c.mount);
    } else {
      EXPECT_NE(mount, "/proc");
      EXPECT_TRUE(mount.starts_with('/'));
    }
  }
}

// Questions that the test lets go of, one by one or all at once.
class Gate {
 public:
  Gate() = default;
  // A test that failed part way lets its questions go before they lose it.
  ~Gate() {
    Open();
    WaitFor([this] { return Running() == 0; });
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  // A question that waits at the gate and records itself.
  MountQuestion Question(int number) {
    MountQuestion question;
    question.run = [this, number] {
      std::unique_lock<std::mutex> lock(mutex_);
      ++running_;
      max_running_ = std::max(max_running_, running_);
      started_.push_back(number);
      open_.wait(lock, [this] { return opened_; });
      --running_;
      ++ended_;
    };
    return question;
  }
  void Open() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      opened_ = true;
    }
    open_.notify_all();
  }
  // Opens the gate and waits for the questions run at it to end.
  void OpenAndEnd(int ran) {
    Open();
    EXPECT_TRUE(WaitFor([&] { return Ended() == ran; }));
  }
  int Running() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return running_;
  }
  int Ended() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
  }
  int MaxRunning() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return max_running_;
  }
  std::vector<int> Started() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  bool opened_ = false;
  int running_ = 0;
  int max_running_ = 0;
  int ended_ = 0;
  std::vector<int> started_;
};

// A mount whose questions hang runs the first few of them; the rest wait
// their turn while another mount answers, then run, but those no longer
// wanted by then.
TEST(MountQueueTest, AMountRunsAFewQuestionsAtOnceAndTheRestInTurn) {
  const testing::ScopedTestMount proc(kProc);
  const ScopedLimits limits(std::chrono::seconds(30));
  Gate gate;
  constexpr int kAsked = 3 * kMountRunning + 2;
  std::atomic<bool> abandoned{false};
  std::atomic<int> abandoned_ran{0};
  for (int i = 0; i < kAsked; ++i) {
    RunOnMount("/proc/question/" + std::to_string(i), gate.Question(i));
    if (i == kMountRunning + 1) {
      // One more, then no longer wanted while it waits.
      MountQuestion unwanted;
      unwanted.run = [&abandoned_ran] { ++abandoned_ran; };
      unwanted.abandoned = [&abandoned] { return abandoned.load(); };
      RunOnMount("/proc/unwanted", std::move(unwanted));
    }
  }
  ASSERT_TRUE(WaitFor([&] { return gate.Running() == kMountRunning; }));
  abandoned = true;

  // Another mount answers meanwhile.
  std::atomic<bool> other{false};
  MountQuestion elsewhere;
  elsewhere.run = [&other] { other = true; };
  RunOnMount("/", std::move(elsewhere));
  EXPECT_TRUE(WaitFor([&] { return other.load(); }));
  EXPECT_EQ(gate.Running(), kMountRunning);
  std::vector<int> first = gate.Started();
  std::sort(first.begin(), first.end());
  std::vector<int> first_asked(kMountRunning);
  for (int i = 0; i < kMountRunning; ++i) first_asked[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(first, first_asked) << "the first asked run first";

  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return gate.Ended() == kAsked; }));
  EXPECT_EQ(gate.MaxRunning(), kMountRunning);
  EXPECT_EQ(abandoned_ran.load(), 0);
  // Each once (a thread ending one takes the next, so their order of
  // beginning is the threads').
  std::vector<int> started = gate.Started();
  std::sort(started.begin(), started.end());
  std::vector<int> each(kAsked);
  for (int i = 0; i < kAsked; ++i) each[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(started, each);
}

// Stats below a folder wait until released, as on a mount that does not
// answer; counted as they begin.
class HeldStats {
 public:
  explicit HeldStats(std::string below)
      : below_(std::move(below)), scope_([this](FsOp op, const std::string& path) {
          if (op != FsOp::Stat || !path.starts_with(below_)) return 0;
          std::unique_lock<std::mutex> lock(mutex_);
          ++asked_[path];
          ++holding_;
          released_.wait_for(lock, std::chrono::seconds(30), [this] { return released_flag_; });
          --holding_;
          return 0;
        }) {}
  ~HeldStats() {
    Release();
    WaitFor([this] { return Holding() == 0; });
  }
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      released_flag_ = true;
    }
    released_.notify_all();
  }
  int Holding() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
  }
  std::map<std::string, int> Asked() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }

 private:
  const std::string below_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool released_flag_ = false;
  int holding_ = 0;
  std::map<std::string, int> asked_;
  ScopedFsFault scope_;
};

// Paths typed deeper and deeper into a folder that hangs, by two askers:
// a few stats hang, the stats of questions superseded while they wait are
// never made, and once the folder answers each asker hears its last
// question, and only that one.
TEST(MountQueueTest, ProbesOfAHangingMountHoldAFewStatsAndHearTheirLastAnswer) {
  const ScopedLimits limits(std::chrono::seconds(30));
  TempDir dir;
  std::filesystem::create_directories(dir.File("a/b/c/d/e/f/g/h/i/j/k/l"));
  const std::string typed = dir.File("a/b/c/d/e/f/g/h/i/j/k/l");
  QObject receiver;
  PathProbe first(&receiver);
  PathProbe second(&receiver);
  std::map<std::string, int> heard;
  HeldStats stats(dir.path());
  std::atomic<int> ran{0};

  for (std::size_t end = dir.path().size() + 2; end <= typed.size(); end += 2) {
    const std::string path = typed.substr(0, end);
    first.Ask(path, [&heard, path](const PathExamined&) { ++heard["first " + path]; });
    second.Ask(path + "/", [&heard, path](const PathExamined&) { ++heard["second " + path]; });
    if (end == dir.path().size() + 8) {
      // Work on the mount, superseded by the next question while it waits.
      first.Run<int>(
          path, [&ran] { return ++ran; }, [&heard](const int&) { ++heard["run"]; },
          [&heard](int) { ++heard["run refused"]; });
    }
  }
  first.Ask(typed + "/missing", [&heard](const PathExamined& examined) {
    ++heard[examined.kind == PathKind::kMissing ? "first missing" : "first wrong"];
  });
  second.Ask(typed, [&heard](const PathExamined& examined) {
    ++heard[examined.kind == PathKind::kFolder ? "second folder" : "second wrong"];
  });
  ASSERT_TRUE(WaitFor([&] { return stats.Holding() >= kMountRunning; }));
  EXPECT_EQ(stats.Asked().size(), static_cast<std::size_t>(kMountRunning));
  EXPECT_TRUE(first.Waiting());

  stats.Release();
  ASSERT_TRUE(WaitFor([&] { return !first.Waiting() && !second.Waiting(); }));
  EXPECT_EQ(heard, (std::map<std::string, int>{{"first missing", 1}, {"second folder", 1}}));
  // The stats that hung, then the last question of each asker.
  EXPECT_LE(stats.Asked().size(), static_cast<std::size_t>(kMountRunning + 2))
      << ::testing::PrintToString(stats.Asked());
  EXPECT_EQ(ran.load(), 0);
}


// Questions that hang fill their mount's places, as those through a link
// to a mount that does not answer fill the places of the mount the link
// lies on: past the grace time they give the places up to a question that
// answers, while questions at or below a path that hangs wait for it
// without a thread; once the ones that hung end, those run.
TEST(MountQueueTest, QuestionsThatHangGiveTheirPlacesUpAfterTheGraceTime) {
  const testing::ScopedTestMount proc(kProc);
  const ScopedLimits limits(std::chrono::milliseconds(50));
  Gate gate;
  for (int i = 0; i < kMountRunning; ++i) RunOnMount("/proc/hang/" + std::to_string(i), gate.Question(i));
  ASSERT_TRUE(WaitFor([&] { return gate.Running() == kMountRunning; }));
  // Past the grace time of them all, so that all give their places up.
  QTest::qWait(60);

  std::atomic<int> quick{0};
  RunOnMount("/proc/quick", Counted(quick));
  EXPECT_TRUE(WaitFor([&] { return quick == 1; }));
  EXPECT_EQ(gate.Ended(), 0);

  std::atomic<int> behind{0};
  RunOnMount("/proc/hang/0", Counted(behind));
  RunOnMount("/proc/hang/1/../2/deeper", Counted(behind));
  // Not below a path that hangs, by the text: it runs.
  std::atomic<int> beside{0};
  RunOnMount("/proc/hang/00", Counted(beside));
  EXPECT_TRUE(WaitFor([&] { return beside == 1; }));
  EXPECT_EQ(behind.load(), 0);
  EXPECT_EQ(gate.Running(), kMountRunning);

  gate.OpenAndEnd(kMountRunning);
  EXPECT_TRUE(WaitFor([&] { return behind == 2; }));
}

// The overdue questions of the program are bounded: at the bound, the
// questions past the grace time keep their places, and a question asked of
// their mount is refused at once as not answering, while another mount
// answers. Once they end, the mount runs questions again.
TEST(MountQueueTest, AtTheBoundAQuestionOfAMountThatHangsIsRefusedAtOnce) {
  const testing::ScopedTestMount proc(kProc);
  constexpr int kCeiling = 2;
  const ScopedLimits limits(std::chrono::milliseconds(30), kCeiling);
  Gate gate;
  constexpr int kHung = kMountRunning + kCeiling;
  for (int i = 0; i < kHung; ++i) RunOnMount("/proc/held/" + std::to_string(i), gate.Question(i));
  // The last ones run in the places the first ones gave up, as far as the
  // bound lets them.
  ASSERT_TRUE(WaitFor([&] { return gate.Running() == kHung; }));
  // Past the grace time of those in the places now.
  QTest::qWait(60);

  int refused = 0;
  std::atomic<int> late{0};
  MountQuestion question = Counted(late);
  question.refused = [&refused](int error) { refused = error; };
  RunOnMount("/proc/late", std::move(question));
  EXPECT_EQ(refused, ETIMEDOUT);

  std::atomic<int> elsewhere{0};
  RunOnMount("/", Counted(elsewhere));
  EXPECT_TRUE(WaitFor([&] { return elsewhere == 1; }));
  EXPECT_EQ(gate.MaxRunning(), kHung);

  gate.OpenAndEnd(kHung);
  std::atomic<int> again{0};
  RunOnMount("/proc/again", Counted(again));
  EXPECT_TRUE(WaitFor([&] { return again == 1; }));
  EXPECT_EQ(late.load(), 0);
}

// Folder reads below a folder wait, each until let go by itself, as on a
// mount that answers slowly; counted as they begin.
class SlowReads {
 public:
  explicit SlowReads(std::string below)
      : below_(std::move(below)), scope_([this](FsOp op, const std::string& path) {
          if (op != FsOp::Open || !path.starts_with(below_)) return 0;
          std::unique_lock<std::mutex> lock(mutex_);
          ++reads_[path];
          ++holding_;
          let_go_.wait_for(lock, std::chrono::seconds(30), [&] { return all_ || done_.count(path) != 0; });
          --holding_;
          return 0;
        }) {}
  ~SlowReads() {
    LetGo();
    WaitFor([this] { return Holding() == 0; });
  }
  void LetGo(const std::string& path = {}) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (path.empty()) all_ = true;
      done_.insert(path);
    }
    let_go_.notify_all();
  }
  int Holding() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
  }
  int Reads(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return reads_[path];
  }

 private:
  const std::string below_;
  std::mutex mutex_;
  std::condition_variable let_go_;
  bool all_ = false;
  std::set<std::string> done_;
  int holding_ = 0;
  std::map<std::string, int> reads_;
  ScopedFsFault scope_;
};

// Folders shown one after another on a slow mount: the reads of those no
// longer shown leave the queue, so the folder shown is read as soon as a
// place frees; a folder whose read was left is read when shown again.
TEST(MountQueueTest, ReadsOfFoldersNoLongerShownLeaveTheQueue) {
  const ScopedLimits limits(std::chrono::seconds(30));
  TempDir dir;
  constexpr int kLeft = kMountRunning + 2;
  std::vector<std::string> slow;
  for (int i = 0; i < kLeft; ++i) {
    slow.push_back(dir.File("slow" + std::to_string(i)));
    std::filesystem::create_directory(slow.back());
  }
  const std::string shown = dir.File("shown");
  std::filesystem::create_directory(shown);
  for (const char* name : {"a.cbz", "b.cbz"}) std::ofstream(shown + "/" + name) << "x";
  SlowReads reads(dir.File("slow"));
  FolderModel model;
  for (const std::string& folder : slow) model.SetRootPath(folder);
  ASSERT_TRUE(WaitFor([&] { return reads.Holding() == kMountRunning; }));
  model.SetRootPath(shown);

  reads.LetGo(slow.front());
  EXPECT_TRUE(WaitFor([&] { return !model.IsLoading(shown) && model.rowCount(model.Index(shown)) == 2; }));
  for (int i = kMountRunning; i < kLeft; ++i) EXPECT_EQ(reads.Reads(slow[static_cast<std::size_t>(i)]), 0) << i;

  model.SetRootPath(slow.back());
  reads.LetGo();
  EXPECT_TRUE(WaitFor([&] { return !model.IsLoading(slow.back()); }));
  EXPECT_EQ(reads.Reads(slow.back()), 1);
}

// A question tells what it asks now: one that hangs on an entry of a
// folder holds back that entry and what lies below it, not the folder nor
// the entries beside it; once it moves on, what waited for it runs.
TEST(MountQueueTest, AQuestionWaitsOnlyBehindWhatAnOverdueOneAsksNow) {
  const ScopedLimits limits(std::chrono::milliseconds(30));
  Gate gate;
  std::atomic<bool> moved{false};
  std::atomic<bool> move{false};
  MountQuestion read;
  read.run = [&] {
    AskingNow("/proc/folder/hangs");
    while (!move) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    AskingNow("/proc/folder/next");
    moved = true;
    gate.Question(0).run();
  };
  RunOnMount("/proc/folder", std::move(read));
  for (int i = 1; i < kMountRunning; ++i) RunOnMount("/proc/other/" + std::to_string(i), gate.Question(i));
  ASSERT_TRUE(WaitFor([&] { return gate.Running() == kMountRunning - 1; }));
  QTest::qWait(60);

  std::atomic<int> beside{0};
  for (const char* path : {"/proc/folder", "/proc/folder/beside", "/proc/folder/hangsnot"}) {
    RunOnMount(path, Counted(beside));
  }
  std::atomic<int> behind{0};
  RunOnMount("/proc/folder/hangs", Counted(behind));
  RunOnMount("/proc/folder/hangs/deeper", Counted(behind));
  EXPECT_TRUE(WaitFor([&] { return beside == 3; }));
  QTest::qWait(30);
  EXPECT_EQ(behind.load(), 0);

  move = true;
  EXPECT_TRUE(WaitFor([&] { return moved && behind == 2; }));
  gate.OpenAndEnd(kMountRunning);
}

// Where a path leads, walked by its links: a link is read where it lies,
// and a walk stops where the next name lies on another mount.
TEST(MountQueueTest, AWalkFollowsLinksAndStopsAtAnotherMount) {
  // /proc is another mount for the walk to stop at.
  const testing::ScopedTestMount proc(kProc);
  TempDir dir;
  std::filesystem::create_directories(dir.File("real/inner"));
  std::filesystem::create_directory_symlink(dir.File("real"), dir.File("absolute"));
  std::filesystem::create_directory_symlink("real/inner", dir.File("relative"));
  std::filesystem::create_directory_symlink("../real", dir.File("real/up"));
  std::filesystem::create_directory_symlink("/proc/self", dir.File("proc"));
  std::filesystem::create_directory_symlink("loop", dir.File("loop"));
  const std::string mount = MountPointOf(dir.path());
  struct Case {
    std::string path;
    std::string resolved;  // the path as walked
    bool done;  // false: stopped at /proc
    int error;
  };
  const Case cases[] = {
      {dir.File("real/inner"), dir.File("real/inner"), true, 0},
      {dir.File("real/inner/x"), dir.File("real/inner/x"), true, ENOENT},
      {dir.File("absolute/inner"), dir.File("real/inner"), true, 0},
      {dir.File("relative/missing/more"), dir.File("real/inner/missing/more"), true, ENOENT},
      {dir.File("real/up/up/inner"), dir.File("real/inner"), true, 0},
      {dir.File("absolute/../real"), dir.File("real"), true, 0},
      {dir.File("loop/x"), "", true, ELOOP},
      {dir.File("proc/status"), "/proc/self/status", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PathWalk walk = BeginWalk(c.path);
    EXPECT_EQ(WalkOn(walk, mount), c.done);
    EXPECT_EQ(walk.error, c.error);
    if (!c.resolved.empty()) {
      EXPECT_EQ(walk.Path(), c.resolved);
    }
    if (!c.done) {
      EXPECT_EQ(walk.mount, "/proc");
    }
  }
  // A link read in a folder: its text taken from the folder.
  for (const std::string& target : {std::string("../real/./inner"), std::string("./../absolute/inner"), dir.File("relative")}) {
    SCOPED_TRACE(target);
    PathWalk walk = BeginLinkWalk(dir.File("real"), target);
    EXPECT_TRUE(WalkOn(walk, mount));
    EXPECT_EQ(walk.error, 0);
    EXPECT_EQ(walk.Path(), dir.File("real/inner"));
  }
}

// The test's own mount, or a skip where FUSE is not to be had.
#define MOUNT_OR_SKIP(mount) \
  if (!(mount).Mounted()) GTEST_SKIP() << (mount).Why()

// The names of a folder's rows, each with its type column.
std::map<std::string, QString> RowsOf(const FolderModel& model, const std::string& folder) {
  std::map<std::string, QString> rows;
  const QModelIndex parent = model.Index(folder);
  for (int r = 0; r < model.rowCount(parent); ++r) {
    const QModelIndex name = model.index(r, FolderModel::kNameColumn, parent);
    rows[name.data().toString().toStdString()] =
        model.index(r, FolderModel::kTypeColumn, parent).data().toString();
  }
  return rows;
}

// A folder holding an entry that leads to a mount that does not answer (a
// link to it, or a mount point of it): the folder lists at once, a link by
// its name, marked as not answering, a mount point as a folder, asked
// nothing; the folder beside it lists while the mount hangs; the interface
// thread asks nothing of the mount; once the mount answers, the link's row
// fills in.
TEST(MountQueueTest, AnEntryLeadingToAHungMountHoldsBackNoFolderBesideIt) {
  for (const bool mount_point : {false, true}) {
    SCOPED_TRACE(mount_point ? "a mount point" : "a link");
    TempDir dir;
    std::filesystem::create_directory(dir.File("shelf"));
    for (const char* name : {"a.cbz", "b.cbz", "c.cbz"}) std::ofstream(dir.File("shelf/") + name) << "x";
    HungMount held(mount_point ? dir.path() : std::string());
    MOUNT_OR_SKIP(held);
    std::string entry;
    if (mount_point) {
      entry = held.Root();
      held.Hold(true);
    } else {
      entry = dir.File("nas");
      std::filesystem::create_directory_symlink(held.Slow(), entry);
      held.Hold();
    }
    const std::string name = entry.substr(entry.rfind('/') + 1);
    {
      FolderModel model;
      model.SetRootPath(dir.path());
      ASSERT_TRUE(WaitFor([&] { return !model.IsLoading(dir.path()) && RowsOf(model, dir.path()).size() == 2; }))
          << "the folder is listed while the mount hangs";
      std::map<std::string, QString> rows = RowsOf(model, dir.path());
      EXPECT_EQ(rows["shelf"], "Folder");
      if (mount_point) {
        // A folder by the mount table, asked nothing.
        EXPECT_EQ(rows[name], "Folder");
        EXPECT_EQ(held.Waiting(), 0);
        continue;
      }
      EXPECT_GT(held.Waiting(), 0);
      EXPECT_EQ(rows[name], "Not answering");

      model.SetRootPath(dir.File("shelf"));
      EXPECT_TRUE(WaitFor([&] { return !model.IsLoading(dir.File("shelf")) && RowsOf(model, dir.File("shelf")).size() == 3; }));
      EXPECT_GT(held.Waiting(), 0) << "listed while the mount still hangs";

      model.SetRootPath(dir.path());
      held.Release();
      EXPECT_TRUE(WaitFor([&] { return RowsOf(model, dir.path())[name] == "Folder"; }))
          << RowsOf(model, dir.path())[name].toStdString();
      EXPECT_EQ(held.FromInterfaceThread(), 0);
    }
    // The model's watches and reads let go of the mount before it ends.
    WaitFor([&] { return held.Waiting() == 0; }, 1000);
  }
}

// A slow mount that answers (each call after 0.3 s): a folder entered
// while the read of its parent still runs is read beside it, not after it,
// even once the parent's read gave its place up; the parent's read, no
// longer shown, asks no more entries.
TEST(MountQueueTest, AFolderEnteredWhileItsParentIsReadIsNotHeldBehindIt) {
  const ScopedLimits limits(std::chrono::milliseconds(100));
  HungMount slow;
  MOUNT_OR_SKIP(slow);
  constexpr int kFolders = 30;
  char name[8];
  for (int i = 0; i < kFolders; ++i) {
    std::snprintf(name, sizeof name, "f%02d", i);
    slow.AddFolder(std::string("slow/parent/") + name);
  }
  const std::string parent = slow.Slow() + "/parent";
  const std::string entered = parent + "/f20";
  slow.Delay(300);
  Gate gate;
  {
    FolderModel model;
    model.SetRootPath(parent);
    // The mount's other places held, so that the parent's read gives its
    // place up once another question waits.
    for (int i = 1; i < kMountRunning; ++i) RunOnMount(slow.Quick() + "/g" + std::to_string(i), gate.Question(i));
    ASSERT_TRUE(WaitFor([&] { return gate.Running() == kMountRunning - 1; }));
    // Well into the parent's entries.
    ASSERT_TRUE(WaitFor([&] { return slow.Asked() >= 12; }));
    model.SetRootPath(entered);
    EXPECT_TRUE(WaitFor([&] { return !model.IsLoading(entered); }, 8000));
    EXPECT_TRUE(model.ReadError(entered).isEmpty()) << model.ReadError(entered).toStdString();
    // The parent's read was not waited for: no longer shown, it is left
    // with entries still unasked.
    EXPECT_LT(slow.Described("slow/parent/f29"), 1) << "the parent's read went on to its end first";
    gate.OpenAndEnd(kMountRunning - 1);
    slow.Release();
    EXPECT_TRUE(WaitFor([&] { return !model.IsLoading(parent); }));
  }
  WaitFor([&] { return slow.Waiting() == 0; }, 1000);
}

// The paths below a folder in the order they are first asked (stat, or
// opened to be read) through the fault hook.
class AskedOrder {
 public:
  explicit AskedOrder(std::string below)
      : below_(std::move(below)), scope_([this](FsOp op, const std::string& path) {
          if ((op != FsOp::Stat && op != FsOp::Open) || !path.starts_with(below_)) return 0;
          const std::lock_guard<std::mutex> lock(mutex_);
          if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) paths_.push_back(path);
          return 0;
        }) {}
  std::vector<std::string> Paths() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
  }

 private:
  const std::string below_;
  std::mutex mutex_;
  std::vector<std::string> paths_;
  ScopedFsFault scope_;
};

// A slow share (each call answered after a while) whose places are all
// taken, with reads and questions waiting: a folder left but still
// followed in a tree, a completion's read, a place's check, then the
// folder a dialog shows now. When one place frees, the folder on view is
// read first; the others follow in the order asked.
TEST(MountQueueTest, TheFolderOnViewIsReadBeforeQuestionsAskedBeforeIt) {
  const ScopedLimits limits(std::chrono::seconds(30));
  HungMount share;
  MOUNT_OR_SKIP(share);
  for (const char* folder : {"slow/tree", "slow/completion", "slow/place", "slow/shown"}) share.AddFolder(folder);
  const std::string tree = share.Slow() + "/tree";
  const std::string completion = share.Slow() + "/completion";
  const std::string place = share.Slow() + "/place";
  const std::string shown = share.Slow() + "/shown";
  share.Delay(20);
  {
    Gate held;
    Gate freed;
    RunOnMount(share.Quick() + "/g0", freed.Question(0));
    for (int i = 1; i < kMountRunning; ++i) RunOnMount(share.Quick() + "/g" + std::to_string(i), held.Question(i));
    ASSERT_TRUE(WaitFor([&] { return held.Running() + freed.Running() == kMountRunning; }));
    AskedOrder order(share.Slow());

    FolderModel dialog;
    dialog.SetRootPath(tree);
    dialog.fetchMore(dialog.Index(tree));
    FolderModel completer;
    completer.SetRootOnView(false);
    completer.SetRootPath(completion);
    QObject receiver;
    PathProbe places(&receiver);
    bool place_there = false;
    places.Ask(place, [&place_there](const PathExamined& examined) { place_there = examined.kind == PathKind::kFolder; });
    dialog.SetRootPath(shown);
    EXPECT_TRUE(order.Paths().empty()) << "asked while every place was taken";

    freed.OpenAndEnd(1);
    EXPECT_TRUE(WaitFor([&] {
      return !dialog.IsLoading(shown) && !dialog.IsLoading(tree) && !completer.IsLoading(completion) && place_there;
    }));
    const std::vector<std::string> asked = order.Paths();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), shown) << ::testing::PrintToString(asked);
    const std::vector<std::string> after{tree, completion, place};
    EXPECT_EQ(std::vector<std::string>(asked.begin() + 1, asked.end()), after) << ::testing::PrintToString(asked);
    EXPECT_EQ(share.FromInterfaceThread(), 0);
    held.OpenAndEnd(kMountRunning - 1);
  }
  share.Release();
  WaitFor([&] { return share.Waiting() == 0; }, 1000);
}

// At the bound of overdue questions: questions through links into a mount
// that does not answer wait in that mount's queue, so the mount the links
// lie on still answers, and is never refused as not answering. The
// threads stay few, and go once the mount answers.
TEST(MountQueueTest, QuestionsThroughLinksIntoAHungMountNeverRefuseTheMountTheyLieOn) {
  constexpr int kCeiling = 2;
  const ScopedLimits limits(std::chrono::milliseconds(30), kCeiling);
  TempDir dir;
  std::filesystem::create_directory(dir.File("shelf"));
  HungMount held;
  MOUNT_OR_SKIP(held);
  std::filesystem::create_directory_symlink(held.Slow(), dir.File("nas"));
  const int before = testing::ThreadCount();
  held.Hold();
  constexpr int kThrough = 2 * kMountRunning + kCeiling + 2;
  std::atomic<int> answered{0};
  std::atomic<int> refused{0};
  for (int i = 0; i < kThrough; ++i) {
    MountQuestion question;
    const std::string path = dir.File("nas/d") + std::to_string(i);
    question.run = [path, &answered] {
      struct stat info {};
      ::stat(path.c_str(), &info);
      ++answered;
    };
    question.refused = [&refused](int error) {
      if (error == ETIMEDOUT) ++refused;
    };
    RunOnMount(path, std::move(question));
    QTest::qWait(10);
  }
  ASSERT_TRUE(held.WaitForWaiting(1));
  QTest::qWait(60);
  EXPECT_EQ(answered.load(), 0);

  // The healthy mount, asked over and over past the grace time.
  for (int round = 0; round < 3; ++round) {
    int error = 0;
    std::atomic<int> healthy{0};
    MountQuestion question = Counted(healthy);
    question.refused = [&error](int why) { error = why; };
    RunOnMount(dir.File("shelf"), std::move(question));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(WaitFor([&] { return healthy == 1; }));
    QTest::qWait(40);
  }
  EXPECT_LE(testing::ThreadCount(), before + kMountRunning + kCeiling + 2);

  held.Release();
  EXPECT_TRUE(WaitFor([&] { return answered + refused == kThrough; }));
  EXPECT_TRUE(WaitFor([&] { return testing::ThreadCount() <= before + 1; })) << testing::ThreadCount() << " vs " << before;
}

}  // namespace
}  // namespace folivant::platform
