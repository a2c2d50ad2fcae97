// The pre-extraction with the real program as its child: started detached
// by the viewer's side in this process, working in a folder of the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "containers/pre_extraction.h"
#include "tests/containers/pre_extraction_fixtures.h"
#include "tests/support/caught_signals.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::Exists;
using testing::NumberedPages;
using testing::PageContent;
using testing::ReadBytes;
using testing::ScrambledOrder;
using testing::TempDir;
using testing::WriteComicZip;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (condition()) return true;
    QThread::msleep(20);
  }
  return condition();
}

// The state letter and parent of process `pid` from /proc/<pid>/stat.
bool ProcessState(const std::string& pid, char& state, long& parent) {
  const std::string stat = ReadBytes("/proc/" + pid + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 4 > stat.size()) return false;
  state = stat[close + 2];
  parent = std::strtol(stat.c_str() + close + 4, nullptr, 10);
  return true;
}

// Zombies whose parent is this process: children that were never reaped.
int OwnZombies() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (ProcessState(pid, state, parent) && parent == ::getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}

// Live processes whose command line holds `text` as one argument.
std::vector<pid_t> ProcessesWithArgument(const std::string& text) {
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (!ProcessState(pid, state, parent) || state == 'Z') continue;
    const std::string line = ReadBytes("/proc/" + pid + "/cmdline");
    std::size_t start = 0;
    while (start < line.size()) {
      std::size_t end = line.find('\0', start);
      if (end == std::string::npos) end = line.size();
      if (line.compare(start, end - start, text) == 0) pids.push_back(static_cast<pid_t>(std::stol(pid)));
      start = end + 1;
    }
  }
  return pids;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    files.insert(entry.path().filename().string());
  }
  return files;
}

class PreExtractionProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {}

  void SetUp() override {
    names = NumberedPages(600);
    ASSERT_TRUE(WriteComicZip(archive, ScrambledOrder(names)));
  }

  void TearDown() override {
    // A child of a failed test must not outlive it.
    for (const std::string& folder : folders) {
      for (pid_t pid : ProcessesWithArgument(folder)) ::kill(pid, SIGKILL);
    }
  }

  PreExtractionEnvironment Environment() {
    PreExtractionEnvironment env;
    env.document_kind = [] { return kDocumentContainer; };
    env.container_format = [] { return ContainerFormat::Zip; };
    env.archive_password = [] { return std::string(); };
    env.make_work_folder = [this](const std::string& prefix) {
      const std::string folder = dir.File(prefix + std::to_string(::getpid())) + "/";
      std::filesystem::create_directory(folder);
      folders.push_back(folder);
      return folder;
    };
    env.program = FOLIVANT_PROGRAM;
    env.start_child = StartDetachedChild;
    return env;
  }

  bool ChildGone(const std::string& folder) { return ProcessesWithArgument(folder).empty(); }

  // Puts "Big.cbz" on the mount's held part: pages far larger than what the
  // kernel reads ahead, so that each page is read from the share when the
  // child gets to it.
  void PutBigComicOn(testing::HungMount& mount) {
    const std::string big = dir.File("Big.cbz");
    std::vector<std::string> argv = {testing::kPython, "-c",
                                     "import os, sys, zipfile\n"
                                     "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                     "  for n in sys.argv[2:]: z.writestr(n, os.urandom(100000))\n",
                                     big};
    argv.insert(argv.end(), big_pages.begin(), big_pages.end());
    ASSERT_EQ(testing::RunProgram(argv), 0);
    mount.AddFile("slow/Big.cbz", ReadBytes(big));
  }

  // Starts a run on the mount's "Big.cbz" and holds the share once the
  // child has put pages in its folder, until the child's read waits there;
  // the run's folder, empty when that failed.
  std::string StartAndHoldTheChild(PreExtraction& prex, testing::HungMount& mount) {
    prex.StartBackgroundExtraction(1, mount.Slow() + "/Big.cbz");
    const std::string folder = prex.PreExtractFolder();
    EXPECT_FALSE(folder.empty());
    if (folder.empty()) return {};
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(folder).size() >= 2; }));
    mount.HoldContents();
    if (!mount.WaitForWaiting(1, 20000)) {
      ADD_FAILURE() << "the child never waited on the share";
      return {};
    }
    return folder;
  }

  TempDir dir;
  std::string archive = dir.File("Saga 01.cbz");
  Strings names;
  Strings big_pages = NumberedPages(60);
  Strings folders;
};

