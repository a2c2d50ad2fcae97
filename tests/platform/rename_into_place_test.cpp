// Renaming into place without replacing, on file systems that take the
// kernel's no-replace flag and on the tests' own that refuse it, with and
// without hard links: the file gets its name where the name is free, and
// never takes the place of a file that stands there or appears meanwhile.
#include "platform/rename_into_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::HungMount;
using testing::ReadBytes;
using testing::WriteBytes;

bool Exists(const std::string& path) {
  struct stat there {};
  return ::lstat(path.c_str(), &there) == 0;
}

// The file a test makes appear at the target once the flag was refused.
std::string g_appearing_bytes;

void MakeTheTargetAppear(const std::string& to) { WriteBytes(to, g_appearing_bytes); }

// Takes the hook away at the end of the test, also when an assertion
// failed on the way.
struct ScopedFlagRefusedHook {
  explicit ScopedFlagRefusedHook(FlagRefusedHook hook) { SetFlagRefusedHookForTest(hook); }
  ~ScopedFlagRefusedHook() { SetFlagRefusedHookForTest(nullptr); }
};

struct Mode {
  const char* what;
  HungMount::Writes writes;
};

constexpr Mode kModes[] = {{"rename flags taken", HungMount::Writes::kFull},
                           {"rename flags refused", HungMount::Writes::kNoRenameFlags},
                           {"rename flags and links refused", HungMount::Writes::kNoLinks}};

class RenameIntoPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  }
  // A fresh folder on the mount for `mode`, writable as it says.
  std::string FolderFor(const Mode& mode) {
    mount.AllowWrites(mode.writes);
    const std::string folder = mount.Quick() + "/" + std::to_string(++folders_);
    EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
    return folder;
  }

  HungMount mount;
  int folders_ = 0;
};

TEST_F(RenameIntoPlaceTest, AFileGetsAFreeNameWhateverTheFileSystemRefuses) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.what);
    const std::string folder = FolderFor(mode);
    const std::string from = folder + "/.part";
    const std::string to = folder + "/page.jpg";
    WriteBytes(from, "the page");
    ASSERT_TRUE(RenameNoReplace(from, to)) << std::strerror(errno);
    EXPECT_EQ(ReadBytes(to), "the page");
    EXPECT_FALSE(Exists(from));  // no second name left behind
    struct stat placed {};
    ASSERT_EQ(::stat(to.c_str(), &placed), 0);
    EXPECT_EQ(placed.st_nlink, 1u);
  }
}

TEST_F(RenameIntoPlaceTest, AFolderGetsAFreeNameWhereLinksCannotBeMade) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.what);
    const std::string folder = FolderFor(mode);
    ASSERT_EQ(::mkdir((folder + "/old").c_str(), 0755), 0);
    WriteBytes(folder + "/old/inside", "kept");
    ASSERT_TRUE(RenameNoReplace(folder + "/old", folder + "/new")) << std::strerror(errno);
    EXPECT_EQ(ReadBytes(folder + "/new/inside"), "kept");
    EXPECT_FALSE(Exists(folder + "/old"));
  }
}

// A file at the target, there before or appearing once the file system
// refused the flag, stays as it was; the file to rename stays at its name.
TEST_F(RenameIntoPlaceTest, AFileAtTheNameIsNeverReplaced) {
  for (const bool meanwhile : {false, true}) {
    for (const Mode& mode : kModes) {
      // Where the flag is taken the kernel checks and renames in one step:
      // there is no meanwhile.
      if (meanwhile && mode.writes == HungMount::Writes::kFull) continue;
      SCOPED_TRACE(std::string(mode.what) + (meanwhile ? ", appearing meanwhile" : ", there before"));
      const std::string folder = FolderFor(mode);
      const std::string from = folder + "/.part";
      const std::string to = folder + "/page.jpg";
      WriteBytes(from, "the new page");
      g_appearing_bytes = "the reader's own";
      if (!meanwhile) WriteBytes(to, g_appearing_bytes);
      const ScopedFlagRefusedHook hook(meanwhile ? MakeTheTargetAppear : nullptr);
      errno = 0;
      EXPECT_FALSE(RenameNoReplace(from, to));
      EXPECT_EQ(errno, EEXIST) << std::strerror(errno);
      EXPECT_EQ(ReadBytes(to), "the reader's own");
      EXPECT_EQ(ReadBytes(from), "the new page");
    }
  }
}

TEST_F(RenameIntoPlaceTest, OtherFailuresSayWhyAndMoveNothing) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.what);
    const std::string folder = FolderFor(mode);
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(folder + "/missing", folder + "/page.jpg"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Exists(folder + "/page.jpg"));
  }
}

// Across file systems nothing is renamed: the caller learns it (EXDEV) and
// copies instead.
TEST_F(RenameIntoPlaceTest, AnotherFileSystemIsToldAsSuch) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.what);
    const std::string folder = FolderFor(mode);
    testing::TempDir local;
    WriteBytes(local.File("page.jpg"), "the page");
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(local.File("page.jpg"), folder + "/page.jpg"));
    EXPECT_EQ(errno, EXDEV);
    EXPECT_EQ(ReadBytes(local.File("page.jpg")), "the page");
  }
}

}  // namespace
}  // namespace folivant::platform
