#include "library/search_volumes.h"

#include <gtest/gtest.h>

namespace folivant {
namespace {

TEST(SearchVolumesTest, MountInfoLinesAreParsedWithTheirEscapes) {
  const std::string text =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
      "40 22 8:17 / /media/reader/My\\040Stick rw shared:5 master:2 - vfat /dev/sdb1 rw\n"
      "bad line\n"
      "41 22 0:55 / relative rw - ext4 /dev/sdc rw\n"
      "42 22 0:56 /export /mnt/net rw - nfs4 server:/export rw";
  const std::vector<MountEntry> entries = ParseMountInfo(text);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].mount_point, "/");
  EXPECT_EQ(entries[0].fs_type, "ext4");
  EXPECT_EQ(entries[0].source, "/dev/sda1");
  EXPECT_EQ(entries[0].major, 8u);
  EXPECT_EQ(entries[0].minor, 1u);
  EXPECT_EQ(entries[2].mount_point, "/media/reader/My Stick");
  EXPECT_EQ(entries[2].minor, 17u);
  EXPECT_EQ(entries[3].mount_point, "/mnt/net");
  EXPECT_EQ(entries[3].fs_type, "nfs4");
}

TEST(SearchVolumesTest, MountsAreClassifiedAsTheDriveTypes) {
  const RemovableTest removable = [](unsigned major, unsigned minor) { return major == 8 && minor == 17; };
  struct Case {
    MountEntry mount;
    VolumeKind kind;
  };
  const Case cases[] = {
      {{"/", "ext4", "/dev/sda1", 8, 1}, VolumeKind::Fixed},
      {{"/", "overlay", "overlay", 0, 30}, VolumeKind::Fixed},
      {{"/home", "btrfs", "/dev/nvme0n1p2", 259, 2}, VolumeKind::Fixed},
      {{"/media/reader/stick", "vfat", "/dev/sdb1", 8, 17}, VolumeKind::Removable},
      {{"/mnt/nas", "cifs", "//nas/share", 0, 60}, VolumeKind::Remote},
      {{"/home/reader/remote", "fuse.sshfs", "host:", 0, 61}, VolumeKind::Remote},
      {{"/media/cdrom", "iso9660", "/dev/sr0", 11, 0}, VolumeKind::Optical},
      {{"/tmp", "tmpfs", "tmpfs", 0, 35}, VolumeKind::RamDisk},
      {{"/proc", "proc", "proc", 0, 21}, VolumeKind::Pseudo},
      {{"/sys/fs/cgroup", "cgroup2", "cgroup2", 0, 26}, VolumeKind::Pseudo},
      {{"/dev/shm", "tmpfs", "tmpfs", 0, 24}, VolumeKind::Pseudo},
      {{"/run/user/1000", "tmpfs", "tmpfs", 0, 50}, VolumeKind::Pseudo},
      {{"/run/media/reader/disk", "ext4", "/dev/sdb1", 8, 17}, VolumeKind::Removable},
      {{"/snap/core/1", "squashfs", "/dev/loop0", 7, 0}, VolumeKind::Pseudo},
      {{"/procedures", "ext4", "/dev/sda3", 8, 3}, VolumeKind::Fixed},
      // The same type lists as the volume lists of the dialogs.
      {{"/var/lib/containers/c1/merged", "overlay", "overlay", 0, 70}, VolumeKind::Pseudo},
      {{"/var/lib/lxcfs", "fuse.lxcfs", "lxcfs", 0, 71}, VolumeKind::Pseudo},
      {{"/", "rootfs", "rootfs", 0, 1}, VolumeKind::Fixed},
      {{"/mnt/cluster", "lustre", "mgs@tcp:/fs", 0, 72}, VolumeKind::Remote},
      {{"/mnt/host", "virtiofs", "host-share", 0, 73}, VolumeKind::Remote},
      {{"/media/ram", "ramfs", "ramfs", 0, 74}, VolumeKind::RamDisk},
      {{"/var/lock/folivant", "ext4", "/dev/sda4", 8, 4}, VolumeKind::Pseudo},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyMount(c.mount, removable), c.kind) << c.mount.mount_point << " " << c.mount.fs_type;
  }
}

TEST(SearchVolumesTest, ScopesChooseTheirVolumesEachOnce) {
  const std::vector<MountEntry> table = {
      {"/", "ext4", "/dev/sda1", 8, 1},       {"/proc", "proc", "proc", 0, 21},
      {"/home", "ext4", "/dev/sda2", 8, 2},   {"/tmp", "tmpfs", "tmpfs", 0, 35},
      {"/mnt/nas", "nfs", "nas:/x", 0, 60},   {"/home", "ext4", "/dev/sda3", 8, 3},  // mounted over
  };
  const RemovableTest none = [](unsigned, unsigned) { return false; };
  const SearchVolumes local = VolumesToSearch(table, false, none);
  EXPECT_EQ(local.roots, (std::vector<std::string>{"/", "/home"}));
  EXPECT_EQ(local.all_mount_points, (std::vector<std::string>{"/", "/home", "/mnt/nas", "/proc", "/tmp"}));
  EXPECT_EQ(VolumesToSearch(table, true, none).roots, (std::vector<std::string>{"/", "/home", "/mnt/nas", "/tmp"}));
  EXPECT_EQ(PseudoMountPoints(table, none), std::vector<std::string>{"/proc"});
}

}  // namespace
}  // namespace folivant
