/*
 * Checks where the private temporary and cache folders are placed and what is done with an entry
 * already standing there. Each test points the environment variables at throwaway folders,
 * prepares the expected path, then compares the returned root, its mode and its contents. A folder
 * found open to others has to come back private and empty, or be passed over if it cannot be
 * emptied, and a link in its place is refused. PlantedFolder supplies the hostile contents and
 * afterwards shows that nothing behind its links changed.
 */
#include "platform/temp_root.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs_fault.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using folivant::testing::Exists;
using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

using EnvGuard = folivant::testing::ScopedEnv;

TEST(PrivateTempRoot, UsesTheRuntimeFolderWithMode0700) {
  TempDir dir;
  EnvGuard runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  const std::string root = PrivateTempRoot();
  EXPECT_EQ(root, dir.path() + "/folivant");
  struct stat st;
  // lstat looks at the entry itself, so a link at this path could not pass for a folder with the
  // right mode. The mask below drops the file type bits.
  ASSERT_EQ(::lstat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateTempRoot, FallsBackToTmpdirPerUser) {
  TempDir dir;
  EnvGuard runtime("XDG_RUNTIME_DIR", nullptr);
  // The slash at the end of TMPDIR must not be doubled in the result. The user's id in the name
  // keeps users who share one such folder apart.
  EnvGuard tmp("TMPDIR", (dir.path() + "/").c_str());
  EXPECT_EQ(PrivateTempRoot(), dir.path() + "/folivant-" + std::to_string(::getuid()));
}

TEST(PrivateTempRoot, TightensAnOpenFolderAndRefusesALink) {
  TempDir dir;
  EnvGuard runtime("XDG_RUNTIME_DIR", nullptr);
  EnvGuard tmp("TMPDIR", dir.path().c_str());
  const std::string expected = dir.path() + "/folivant-" + std::to_string(::getuid());

  ASSERT_EQ(::mkdir(expected.c_str(), 0777), 0);
  // mkdir's mode is cut by the umask, 0777 becoming 0755 under 022, so chmod sets it in full.
  ASSERT_EQ(::chmod(expected.c_str(), 0777), 0);
  EXPECT_EQ(PrivateTempRoot(), expected);
  EXPECT_TRUE(IsPrivateFolder(expected));

  ASSERT_EQ(::rmdir(expected.c_str()), 0);
  TempDir elsewhere;
  // The link leads to a proper folder of the same user's and is still refused: what counts is the
  // entry at the path, not where it points.
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), expected.c_str()), 0);
  EXPECT_EQ(PrivateTempRoot(), "");
}

// A runtime folder of ours that was open to everyone, filled with what
// another user could have planted while it was: links to a file and a
// folder of the victim's, a dangling link, and folders, hidden and
// read-only files of every depth.
struct PlantedFolder {
  // The parent of root must exist, since mkdir makes one level only. The victim member is made
  // before this body runs, so the links can point into it.
  explicit PlantedFolder(const std::string& root) : root(root) {
    ::mkdir(root.c_str(), 0700);
    ::chmod(root.c_str(), 0777);
    std::filesystem::create_directory(victim.File("pictures"));
    WriteBytes(victim.File("notes.txt"), "precious");
    WriteBytes(victim.File("pictures/p.jpg"), "picture");
    ::symlink(victim.File("notes.txt").c_str(), (root + "/ActiveWindow.Handle").c_str());
    ::symlink(victim.File("pictures").c_str(), (root + "/FL4242").c_str());
    ::symlink(victim.File("created-by-lock").c_str(), (root + "/instance.gate").c_str());
    // Two levels down, so emptying has to recurse. The link placed beside page.jpg leads to the
    // victim's pictures, and a recursion that followed it would delete p.jpg.
    std::filesystem::create_directories(root + "/FLPDF7/deep");
    WriteBytes(root + "/FLPDF7/deep/page.jpg", "planted");
    ::symlink(victim.File("pictures").c_str(), (root + "/FLPDF7/deep/into").c_str());
    WriteBytes(root + "/.hidden", "planted");
    // Removing a file takes write permission on its folder, not on the file, so mode 0444 must not
    // stop the emptying.
    WriteBytes(root + "/readonly", "planted");
    ::chmod((root + "/readonly").c_str(), 0444);
  }

  // Nothing of the victim's was touched or created.
  void ExpectVictimUntouched() const {
    EXPECT_EQ(ReadBytes(victim.File("notes.txt")), "precious");
    EXPECT_EQ(ReadBytes(victim.File("pictures/p.jpg")), "picture");
    // The dangling instance.gate points here; creating a file through that link would have made
    // this one.
    EXPECT_FALSE(Exists(victim.File("created-by-lock")));
  }

  std::string root;
  // A folder of its own outside root, so emptying root can reach it only through the links.
  TempDir victim;
};