TEST_F(PreExtractionProcessTest, OpenedAtPage300TheChildUnpacksPages49To550InReadingOrderAndEnds) {
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(300, archive);
  const std::string folder = prex.PreExtractFolder();
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(WaitUntil([&] { return Exists(folder + "end"); })) << FilesIn(folder).size() << " files";
  EXPECT_TRUE(WaitUntil([&] { return ChildGone(folder); }));
  EXPECT_EQ(OwnZombies(), 0);

  // Pages 49 to 550 of the reading order, whatever the archive order.
  std::set<std::string> expected(names.begin() + 48, names.begin() + 550);
  expected.insert("end");
  EXPECT_EQ(FilesIn(folder), expected);
  for (int page = 49; page <= 550; ++page) {
    const std::string& name = names[static_cast<std::size_t>(page) - 1];
    std::string path;
    ASSERT_TRUE(prex.FindCachedPage(name, path)) << name;
    EXPECT_EQ(ReadBytes(path), PageContent(name)) << name;
  }
  // Each page got its final name in the order 300, 299, 301, 298, ...: the
  // rename stamps its change time (coarse, so pages may share one).
  const auto Changed = [&](int page) {
    struct stat st {};
    ::lstat((folder + names[static_cast<std::size_t>(page) - 1]).c_str(), &st);
    return std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec);
  };
  std::vector<int> order;
  for (int k = 0; k < 251; ++k) {
    order.push_back(300 + k);
    order.push_back(299 - k);
  }
  for (std::size_t i = 1; i < order.size(); ++i) {
    EXPECT_LE(Changed(order[i - 1]), Changed(order[i])) << "page " << order[i - 1] << " before " << order[i];
  }

  // The viewer's next stop deletes the finished run's folder.
  prex.StopBackgroundExtraction();
  EXPECT_FALSE(Exists(folder));
}

TEST_F(PreExtractionProcessTest, OpeningAnotherContainerMeanwhileCancelsTheFirstRun) {
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(300, archive);
  const std::string first = prex.PreExtractFolder();
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(first).size() >= 3; }));

  prex.StartBackgroundExtraction(1, archive);
  const std::string second = prex.PreExtractFolder();
  EXPECT_EQ(second, dir.File("FLCACHE_2_" + std::to_string(::getpid())) + "/");
  // Only the first child deletes its folder, and only when cancelled.
  EXPECT_TRUE(WaitUntil([&] { return !Exists(first); }, std::chrono::seconds(20)));
  EXPECT_TRUE(WaitUntil([&] { return ChildGone(first); }, std::chrono::seconds(20)));
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(second).size() >= 3; }));
  EXPECT_FALSE(Exists(second + "end"));

  // The program's end stops the second the same way.
  prex.StopBackgroundExtraction();
  EXPECT_TRUE(WaitUntil([&] { return !Exists(second); }, std::chrono::seconds(20)));
  EXPECT_TRUE(WaitUntil([&] { return ChildGone(second); }, std::chrono::seconds(20)));
  EXPECT_EQ(OwnZombies(), 0);
}

TEST_F(PreExtractionProcessTest, AKilledChildLeavesOnlyPartialFilesThatAreNeverFound) {
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(300, archive);
  const std::string folder = prex.PreExtractFolder();
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(folder).size() >= 10; }));
  const std::vector<pid_t> children = ProcessesWithArgument(folder);
  ASSERT_EQ(children.size(), 1u);
  ::kill(children[0], SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return ChildGone(folder); }));

  // Every file is a complete page that the lookup finds, or a file still
  // being written that it never finds.
  std::set<std::string> found;
  for (const std::string& name : names) {
    std::string path;
    if (!prex.FindCachedPage(name, path)) continue;
    EXPECT_EQ(path.find(".fltmp"), std::string::npos) << path;
    EXPECT_EQ(ReadBytes(path), PageContent(name)) << name;
    found.insert(name);
  }
  EXPECT_FALSE(found.empty());
  for (const std::string& file : FilesIn(folder)) {
    EXPECT_TRUE(found.count(file) == 1 || file.find(".fltmp") != std::string::npos) << file;
  }
  EXPECT_EQ(OwnZombies(), 0);
}

