#include "app/stale_temporaries.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::Exists;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

timespec Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// Sets the file's modification time `seconds` from `from` (no link followed).
void SetModified(const std::string& path, const timespec& from, long seconds) {
  const timespec times[2] = {{from.tv_sec + seconds, from.tv_nsec}, {from.tv_sec + seconds, from.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Every name in the folder.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// What an earlier run's interrupted saves left beside stored files, and what
// else a folder of the program may hold: only the stale, unlocked files of
// the temporary's exact form go.
TEST(StaleTemporaries, OnlyStaleUnlockedTemporariesGo) {
  TempDir dir;
  TempDir elsewhere;
  const timespec started = Now();
  const auto old_file = [&](const std::string& name) {
    WriteBytes(dir.File(name), "partial");
    SetModified(dir.File(name), started, -3600);
  };
  old_file("folivant.cfg.fltmp-Ab12Cd");       // stale
  old_file("managcbstate.flr.fltmp-x9Y8z7");   // stale
  old_file("folivant.cfg");                    // the stored file itself
  old_file("folivant.cfg.Ab12Cd");             // no mark
  old_file("folivant.cfg.fltmp-Ab12C");        // one random character short
  old_file("folivant.cfg.fltmp-Ab12Cd.bak");   // more after it
  old_file(".fltmp-Ab12Cd");                   // no target name
  old_file("cover.fltmp.jpg");                 // a page's partial name

  // Written after this start: a save of this run.
  WriteBytes(dir.File("cbpos.flp.fltmp-Fresh1"), "partial");
  SetModified(dir.File("cbpos.flp.fltmp-Fresh1"), started, 5);

  // Held by a live write: another open file description holds the lock.
  old_file("cbps.flp.fltmp-Locked");
  const int held = ::open(dir.File("cbps.flp.fltmp-Locked").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  // A link named like a temporary, to an old temporary elsewhere: neither the
  // link nor what it points to is touched.
  WriteBytes(elsewhere.File("target.fltmp-Target"), "someone else's");
  SetModified(elsewhere.File("target.fltmp-Target"), started, -3600);
  ASSERT_EQ(::symlink(elsewhere.File("target.fltmp-Target").c_str(), dir.File("link.fltmp-Linked").c_str()), 0);
  SetModified(dir.File("link.fltmp-Linked"), started, -3600);
  // A folder named like one.
  std::filesystem::create_directory(dir.File("sub.fltmp-Folder"));
  SetModified(dir.File("sub.fltmp-Folder"), started, -3600);

  std::set<std::string> expected = Names(dir.path());
  expected.erase("folivant.cfg.fltmp-Ab12Cd");
  expected.erase("managcbstate.flr.fltmp-x9Y8z7");

  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), started), 2);
  EXPECT_EQ(Names(dir.path()), expected);
  EXPECT_TRUE(Exists(elsewhere.File("target.fltmp-Target")));

  // Once the write that held it has ended, the left temporary goes too.
  ::close(held);
  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), started), 1);
  EXPECT_FALSE(Exists(dir.File("cbps.flp.fltmp-Locked")));
}

// A folder path that is itself a link is not entered; a missing or empty
// path does nothing.
TEST(StaleTemporaries, LinkedOrMissingFoldersAreLeftAlone) {
  TempDir dir;
  const timespec started = Now();
  std::filesystem::create_directory(dir.File("real"));
  WriteBytes(dir.File("real/folivant.cfg.fltmp-Ab12Cd"), "partial");
  SetModified(dir.File("real/folivant.cfg.fltmp-Ab12Cd"), started, -3600);
  ASSERT_EQ(::symlink(dir.File("real").c_str(), dir.File("linked").c_str()), 0);

  EXPECT_EQ(RemoveStaleTemporaries(dir.File("linked"), started), 0);
  EXPECT_EQ(RemoveStaleTemporaries(dir.File("missing"), started), 0);
  EXPECT_EQ(RemoveStaleTemporaries("", started), 0);
  EXPECT_TRUE(Exists(dir.File("real/folivant.cfg.fltmp-Ab12Cd")));
}

}  // namespace
}  // namespace folivant