TEST(PrivateTempRoot, AnOpenFolderIsClosedAndEmptiedWithoutFollowingLinks) {
  TempDir dir;
  EnvGuard runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  const PlantedFolder planted(dir.path() + "/folivant");

  // The folder is taken back into use under the same path, not passed over for another.
  EXPECT_EQ(PrivateTempRoot(), planted.root);
  EXPECT_TRUE(IsPrivateFolder(planted.root));
  EXPECT_TRUE(std::filesystem::is_empty(planted.root));
  planted.ExpectVictimUntouched();
}

TEST(PrivateTempRoot, AnOpenFolderThatCannotBeEmptiedIsNotUsed) {
  TempDir dir;
  TempDir tmp;
  EnvGuard runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  EnvGuard tmpdir("TMPDIR", tmp.path().c_str());
  const PlantedFolder planted(dir.path() + "/folivant");
  {
    ScopedFsFault stuck([](FsOp op, const std::string& path) {
      // Just this one removal fails, with EBUSY; 0 lets the other operations through. The folders
      // above page.jpg then cannot go either, as they are not empty.
      return op == FsOp::Remove && path.ends_with("/deep/page.jpg") ? EBUSY : 0;
    });
    // The next place in line is taken instead of a folder that still holds
    // planted entries.
    EXPECT_EQ(PrivateTempRoot(), tmp.path() + "/folivant-" + std::to_string(::getuid()));
  }
  EXPECT_TRUE(Exists(planted.root + "/FLPDF7/deep/page.jpg"));
  planted.ExpectVictimUntouched();
}

// Bulk data goes to the cache root on disk, never to the runtime root.
TEST(PrivateCacheRoot, CacheHomeThenHomeThenTmpdirEachPrivate) {
  TempDir dir;
  EnvGuard runtime("XDG_RUNTIME_DIR", dir.File("runtime").c_str());
  EnvGuard tmpdir("TMPDIR", dir.File("tmp").c_str());
  ::mkdir(dir.File("runtime").c_str(), 0700);
  ::mkdir(dir.File("tmp").c_str(), 0700);
  struct Case {
    const char* name;
    const char* cache_home;  // nullptr: unset
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"cache home", "/cache/", "/home", dir.path() + "/cache/folivant"},
      {"relative cache home", "cache", "/home", dir.path() + "/home/.cache/folivant"},
      {"home", nullptr, "/home", dir.path() + "/home/.cache/folivant"},
      {"neither", nullptr, nullptr, dir.path() + "/tmp/folivant-" + std::to_string(::getuid())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Absolute values are moved under the test's folder: "/cache/" becomes dir/cache/ and must
    // give dir/cache/folivant with a single slash. "cache" is passed as it stands and, being
    // relative, has to be skipped in favour of HOME.
    const std::string cache = c.cache_home == nullptr ? std::string()
                              : c.cache_home[0] == '/' ? dir.path() + c.cache_home
                                                       : std::string(c.cache_home);
    EnvGuard cache_env("XDG_CACHE_HOME", c.cache_home ? cache.c_str() : nullptr);
    const std::string home = c.home ? dir.path() + c.home : std::string();
    EnvGuard home_env("HOME", c.home ? home.c_str() : nullptr);
    const std::string root = PrivateCacheRoot();
    EXPECT_EQ(root, c.expected);
    EXPECT_TRUE(IsPrivateFolder(root));
    // The runtime folder stays set throughout, so even the last case, whose cache root lies under
    // TMPDIR, differs from the temporary root.
    EXPECT_NE(root, PrivateTempRoot());
  }
  // The levels made above the root are private too.
  struct stat st;
  // The test itself makes only runtime and tmp, so home/.cache was created by PrivateCacheRoot on
  // the way to its root.
  ASSERT_EQ(::lstat(dir.File("home/.cache").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateCacheRoot, AnOpenFolderIsClosedAndEmptiedAndALinkRefused) {
  TempDir dir;
  EnvGuard cache("XDG_CACHE_HOME", dir.path().c_str());
  {
    const PlantedFolder planted(dir.path() + "/folivant");
    EXPECT_EQ(PrivateCacheRoot(), planted.root);
    EXPECT_TRUE(IsPrivateFolder(planted.root));
    EXPECT_TRUE(std::filesystem::is_empty(planted.root));
    planted.ExpectVictimUntouched();
  }
  // rmdir takes only an empty folder, and the path must be free before the link can be put there.
  ASSERT_EQ(::rmdir((dir.path() + "/folivant").c_str()), 0);
  TempDir elsewhere;
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), (dir.path() + "/folivant").c_str()), 0);
  EXPECT_EQ(PrivateCacheRoot(), "");
  // Refusing the link also means that nothing was created through it.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace folivant::platform
