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
#include <vector>

#include "platform/fs_fault.h"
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

// The file a test makes appear at the target just before the step
// g_appearing_at of a file system that refused the flag.
std::string g_appearing_bytes;
NameStep g_appearing_at = NameStep::kLink;
bool g_appeared = false;

void MakeTheTargetAppear(const std::string& to, NameStep step) {
  if (step != g_appearing_at) return;
  WriteBytes(to, g_appearing_bytes);
  g_appeared = true;
}

// The steps reached, in their order.
std::vector<NameStep> g_steps;

void NoteStep(const std::string&, NameStep step) { g_steps.push_back(step); }

// Takes the hook away at the end of the test, also when an assertion
// failed on the way.
struct ScopedNameStepHook {
  explicit ScopedNameStepHook(NameStepHook hook) { SetNameStepHookForTest(hook); }
  ~ScopedNameStepHook() { SetNameStepHookForTest(nullptr); }
};

struct Mode {
  const char* what;
  HungMount::Writes writes;
};

constexpr Mode kModes[] = {{"rename flags taken", HungMount::Writes::kFull},
                           {"rename flags refused", HungMount::Writes::kNoRenameFlags},
                           {"rename flags and links refused", HungMount::Writes::kNoLinks},
                           {"rename flags refused, links said read-only", HungMount::Writes::kNoLinksReadOnly}};

bool LinksRefused(const Mode& mode) {
  return mode.writes == HungMount::Writes::kNoLinks || mode.writes == HungMount::Writes::kNoLinksReadOnly;
}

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
// refused the flag (before the link is made), stays as it was; the file to
// rename stays at its name.
TEST_F(RenameIntoPlaceTest, AFileAtTheNameIsNeverReplaced) {
  for (const bool meanwhile : {false, true}) {
    for (const Mode& mode : kModes) {
      // Where the flag is taken the kernel checks and renames in one step:
      // there is no meanwhile. Where links are refused, the meanwhile that
      // matters is after the check (below).
      if (meanwhile && (mode.writes == HungMount::Writes::kFull || LinksRefused(mode))) continue;
      SCOPED_TRACE(std::string(mode.what) + (meanwhile ? ", appearing meanwhile" : ", there before"));
      const std::string folder = FolderFor(mode);
      const std::string from = folder + "/.part";
      const std::string to = folder + "/page.jpg";
      WriteBytes(from, "the new page");
      g_appearing_bytes = "the reader's own";
      g_appearing_at = NameStep::kLink;
      g_appeared = false;
      if (!meanwhile) WriteBytes(to, g_appearing_bytes);
      const ScopedNameStepHook hook(meanwhile ? MakeTheTargetAppear : nullptr);
      errno = 0;
      EXPECT_FALSE(RenameNoReplace(from, to));
      EXPECT_EQ(g_appeared, meanwhile);
      EXPECT_EQ(errno, EEXIST) << std::strerror(errno);
      EXPECT_EQ(ReadBytes(to), "the reader's own");
      EXPECT_EQ(ReadBytes(from), "the new page");
    }
  }
}

// Where links are refused, the name is checked free and renamed to plainly:
// a file appearing between the two is replaced, the window such a file
// system leaves open. The rename itself goes through whole.
TEST_F(RenameIntoPlaceTest, WithoutLinksAFileAppearingAfterTheCheckIsReplaced) {
  for (const Mode& mode : kModes) {
    if (!LinksRefused(mode)) continue;
    SCOPED_TRACE(mode.what);
    const std::string folder = FolderFor(mode);
    const std::string from = folder + "/.part";
    const std::string to = folder + "/page.jpg";
    WriteBytes(from, "the new page");
    g_appearing_bytes = "the reader's own";
    g_appearing_at = NameStep::kPlainRename;
    g_appeared = false;
    const ScopedNameStepHook hook(MakeTheTargetAppear);
    ASSERT_TRUE(RenameNoReplace(from, to)) << std::strerror(errno);
    EXPECT_TRUE(g_appeared) << "the file never appeared between the check and the rename";
    EXPECT_EQ(ReadBytes(to), "the new page");
    EXPECT_FALSE(Exists(from));
  }
}

