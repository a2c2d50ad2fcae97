#include "platform/temp_root.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using folivant::testing::TempDir;

using EnvGuard = folivant::testing::ScopedEnv;

TEST(PrivateTempRoot, UsesTheRuntimeFolderWithMode0700) {
  TempDir dir;
  EnvGuard runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  const std::string root = PrivateTempRoot();
  EXPECT_EQ(root, dir.path() + "/folivant");
  struct stat st;
  ASSERT_EQ(::lstat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateTempRoot, FallsBackToTmpdirPerUser) {
  TempDir dir;
  EnvGuard runtime("XDG_RUNTIME_DIR", nullptr);
  EnvGuard tmp("TMPDIR", (dir.path() + "/").c_str());
  EXPECT_EQ(PrivateTempRoot(), dir.path() + "/folivant-" + std::to_string(::getuid()));
}

TEST(PrivateTempRoot, TightensAnOpenFolderAndRefusesALink) {
  TempDir dir;
  EnvGuard runtime("XDG_RUNTIME_DIR", nullptr);
  EnvGuard tmp("TMPDIR", dir.path().c_str());
  const std::string expected = dir.path() + "/folivant-" + std::to_string(::getuid());

  ASSERT_EQ(::mkdir(expected.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(expected.c_str(), 0777), 0);
  EXPECT_EQ(PrivateTempRoot(), expected);
  EXPECT_TRUE(IsPrivateFolder(expected));

  ASSERT_EQ(::rmdir(expected.c_str()), 0);
  TempDir elsewhere;
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), expected.c_str()), 0);
  EXPECT_EQ(PrivateTempRoot(), "");
}

}  // namespace
}  // namespace folivant::platform
