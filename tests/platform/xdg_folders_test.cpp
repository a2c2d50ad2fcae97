#include "platform/xdg_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// The home folder is $HOME's bytes, whatever they are; none without an
// absolute one.
TEST(XdgFoldersTest, TheHomeFolderIsTheBytesOfHome) {
  const struct {
    const char* home;
    std::string folder;
  } cases[] = {{"/home/caf\xE9", "/home/caf\xE9"}, {"/home/a\x80z/", "/home/a\x80z"}, {"/", "/"},
               {"relative", ""},                 {"", ""},                            {nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home ? c.home : "(unset)");
    const ScopedEnv home("HOME", c.home);
    EXPECT_EQ(HomeFolderFromEnvironment(), c.folder);
  }
}

// A single folder comes without trailing separators however many the
// variable has; the cache home follows the rules of the other homes, and
// the runtime folder has no default.
TEST(XdgFoldersTest, SingleFoldersLoseTheirTrailingSeparators) {
  const struct {
    const char* home;
    const char* variable;  // XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR
    std::string home_folder;
    std::string folder;  // each of the three
    std::string config_home;
    std::string cache_home;
  } cases[] = {
      {"/h//", nullptr, "/h", "", "/h/.config", "/h/.cache"},
      {"/h", "/v\xE9///", "/h", "/v\xE9", "/v\xE9", "/v\xE9"},
      {"//", "//", "/", "/", "/", "/"},
      {"/", "relative/", "/", "", "/.config", "/.cache"},
      {nullptr, "/v/", "", "/v", "/v", "/v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " | " + (c.variable ? c.variable : "(unset)"));
    const ScopedEnv home("HOME", c.home);
    const ScopedEnv config_home("XDG_CONFIG_HOME", c.variable);
    const ScopedEnv cache_home("XDG_CACHE_HOME", c.variable);
    const ScopedEnv runtime_dir("XDG_RUNTIME_DIR", c.variable);
    EXPECT_EQ(HomeFolderFromEnvironment(), c.home_folder);
    EXPECT_EQ(XdgFoldersFromEnvironment().config_home, c.config_home);
    EXPECT_EQ(CacheHomeFromEnvironment(), c.cache_home);
    EXPECT_EQ(RuntimeFolderFromEnvironment(), c.folder);
  }
}

// The pictures folder is read from the desktop's list of the user's folders
// as bytes, as the desktop's own tools read it; $HOME/Pictures without one.
TEST(XdgFoldersTest, ThePicturesFolderComesFromTheUserFolderList) {
  testing::TempDir dir;
  const std::string home = "/h\xE9";
  const struct {
    const char* label;
    std::string list;  // none when empty
    std::string folder;
  } cases[] = {
      {"no list", "", home + "/Pictures"},
      {"below home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\xE9\"\n", home + "/Bilder\xE9"},
      {"absolute", "# written by hand\nXDG_PICTURES_DIR=\"/srv/shots\x93\xFA\"\n", "/srv/shots\x93\xFA"},
      {"blanks and escapes", "  XDG_PICTURES_DIR = \"$HOME/a \\\"b\\\\c\"", home + "/a \"b\\c"},
      {"the last line counts", "XDG_PICTURES_DIR=\"/one\"\nXDG_PICTURES_DIR=\"/two/\"\n", "/two"},
      {"relative is ignored", "XDG_PICTURES_DIR=\"Pictures2\"\n", home + "/Pictures"},
      {"$HOME alone", "XDG_PICTURES_DIR=\"$HOME\"\n", home},
      {"$HOMEWORK is no home", "XDG_PICTURES_DIR=\"$HOMEWORK\"\n", home + "/Pictures"},
      {"another key", "XDG_PICTURES_DIRS=\"/x\"\nXXDG_PICTURES_DIR=\"/y\"\n", home + "/Pictures"},
  };
  const ScopedEnv home_variable("HOME", home);
  const ScopedEnv config_home("XDG_CONFIG_HOME", dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(dir.File("user-dirs.dirs"));
    if (!c.list.empty()) testing::WriteBytes(dir.File("user-dirs.dirs"), c.list);
    EXPECT_EQ(PicturesFolderFromEnvironment(), c.folder);
  }
  const ScopedEnv no_home("HOME", nullptr);
  EXPECT_EQ(PicturesFolderFromEnvironment(), "");
}

}  // namespace
}  // namespace folivant
