#include "platform/installed_icon.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using folivant::testing::ScopedEnv;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

void Touch(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteBytes(path, "icon");
}

TEST(InstalledIconTest, FindsEveryHicolorSizeThenThePixmapsInFolderOrder) {
  TempDir dir;
  const std::string home = dir.File("home");
  const std::string system = dir.File("system");
  Touch(system + "/icons/hicolor/48x48/apps/folivant.png");
  Touch(home + "/icons/hicolor/scalable/apps/folivant.svg");
  Touch(home + "/icons/hicolor/16x16/apps/folivant.png");
  Touch(system + "/pixmaps/folivant.xpm");
  Touch(home + "/pixmaps/folivant.png");
  // Neither of these is the program's icon.
  Touch(home + "/icons/hicolor/32x32/apps/other.png");
  Touch(home + "/icons/Adwaita/32x32/apps/folivant.png");
  std::filesystem::create_directories(home + "/icons/hicolor/22x22/apps/folivant.png");

  EXPECT_EQ(FindInstalledIconFiles("folivant", {home, system}),
            (std::vector<std::string>{home + "/icons/hicolor/16x16/apps/folivant.png",
                                      home + "/icons/hicolor/scalable/apps/folivant.svg",
                                      system + "/icons/hicolor/48x48/apps/folivant.png",
                                      home + "/pixmaps/folivant.png", system + "/pixmaps/folivant.xpm"}));
  EXPECT_TRUE(FindInstalledIconFiles("folivant", {dir.File("missing")}).empty());
}

TEST(InstalledIconTest, NamesThatCouldLeaveTheIconFoldersFindNothing) {
  TempDir dir;
  Touch(dir.File("icons/hicolor/48x48/apps/x.png"));
  Touch(dir.File("icons/hicolor/48x48/x.png"));
  Touch(dir.File("pixmaps/...png"));
  for (const char* name : {"", ".", "..", "../x", "apps/../x"}) {
    EXPECT_TRUE(FindInstalledIconFiles(name, {dir.path()}).empty()) << name;
  }
}

TEST(InstalledIconTest, DataFoldersFollowTheXdgRules) {
  struct Case {
    const char* data_home;
    const char* data_dirs;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"/d/home/", "/a:/b/", {"/d/home", "/a", "/b"}},
      {nullptr, nullptr, {"/h/.local/share", "/usr/local/share", "/usr/share"}},
      {"relative", "", {"/h/.local/share", "/usr/local/share", "/usr/share"}},
      {"/d", "rel:/a::/b", {"/d", "/a", "/b"}},
  };
  const ScopedEnv home("HOME", "/h");
  for (const Case& c : cases) {
    const ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
    const ScopedEnv data_dirs("XDG_DATA_DIRS", c.data_dirs);
    EXPECT_EQ(IconDataFolders(), c.expected) << (c.data_home ? c.data_home : "(unset)") << " | "
                                             << (c.data_dirs ? c.data_dirs : "(unset)");
  }
}

}  // namespace
}  // namespace folivant::platform
