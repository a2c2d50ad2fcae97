/*
 * Resolves typed text against a shown folder with TypedPath and compares the result byte for byte,
 * so names that are not valid UTF-8 must come through unchanged.
 */
#include "platform/file_dialog/typed_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

struct TypedCase {
  const char* typed;
  const char* expected;
};

// The dialog shows /data/caf\xE9; the home folder is /home/r\xE9ader.
TEST(TypedPath, NamesTheFolderOrFileTheReaderMeans) {
  // The literal is split because a hex escape takes every hex digit after it: unsplit, \xE9ade
  // would be read as one value.
  testing::ScopedEnv home("HOME", "/home/r\xE9" "ader");
  const std::string folder = "/data/caf\xE9";
  // The folder is two levels deep, so the four ".." steps run past the root and must stop at "/".
  const TypedCase cases[] = {
      {"", "/data/caf\xE9"},
      {"page.png", "/data/caf\xE9/page.png"},
      {"sub/page.png", "/data/caf\xE9/sub/page.png"},
      {"..", "/data"},
      {"../other/./x", "/data/other/x"},
      {"../../../..", "/"},
      {"/etc//fonts/", "/etc/fonts"},
      {"~", "/home/r\xE9" "ader"},
      {"~/", "/home/r\xE9" "ader"},
      {"~/comics/../fx", "/home/r\xE9" "ader/fx"},
      // Only "~" alone or before "/" is the home folder.
      {"~fx", "/data/caf\xE9/~fx"},
      {"~other/x", "/data/caf\xE9/~other/x"},
      {"x/~", "/data/caf\xE9/x/~"},
  };
  for (const TypedCase& c : cases) EXPECT_EQ(TypedPath(c.typed, folder), c.expected) << c.typed;
}

TEST(TypedPath, WithoutAHomeTheTildeIsAName) {
  for (const char* home : {"", "relative/home"}) {
    testing::ScopedEnv env("HOME", home);
    EXPECT_EQ(TypedPath("~/fx", "/data"), "/data/~/fx") << home;
  }
}

}  // namespace
}  // namespace folivant::platform
