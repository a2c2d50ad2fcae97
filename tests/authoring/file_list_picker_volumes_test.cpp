// The picker's drive list: mounted volumes and the volume of a folder.
#include "authoring/file_list_picker_volumes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace folivant
