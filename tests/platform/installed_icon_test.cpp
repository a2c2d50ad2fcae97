/*
 * Checks the icon search against small trees built in a temporary folder, one standing for the
 * user's data folder and one for the system's. Touch makes each file along with its parent
 * folders, and the list returned is compared whole, so order counts as much as content. The second
 * test plants files that a path-like name could reach and expects an empty result.
 */
#include "platform/installed_icon.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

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
  // Created out of the expected order: hicolor matches of both folders come before either one's
  // pixmaps, and within each group home precedes system.
  Touch(system + "/icons/hicolor/48x48/apps/folivant.png");
  Touch(home + "/icons/hicolor/scalable/apps/folivant.svg");
  Touch(home + "/icons/hicolor/16x16/apps/folivant.png");
  Touch(system + "/pixmaps/folivant.xpm");
  Touch(home + "/pixmaps/folivant.png");
  // Neither of these is the program's icon.
  Touch(home + "/icons/hicolor/32x32/apps/other.png");
  Touch(home + "/icons/Adwaita/32x32/apps/folivant.png");
  // A folder bearing the icon's name must be left out, since only files count.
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
  // The name ".." with ".png" added spells this file, so a plain join would find it.
  Touch(dir.File("pixmaps/...png"));
  for (const char* name : {"", ".", "..", "../x", "apps/../x"}) {
    EXPECT_TRUE(FindInstalledIconFiles(name, {dir.path()}).empty()) << name;
  }
}

}  // namespace
}  // namespace folivant::platform