// A child sent an ending signal on its own (the viewer still runs) ends as
// a cancelled one does: its folder goes with it, whether the signal came
// before its work began or in the middle of it. A child the signal simply
// killed would leave the folder, with its pages, for good.
TEST_F(PreExtractionProcessTest, AnEndingSignalToTheChildDeletesItsFolder) {
  PreExtraction prex(Environment());
  struct Case {
    const char* when;
    std::size_t files_first;
    int signal;
  };
  const Case cases[] = {{"before its work", 0, SIGTERM}, {"during its work", 3, SIGTERM},
                        {"during its work", 3, SIGHUP}, {"during its work", 3, SIGINT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.when) + ", signal " + std::to_string(c.signal));
    prex.StartBackgroundExtraction(300, archive);
    const std::string folder = prex.PreExtractFolder();
    std::vector<pid_t> children;
    // The child catches the signals from the start of its work's wait on.
    ASSERT_TRUE(WaitUntil([&] {
      children = ProcessesWithArgument(folder);
      return children.size() == 1 && testing::CatchesSignal(children[0], c.signal);
    }));
    if (c.files_first > 0) {
      ASSERT_TRUE(WaitUntil([&] { return FilesIn(folder).size() >= c.files_first; }));
    }
    ::kill(children[0], c.signal);
    EXPECT_TRUE(WaitUntil([&] { return ChildGone(folder); }, std::chrono::seconds(20)));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(folder); }, std::chrono::seconds(20)));
  }
  EXPECT_EQ(OwnZombies(), 0);
}

// The program's end while the child's read of a page waits on a share that
// does not answer: the child never sees a cancel, so its folder goes with
// the end, at once; and once the share answers, the child stops there
// without making the folder anew, rather than fill it with every page and
// leave it with no viewer to delete it.
TEST_F(PreExtractionProcessTest, TheEndLeavesNoFolderWhileTheChildWaitsOnAShare) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  PutBigComicOn(mount);

  PreExtraction prex(Environment());
  const std::string folder = StartAndHoldTheChild(prex, mount);
  ASSERT_FALSE(folder.empty());

  prex.EndBackgroundExtraction();
  EXPECT_FALSE(Exists(folder)) << "the folder waits for a child that waits on the share";
  EXPECT_FALSE(ChildGone(folder));

  mount.Release();
  EXPECT_TRUE(WaitUntil([&] { return ChildGone(folder); }, std::chrono::seconds(20)));
  EXPECT_FALSE(Exists(folder)) << "the child left its folder, made anew: " << FilesIn(folder).size() << " files";
  EXPECT_EQ(OwnZombies(), 0);
}

// The same, but meanwhile another run was given the same folder name (the
// same process number and run count, after a restart or once the count
// wrapped) and has put its pages there: the waiting child, once the share
// answers, writes none of its pages into that folder and does not delete
// it, and leaves nothing of its own anywhere.
TEST_F(PreExtractionProcessTest, AFolderMadeAnewUnderTheNameIsNotTheChildsToWriteOrDelete) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  PutBigComicOn(mount);

  PreExtraction prex(Environment());
  const std::string folder = StartAndHoldTheChild(prex, mount);
  ASSERT_FALSE(folder.empty());
  prex.EndBackgroundExtraction();
  ASSERT_FALSE(Exists(folder));

  // The other run's folder holds each page the child may be writing.
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  for (const std::string& name : big_pages) testing::WriteBytes(folder + name, "another run's " + name);
  const std::set<std::string> others(big_pages.begin(), big_pages.end());
  const std::set<std::string> everything = FilesIn(dir.path());

  mount.Release();
  ASSERT_TRUE(WaitUntil([&] { return ChildGone(folder); }, std::chrono::seconds(20)));
  ASSERT_TRUE(Exists(folder)) << "the child deleted another run's folder";
  EXPECT_EQ(FilesIn(folder), others);
  for (const std::string& name : big_pages) {
    EXPECT_EQ(ReadBytes(folder + name), "another run's " + name) << "the child wrote over another run's page";
  }
  EXPECT_EQ(FilesIn(dir.path()), everything);
  EXPECT_EQ(OwnZombies(), 0);
}

}  // namespace
}  // namespace folivant
