// The tests' own file system that stops answering: what it holds waits in
// the kernel, whoever asks and however, until released; the interface
// thread is failed at once and counted instead of held; and the fixture
// leaves no mount and no folder behind, also when a test left a file on it
// open, which fails that test instead of holding up the program.
#include "tests/support/hung_mount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>

#include "platform/folder_entries.h"
#include "tests/support/child_test.h"

namespace folivant::testing {
namespace {

// stat's errno, 0 when it succeeded, and whether it found a folder.
struct Asked {
  int error = 0;
  bool folder = false;
};

Asked StatOf(const std::string& path) {
  struct stat attributes {};
  if (::stat(path.c_str(), &attributes) != 0) return {errno, false};
  return {0, S_ISDIR(attributes.st_mode)};
}

bool Ready(std::future<Asked>& answer) { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

std::string MountTable() {
  std::ifstream table("/proc/self/mounts");
  return std::string(std::istreambuf_iterator<char>(table), {});
}

class HungMountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  }
  HungMount mount;
};

TEST_F(HungMountTest, AHeldPathWaitsUntilReleasedWhileTheRestAnswers) {
  mount.AddFolder("slow/a");
  mount.AddFolder("quick/b");
  struct Case {
    const char* what;
    std::string path;
    bool whole;
  };
  for (const Case& c : {Case{"below slow", mount.Slow() + "/a", false}, Case{"slow itself", mount.Slow(), false},
                        Case{"the root, held whole", mount.Root(), true}}) {
    SCOPED_TRACE(c.what);
    mount.Hold(c.whole);
    auto held = std::async(std::launch::async, [&c] { return StatOf(c.path); });
    ASSERT_TRUE(mount.WaitForWaiting(1));
    EXPECT_FALSE(Ready(held));
    if (!c.whole) {
      const Asked quick = std::async(std::launch::async, [this] { return StatOf(mount.Quick() + "/b"); }).get();
      EXPECT_EQ(quick.error, 0);
      EXPECT_TRUE(quick.folder);
    }
    mount.Release();
    const Asked answer = held.get();
    EXPECT_EQ(answer.error, 0);
    EXPECT_TRUE(answer.folder);
    EXPECT_EQ(mount.Waiting(), 0);
  }
}

TEST_F(HungMountTest, TheInterfaceThreadIsFailedAtOnceAndCounted) {
  mount.Hold();
  EXPECT_EQ(StatOf(mount.Slow()).error, EIO);
  // The kernel may ask again once the first lookup failed.
  const int failed = mount.FromInterfaceThread();
  EXPECT_GE(failed, 1);
  EXPECT_EQ(mount.Waiting(), 0);
  // Not held, it answers this thread as any other.
  mount.Release();
  EXPECT_EQ(StatOf(mount.Slow()).error, 0);
  EXPECT_EQ(mount.FromInterfaceThread(), failed);
}

TEST_F(HungMountTest, FoldersAndFilesAreMadeListedAndRead) {
  mount.AddFile("slow/book.cbz", "PK-bytes");
  ASSERT_EQ(::mkdir((mount.Slow() + "/made").c_str(), 0755), 0) << std::strerror(errno);
  EXPECT_EQ(::mkdir((mount.Slow() + "/made").c_str(), 0755), -1);
  EXPECT_EQ(errno, EEXIST);
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ReadFolderEntries(mount.Slow(), entries));
  std::set<std::string> names;
  for (const auto& entry : entries) names.insert(entry.name + (entry.is_folder ? "/" : ""));
  EXPECT_EQ(names, (std::set<std::string>{"book.cbz", "made/"}));
  std::ifstream book(mount.Slow() + "/book.cbz");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(book), {}), "PK-bytes");
  EXPECT_EQ(StatOf(mount.Slow() + "/none").error, ENOENT);
}

