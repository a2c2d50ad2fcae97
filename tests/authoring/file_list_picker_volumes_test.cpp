// The picker's drive list: mounted volumes and the volume of a folder.
#include "authoring/file_list_picker_volumes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs_fault.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

TEST(PickerVolumes, TheRootComesFirstAndPseudoFileSystemsAreLeftOut) {
  const std::vector<PickerVolume> volumes = MountedPickerVolumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front().root, "/");
  for (const PickerVolume& volume : volumes) {
    EXPECT_NE(volume.root, "/proc");
    EXPECT_NE(volume.root, "/sys");
    EXPECT_NE(volume.root.rfind("/sys/", 0), 0u) << volume.root;
  }
}

// The mount points come from the mount table as its bytes, escapes decoded:
// a name that is not UTF-8 is kept as it is. Pseudo file systems, mount
// points gone and those a later memory-backed mount hides are left out.
TEST(PickerVolumes, MountPointsKeepTheBytesOfTheMountTable) {
  testing::TempDir dir;
  for (const char* name : {"caf\xE9", "My Stick\xE9", "proc here", "over", "tmp"}) {
    std::filesystem::create_directory(dir.File(name));
  }
  const std::string at = dir.path();
  const std::string table =
      "1 0 8:1 / / rw - ext4 /dev/folivant-none1 rw\n"
      "2 1 8:2 / " + at + "/caf\xE9 rw shared:2 - ext4 /dev/folivant-none2 rw\n"
      "3 1 8:3 / " + at + "/My\\040Stick\xE9 rw - vfat /dev/folivant-none3 rw\n"
      "4 1 0:5 / " + at + "/proc\\040here rw - proc proc rw\n"
      "5 1 8:4 / " + at + "/missing rw - ext4 /dev/folivant-none4 rw\n"
      "6 1 8:5 / " + at + "/over rw - ext4 /dev/folivant-none5 rw\n"
      "7 1 0:6 / " + at + "/over rw - tmpfs tmpfs rw\n";
  std::vector<std::string> roots;
  for (const PickerVolume& volume : PickerVolumesOf(platform::ParseMountInfo(table))) {
    roots.push_back(volume.root);
    EXPECT_EQ(volume.label, volume.root);  // no labels for these devices
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"/", at + "/My Stick\xE9", at + "/caf\xE9"}));
}

TEST(PickerVolumes, AFolderBelongsToTheDeepestVolumeHoldingIt) {
  const std::vector<PickerVolume> volumes{{"/", "/"}, {"/media/usb", "usb"}, {"/media/usb2", "usb2"}};
  const struct {
    const char* folder;
    int volume;
  } cases[] = {{"/home/reader", 0}, {"/media/usb", 1}, {"/media/usb/comics", 1}, {"/media/usb2/x", 2},
               {"/media/usbkey", 0}, {"relative", -1}};
  for (const auto& c : cases) EXPECT_EQ(VolumeOfFolder(volumes, c.folder), c.volume) << c.folder;
}

TEST(PickerVolumes, OnlyAListableRootIsReadable) {
  testing::TempDir dir;
  EXPECT_TRUE(IsVolumeReadable(dir.path()));
  EXPECT_FALSE(IsVolumeReadable(dir.File("no-medium")));
  testing::WriteBytes(dir.File("file"), "x");
  EXPECT_FALSE(IsVolumeReadable(dir.File("file")));
}

// The root is opened as every folder read is (platform/folder_entries.h), so
// the fault layer can make it fail as a drive without its medium does.
TEST(PickerVolumes, ARootTheFaultLayerFailsIsNotReadable) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File("no-medium"));
  std::filesystem::create_directory(dir.File("present"));
  for (const platform::FsOp failing : {platform::FsOp::Open, platform::FsOp::Read}) {
    platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
      return op == failing && path == dir.File("no-medium") ? ENOMEDIUM : 0;
    });
    EXPECT_FALSE(IsVolumeReadable(dir.File("no-medium")));
    EXPECT_TRUE(IsVolumeReadable(dir.File("present")));
  }
  EXPECT_TRUE(IsVolumeReadable(dir.File("no-medium")));
}

}  // namespace
}  // namespace folivant
