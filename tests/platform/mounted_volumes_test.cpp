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
    EXPECT_FALSE(volume.remote) << volume.root;
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"/", at + "/caf\xE9", at + "/data", at + "/over"}));
}

// A remote volume is listed from the table alone, never asked: not even
// whether its mount point is there (a server that does not answer would
// hold the dialog up). The desktop's own file-system bridges stay out.
// Told without asking the volume: by the kind its parent folder records
// for the entry the mount covers (a folder only over a folder, a file over
// a file). The same table's candidates as above: the single file and a
// mount point whose entry is gone are none; a remote one is taken as named.
TEST(MountedVolumesTest, AVolumeIsToldFromItsParentFolder) {
  testing::TempDir dir;
  for (const char* name : {"data", "caf\xE9"}) std::filesystem::create_directory(dir.File(name));
  testing::WriteBytes(dir.File("hosts"), "127.0.0.1 localhost\n");
  const struct {
    std::string root;
    bool remote;
    bool volume;
  } cases[] = {
      {"/", false, true},
      {dir.File("data"), false, true},
      {dir.File("caf\xE9"), false, true},
      {dir.File("hosts"), false, false},
      {dir.File("gone"), false, false},
      {dir.File("gone"), true, true},
      {"relative", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root + (c.remote ? " (remote)" : ""));
    const std::optional<MountedVolume> volume = VolumeFromTable({c.root, "/dev/folivant-none", c.remote});
    ASSERT_EQ(volume.has_value(), c.volume);
    if (!volume) continue;
    EXPECT_EQ(volume->root, c.root);
    EXPECT_EQ(volume->remote, c.remote);
    EXPECT_EQ(volume->label, "");
  }
}

TEST(MountedVolumesTest, RemoteVolumesAreTakenFromTheTableAlone) {
  const std::string table =
      "1 0 8:1 / / rw - ext4 /dev/folivant-none1 rw\n"
      "2 1 0:50 / /folivant-absent/nfs rw - nfs4 server:/export rw\n"
      "3 1 0:51 / /folivant-absent/ssh rw - fuse.sshfs reader@host: rw\n"
      "4 1 0:52 / /folivant-absent/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
      "5 1 0:53 / /folivant-absent/smb rw - cifs //server/share rw\n";
  std::vector<std::pair<std::string, bool>> volumes;
  for (const MountedVolume& volume : MountedVolumesOf(ParseMountInfo(table))) {
    volumes.emplace_back(volume.root, volume.remote);
  }
  EXPECT_EQ(volumes, (std::vector<std::pair<std::string, bool>>{{"/", false},
                                                                {"/folivant-absent/nfs", true},
                                                                {"/folivant-absent/smb", true},
                                                                {"/folivant-absent/ssh", true}}));
}

// The volume list and the library search read the mount types the same
// way: a container's or a package's helper mount is no volume even when
// served through FUSE, a share of the virtual machine's host is remote, and
// nothing below the system's run-time folders is a volume but the user's
// media there.
TEST(MountedVolumesTest, MountTypesAreReadAsTheLibrarySearchReadsThem) {
  const std::string table =
      "1 0 8:1 / / rw - ext4 /dev/folivant-none1 rw\n"
      "2 1 0:60 / /folivant-absent/lxcfs rw - fuse.lxcfs lxcfs rw\n"
      "3 1 0:61 / /folivant-absent/snap rw - fuse.snapfuse snapfuse rw\n"
      "4 1 0:62 / /folivant-absent/host rw - virtiofs host-share rw\n"
      "5 1 0:63 / /folivant-absent/fuse3 rw - fuse3.folivant none rw\n"
      "6 1 0:64 / /run/user/1000/folivant-ssh rw - fuse.sshfs reader@host: rw\n"
      "7 1 0:65 / /run/media/reader/folivant-share rw - nfs4 server:/export rw\n"
      "8 1 0:66 / /folivant-absent/container rw - overlay overlay rw\n";
  std::vector<std::pair<std::string, bool>> volumes;
  for (const MountedVolume& volume : MountedVolumesOf(ParseMountInfo(table))) {
    volumes.emplace_back(volume.root, volume.remote);
  }
  EXPECT_EQ(volumes, (std::vector<std::pair<std::string, bool>>{{"/", false},
                                                                {"/folivant-absent/fuse3", true},
                                                                {"/folivant-absent/host", true},
                                                                {"/run/media/reader/folivant-share", true}}));
}

TEST(MountedVolumesTest, TheRunningSystemHasTheRootFirst) {
  const std::vector<MountedVolume> volumes = MountedVolumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front().root, "/");
}

}  // namespace
}  // namespace folivant::platform