// Where the file system refuses the flag, the link's answer decides: those
// by which a file system says it makes no links lead to the check and the
// plain rename; any other failure of the link ends the call with its errno,
// before a plain rename could replace a file made at the name meanwhile.
TEST_F(RenameIntoPlaceTest, OnlyAFileSystemWithoutLinksFallsBackToThePlainRename) {
  struct Case {
    int link_errno;
    bool falls_back;
  };
  constexpr Case kCases[] = {{EPERM, true},   {EROFS, true},   {ENOSYS, true},  {EOPNOTSUPP, true},
                             {EIO, false},    {ENOSPC, false}, {EACCES, false}, {EDQUOT, false},
                             {EMLINK, false}, {EXDEV, false},  {EINVAL, false}};
  const Mode no_flags = kModes[1];
  ASSERT_EQ(no_flags.writes, HungMount::Writes::kNoRenameFlags);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("link refused with ") + strerrorname_np(c.link_errno));
    const std::string folder = FolderFor(no_flags);
    const std::string from = folder + "/.part";
    const std::string to = folder + "/page.jpg";
    WriteBytes(from, "the new page");
    const ScopedFsFault fault(
        [&](FsOp op, const std::string& path) { return op == FsOp::Link && path == to ? c.link_errno : 0; });
    g_steps.clear();
    const ScopedNameStepHook hook(NoteStep);
    errno = 0;
    if (c.falls_back) {
      ASSERT_TRUE(RenameNoReplace(from, to)) << std::strerror(errno);
      EXPECT_EQ(g_steps, (std::vector<NameStep>{NameStep::kLink, NameStep::kPlainRename}));
      EXPECT_EQ(ReadBytes(to), "the new page");
      EXPECT_FALSE(Exists(from));
    } else {
      EXPECT_FALSE(RenameNoReplace(from, to));
      EXPECT_EQ(errno, c.link_errno) << std::strerror(errno);
      EXPECT_EQ(g_steps, std::vector<NameStep>{NameStep::kLink});
      EXPECT_FALSE(Exists(to));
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
// copies instead. Between two mounts the kernel answers before any file
// system sees the flag; a file system that spans several disks answers at
// each step of its own: the flag, the link, the plain rename.
TEST_F(RenameIntoPlaceTest, AnotherFileSystemIsToldAsSuch) {
  {
    SCOPED_TRACE("another mount");
    const std::string folder = FolderFor(kModes[0]);
    testing::TempDir local;
    WriteBytes(local.File("page.jpg"), "the page");
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(local.File("page.jpg"), folder + "/page.jpg"));
    EXPECT_EQ(errno, EXDEV);
    EXPECT_EQ(ReadBytes(local.File("page.jpg")), "the page");
  }
  mount.KeepFoldersApart(true);
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(std::string(mode.what) + ", folders on other disks");
    const std::string here = FolderFor(mode);
    const std::string there = FolderFor(mode);
    WriteBytes(here + "/page.jpg", "the page");
    g_steps.clear();
    const ScopedNameStepHook hook(NoteStep);
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(here + "/page.jpg", there + "/page.jpg"));
    EXPECT_EQ(errno, EXDEV) << std::strerror(errno);
    // The flag taken, the file system's EXDEV ends it; refused, the link's
    // EXDEV ends it; links refused as such, the plain rename is asked and
    // answered EXDEV.
    const std::vector<NameStep> expected =
        mode.writes == HungMount::Writes::kFull            ? std::vector<NameStep>{}
        : mode.writes == HungMount::Writes::kNoRenameFlags ? std::vector<NameStep>{NameStep::kLink}
                                                           : std::vector<NameStep>{NameStep::kLink, NameStep::kPlainRename};
    EXPECT_EQ(g_steps, expected);
    EXPECT_EQ(ReadBytes(here + "/page.jpg"), "the page");
    EXPECT_FALSE(Exists(there + "/page.jpg"));
  }
}

}  // namespace
}  // namespace folivant::platform
