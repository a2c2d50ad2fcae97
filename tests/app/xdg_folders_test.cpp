/*
 * Checks how the data and config folders are derived from the XDG variables and HOME. Each case
 * puts its variables in place with ScopedEnv objects, then calls XdgFoldersFromEnvironment and
 * compares the folders it returns, so the variables have to be set before that call. One test
 * covers the defaults and the dropped entries, the other a HOME that gives no home folder.
 */
#include "app/xdg_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::ScopedEnv;

TEST(XdgFoldersTest, FollowTheRulesAndTheirDefaults) {
  struct Case {
    const char* home_variable;  // XDG_DATA_HOME and XDG_CONFIG_HOME
    const char* list_variable;  // XDG_DATA_DIRS and XDG_CONFIG_DIRS
    std::string data_home;
    std::string config_home;
    std::vector<std::string> data_dirs;
    std::vector<std::string> config_dirs;
  };
  // A trailing slash is cut, so "/d/home/" gives /d/home. Relative and empty list entries are
  // dropped, so rel:/a::/b leaves /a and /b; when nothing is left, as with rel:other, the defaults
  // apply.
  const std::vector<Case> cases = {
      {"/d/home/", "/a:/b", "/d/home", "/d/home", {"/a", "/b"}, {"/a", "/b"}},
      {nullptr, nullptr, "/h/.local/share", "/h/.config", {"/usr/local/share", "/usr/share"}, {"/etc/xdg"}},
      {"relative", "", "/h/.local/share", "/h/.config", {"/usr/local/share", "/usr/share"}, {"/etc/xdg"}},
      {"/d", "rel:/a::/b", "/d", "/d", {"/a", "/b"}, {"/a", "/b"}},
      {"/d", "rel:other", "/d", "/d", {"/usr/local/share", "/usr/share"}, {"/etc/xdg"}},
  };
  const ScopedEnv home("HOME", "/h");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.home_variable ? c.home_variable : "(unset)") + " | " +
                 (c.list_variable ? c.list_variable : "(unset)"));
    const ScopedEnv data_home("XDG_DATA_HOME", c.home_variable);
    const ScopedEnv config_home("XDG_CONFIG_HOME", c.home_variable);
    const ScopedEnv data_dirs("XDG_DATA_DIRS", c.list_variable);
    const ScopedEnv config_dirs("XDG_CONFIG_DIRS", c.list_variable);
    const XdgFolders folders = XdgFoldersFromEnvironment();
    EXPECT_EQ(folders.data_home, c.data_home);
    EXPECT_EQ(folders.config_home, c.config_home);
    EXPECT_EQ(folders.data_dirs, c.data_dirs);
    EXPECT_EQ(folders.config_dirs, c.config_dirs);
  }
}

// Without an absolute $HOME the home folders are empty (the desktop
// associations then write nothing), never relative to the working folder;
// absolute variables still count.
TEST(XdgFoldersTest, NoHomeFolderWithoutAnAbsoluteHome) {
  // Data is unset and config is absolute, so one call shows both the empty result and a variable
  // that needs no HOME.
  const ScopedEnv data_home("XDG_DATA_HOME", nullptr);
  const ScopedEnv config_home("XDG_CONFIG_HOME", "/c");
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    SCOPED_TRACE(home ? home : "(unset)");
    const ScopedEnv home_variable("HOME", home);
    const XdgFolders folders = XdgFoldersFromEnvironment();
    EXPECT_EQ(folders.data_home, "");
    EXPECT_EQ(folders.config_home, "/c");
  }
}

}  // namespace
}  // namespace folivant
