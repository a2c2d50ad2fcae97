/*
 * Checks how missing folder levels are made, on real folders in a temporary directory. A fault
 * hook serves two ends: it records which levels the code asks to make, and it makes chosen ones
 * fail with a given errno. The outcome is then read back from the disk with FolderMode, so the
 * reported error and level are compared with what was really left behind.
 */
#include "platform/missing_folders.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/fs_fault.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

// The umask for the scope, so that the modes asked for are the modes made.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

// The permission bits of a folder, or -1 when it is not one.
int FolderMode(const std::string& path) {
  struct stat st {};
  // lstat does not follow a final link, so a link to a folder gives -1 as well.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

TEST(MakeMissingFolders, MakesTheMissingLevelsWithTheGivenModeAndLeavesTheOthers) {
  // mkdir clears the umask's bits from the mode: under 022, a request for 0777 would give 0755 and
  // fail the comparison below.
  const ScopedUmask umask(0);
  for (const mode_t mode : {mode_t{0700}, mode_t{0755}, mode_t{0777}}) {
    TempDir dir;
    // 0750 is none of the modes tried, so a changed mode on this level would show.
    ASSERT_EQ(::mkdir(dir.File("a").c_str(), 0750), 0);
    std::vector<std::string> asked;
    {
      ScopedFsFault fault([&](FsOp op, const std::string& path) {
        if (op == FsOp::MakeDir) asked.push_back(path);
        return 0;
      });
      // The trailing slash must not count as a further level; the list of asked paths below ends
      // at a/b/c.
      const MissingFoldersMade made = MakeMissingFolders(dir.File("a/b/c/"), mode);
      EXPECT_EQ(made.error, 0);
      EXPECT_EQ(made.level, "");
    }
    EXPECT_EQ(FolderMode(dir.File("a")), 0750);  // there already: left as it is
    EXPECT_EQ(FolderMode(dir.File("a/b")), static_cast<int>(mode));
    EXPECT_EQ(FolderMode(dir.File("a/b/c")), static_cast<int>(mode));
    // The fault layer is asked for each level made, and only for those.
    EXPECT_EQ(asked, (std::vector<std::string>{dir.File("a/b"), dir.File("a/b/c")}));
  }
}

TEST(MakeMissingFolders, ThereAlreadyOrEmptyNeedsNothing) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("real", dir.File("link").c_str()), 0);
  int asked = 0;
  ScopedFsFault fault([&](FsOp, const std::string&) {
    ++asked;
    // Any operation that reached the hook would fail, and would be counted too.
    return EACCES;
  });
  for (const std::string& path : {std::string(), dir.path(), dir.path() + "/", dir.File("link")}) {
    EXPECT_EQ(MakeMissingFolders(path, 0700).error, 0) << path;
  }
  EXPECT_EQ(asked, 0);
}

TEST(MakeMissingFolders, StopsAtTheFirstLevelThatFailsAndNamesIt) {
  TempDir dir;
  WriteBytes(dir.File("file"), "x");
  ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("real", dir.File("link").c_str()), 0);
  struct Case {
    std::string path;
    int error;
    std::string level;
  };
  // For p/q/r, p is made, p/q fails and r is not reached, so the level named is p/q. Where a plain
  // file stands in the way, the file itself is named.
  const std::vector<Case> cases = {
      {dir.File("p/q/r"), EACCES, dir.File("p/q")},   // the fault below
      {dir.File("file/x/y"), ENOTDIR, dir.File("file")},
      {dir.File("file"), ENOTDIR, dir.File("file")},
      {dir.File("link/q/r"), EACCES, dir.File("link/q")},  // through a link to a folder
  };
  ScopedFsFault fault([](FsOp op, const std::string& path) {
    return op == FsOp::MakeDir && path.ends_with("/q") ? EACCES : 0;
  });
  for (const Case& c : cases) {
    const MissingFoldersMade made = MakeMissingFolders(c.path, 0700);
    EXPECT_EQ(made.error, c.error) << c.path;
    EXPECT_EQ(made.level, c.level) << c.path;
  }
  // Levels made before the failure stay; nothing is rolled back.
  EXPECT_EQ(FolderMode(dir.File("p")), 0700);
  EXPECT_EQ(FolderMode(dir.File("p/q")), -1);
  // Looked up by the real path, because link/q would have been made here.
  EXPECT_EQ(FolderMode(dir.File("real/q")), -1);
}

}  // namespace
}  // namespace folivant::platform