// What each writing mode lets through: a file opened to write, a rename
// with RENAME_NOREPLACE, a plain rename and a hard link.
TEST_F(HungMountTest, WritingModesRefuseWhatTheySay) {
  struct Case {
    const char* what;
    HungMount::Writes writes;
    int write_error;     // opening a new file to write
    int flagged_error;   // renameat2 with RENAME_NOREPLACE
    int plain_error;     // rename
    int link_error;      // link
  };
  const Case cases[] = {
      {"off", HungMount::Writes::kOff, EROFS, -1, -1, -1},
      {"full", HungMount::Writes::kFull, 0, 0, 0, 0},
      {"no rename flags", HungMount::Writes::kNoRenameFlags, 0, EINVAL, 0, 0},
      {"no links", HungMount::Writes::kNoLinks, 0, EINVAL, 0, EPERM},
  };
  const auto error_of = [](int result) { return result == 0 ? 0 : errno; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mount.AllowWrites(c.writes);
    const std::string folder = mount.Quick() + "/" + c.what;
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
    const int fd = ::open((folder + "/a").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    EXPECT_EQ(fd < 0 ? errno : 0, c.write_error);
    if (fd < 0) continue;
    EXPECT_EQ(::write(fd, "bytes", 5), 5);
    EXPECT_EQ(::close(fd), 0);
    EXPECT_EQ(error_of(::renameat2(AT_FDCWD, (folder + "/a").c_str(), AT_FDCWD, (folder + "/b").c_str(),
                                   RENAME_NOREPLACE)),
              c.flagged_error);
    const std::string now = c.flagged_error == 0 ? "/b" : "/a";
    EXPECT_EQ(error_of(::rename((folder + now).c_str(), (folder + "/c").c_str())), c.plain_error);
    EXPECT_EQ(error_of(::link((folder + "/c").c_str(), (folder + "/d").c_str())), c.link_error);
    std::ifstream written(folder + "/c");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "bytes");
  }
}

TEST(HungMountEnd, NothingIsLeftBehindEvenWithARequestHeld) {
  std::string root;
  std::future<Asked> held;
  {
    HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    root = mount.Root();
    EXPECT_NE(MountTable().find(root), std::string::npos);
    mount.Hold();
    held = std::async(std::launch::async, [&mount] { return StatOf(mount.Slow()); });
    ASSERT_TRUE(mount.WaitForWaiting(1));
  }
  // The call held comes back (the file system answers, or is gone).
  held.get();
  EXPECT_EQ(MountTable().find(root), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root));
}

// Leaves a descriptor open on the mount at its end, on purpose; run in a
// child by the test below, with a test after it.
TEST(HungMountLeak, DISABLED_LeavesAFileOpen) {
  HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("quick/book.cbz", "PK-bytes");
  const int left_open = ::open((mount.Quick() + "/book.cbz").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(left_open, 0) << std::strerror(errno);
}

TEST(HungMountLeak, DISABLED_AMountAfterIt) {
  HungMount mount;
  ASSERT_TRUE(mount.Mounted()) << mount.Why();
  mount.AddFolder("quick/a");
  EXPECT_TRUE(StatOf(mount.Quick() + "/a").folder);
}

TEST(HungMountEnd, ADescriptorLeftOpenFailsItsTestAndTheProgramGoesOn) {
  {
    const HungMount probe;
    if (!probe.Mounted()) GTEST_SKIP() << probe.Why();
  }
  // The limit only turns a hang into a failure: the leak is reported within
  // seconds.
  const ChildTestRun run =
      RunTestInChild("HungMountLeak.DISABLED_LeavesAFileOpen:HungMountLeak.DISABLED_AMountAfterIt", {}, 60000);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_NE(run.output.find("[  FAILED  ] HungMountLeak.DISABLED_LeavesAFileOpen ("), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("[       OK ] HungMountLeak.DISABLED_AMountAfterIt ("), std::string::npos) << run.output;
  // The failure names the mount, which is gone all the same.
  const std::string said = "the test file system at ";
  const std::size_t at = run.output.find(said);
  ASSERT_NE(at, std::string::npos) << run.output;
  const std::string root = run.output.substr(at + said.size(), run.output.find(' ', at + said.size()) - at - said.size());
  EXPECT_NE(run.output.find(root + " was still in use at its end"), std::string::npos) << run.output;
  EXPECT_EQ(MountTable().find(root), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root)) << root;
}

}  // namespace
}  // namespace folivant::testing
