// The tests' own mount table (tests/support/test_mount_table.h) in place of
// the machine's: every reader of the table reads it, the mount queue's
// MountPointOf included, and a program started with the table's variable
// reads the file it names, once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/answering/mount_queue.h"
#include "platform/mount_table.h"
#include "platform/mounted_volumes.h"
#include "tests/support/child_test.h"
#include "tests/support/test_mount_table.h"

namespace folivant::platform {
namespace {

using testing::ScopedTestMount;

std::vector<std::string> CandidateRoots() {
  std::vector<std::string> roots;
  for (const VolumeCandidate& candidate : MountedVolumeCandidates()) roots.push_back(candidate.root);
  return roots;
}

std::vector<std::string> PointsOf(const std::vector<MountEntry>& table) {
  std::vector<std::string> points;
  for (const MountEntry& entry : table) points.push_back(entry.mount_point);
  return points;
}

// The machine's /proc is no mount of the test's: its paths lie on the
// root. A mount joins and leaves every reader's table with the test's.
TEST(MountTableSourceTest, EveryReaderFollowsTheTestsTable) {
  EXPECT_TRUE(MountTableReplaced());
  EXPECT_EQ(MountPointOf("/proc/self"), "/");
  {
    const ScopedTestMount comics({"/folivant-absent/comics", "ext4", "none", 0, 0});
    const ScopedTestMount share({"/folivant-absent/comics/share", "nfs4", "server:/export", 0, 0});
    EXPECT_EQ(PointsOf(ReadMountTable()),
              (std::vector<std::string>{"/", "/folivant-absent/comics", "/folivant-absent/comics/share"}));
    EXPECT_EQ(CandidateRoots(),
              (std::vector<std::string>{"/", "/folivant-absent/comics", "/folivant-absent/comics/share"}));
    EXPECT_EQ(MountPointOf("/folivant-absent/comics/a/b"), "/folivant-absent/comics");
    EXPECT_EQ(MountPointOf("/folivant-absent/comics/share/x"), "/folivant-absent/comics/share");
    EXPECT_EQ(MountPointOf("/folivant-absent/comicsx"), "/");
  }
  EXPECT_EQ(MountPointOf("/folivant-absent/comics/a/b"), "/");
  EXPECT_EQ(CandidateRoots(), (std::vector<std::string>{"/"}));
}

// The table's file, as a program started by a test reads it: the fields
// escaped as the kernel escapes them come back as they were.
TEST(MountTableSourceTest, TheFileGivesTheTableBack) {
  const std::vector<MountEntry> table = {testing::TestRootMount(),
                                         {"/media/my stick\\\n\t", "vfat", "/dev/sdb 1", 8, 17},
                                         {"/folivant-absent/net", "fuse.sshfs", "", 0, 42}};
  const std::vector<MountEntry> back = ParseMountInfo(testing::MountInfoText(table));
  ASSERT_EQ(back.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].mount_point, table[i].mount_point);
    EXPECT_EQ(back[i].fs_type, table[i].fs_type);
    EXPECT_EQ(back[i].source, table[i].source.empty() ? "none" : table[i].source);
    EXPECT_EQ(back[i].major, table[i].major);
    EXPECT_EQ(back[i].minor, table[i].minor);
  }
}

// Run in a process of its own (below): as a program a test starts, with no
// table handed to it but the variable's file, which its test main wrote.
TEST(MountTableSourceTest, DISABLED_AProgramReadsTheVariablesFileOnce) {
  testing::AddTestMount({"/folivant-absent/first", "ext4", "none", 0, 0});
  SetMountTableSource(nullptr);
  EXPECT_TRUE(MountTableReplaced());
  EXPECT_EQ(CandidateRoots(), (std::vector<std::string>{"/", "/folivant-absent/first"}));
  EXPECT_EQ(MountPointOf("/folivant-absent/first/x"), "/folivant-absent/first");
  EXPECT_EQ(MountPointOf("/proc/self"), "/");
  // Read at the start, as the program reads it.
  testing::AddTestMount({"/folivant-absent/later", "ext4", "none", 0, 0});
  EXPECT_EQ(MountPointOf("/folivant-absent/later/x"), "/");
  SetMountTableSource(testing::TestMountTable);
}

TEST(MountTableSourceTest, AProgramStartedReadsTheTableTheVariableNames) {
  const testing::ChildTestRun run =
      testing::RunTestInChild("MountTableSourceTest.DISABLED_AProgramReadsTheVariablesFileOnce", {}, 60000);
  EXPECT_TRUE(run.passed) << run.output;
}

}  // namespace
}  // namespace folivant::platform
