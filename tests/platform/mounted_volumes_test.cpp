// The mounted volumes the dialogs and the file-list picker offer.
#include "platform/mounted_volumes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

// A container mounts single files (its name server list, its host name)
// over files: they can be asked for their size but hold no folders. A
// later mount hides an earlier one on the same point.
TEST(MountedVolumesTest, OnlyFoldersOfUserFileSystemsAreVolumes) {
  testing::TempDir dir;
  for (const char* name : {"data", "caf\xE9", "run", "over"}) std::filesystem::create_directory(dir.File(name));
  testing::WriteBytes(dir.File("hosts"), "127.0.0.1 localhost\n");
  const std::string at = dir.path();
  const std::string table =
      "1 0 8:1 / / rw - ext4 /dev/folivant-none1 rw\n"
      "2 1 8:1 /etc/hosts " + at + "/hosts rw - ext4 /dev/folivant-none1 rw\n"
      "3 1 8:2 / " + at + "/data rw - ext4 /dev/folivant-none2 rw\n"
      "4 1 8:3 / " + at + "/caf\xE9 rw - vfat /dev/folivant-none3 rw\n"
      "5 1 0:7 / " + at + "/run rw - tmpfs tmpfs rw\n"
      "6 1 0:8 / " + at + "/over rw - tmpfs tmpfs rw\n"
      "7 1 8:4 / " + at + "/over rw - ext4 /dev/folivant-none4 rw\n"
      "8 1 0:9 / /proc rw - proc proc rw\n";
  std::vector<std::string> roots;
  for (const MountedVolume& volume : MountedVolumesOf(ParseMountInfo(table))) {
    roots.push_back(volume.root);
    EXPECT_EQ(volume.label, "") << volume.root;  // these devices have no labels
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"/", at + "/caf\xE9", at + "/data", at + "/over"}));
}

TEST(MountedVolumesTest, TheRunningSystemHasTheRootFirst) {
  const std::vector<MountedVolume> volumes = MountedVolumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front().root, "/");
}

}  // namespace
}  // namespace folivant::platform
