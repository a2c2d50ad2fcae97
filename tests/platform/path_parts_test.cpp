// The parts of a path taken from its text, and its absolute form. Names
// that are not UTF-8 ("caf\xE9", Latin-1) pass through as their bytes.
#include "platform/path_parts.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using folivant::testing::TempDir;

struct PathCase {
  const char* routine;
  std::string (*fn)(std::string_view);
  std::string input;
  std::string expected;
};

TEST(PathParts, Table) {
  const PathCase cases[] = {
      {"AddTrailingBackslash", AddTrailingBackslash, "/a/b/", "/a/b/"},
      {"AddTrailingBackslash", AddTrailingBackslash, "/a/b", "/a/b/"},
      {"AddTrailingBackslash", AddTrailingBackslash, "", ""},
      {"AddTrailingBackslash", AddTrailingBackslash, "/", "/"},
      // "\" is an ordinary character of a Linux file name.
      {"AddTrailingBackslash", AddTrailingBackslash, "/a/b\\", "/a/b\\/"},

      {"RemoveTrailingSeparator", RemoveTrailingSeparator, "/", "/"},
      {"RemoveTrailingSeparator", RemoveTrailingSeparator, "/a/", "/a"},
      {"RemoveTrailingSeparator", RemoveTrailingSeparator, "/a//", "/a/"},
      {"RemoveTrailingSeparator", RemoveTrailingSeparator, "/a", "/a"},
      {"RemoveTrailingSeparator", RemoveTrailingSeparator, "", ""},
      {"RemoveTrailingSeparator", RemoveTrailingSeparator, "a\\", "a\\"},

      {"RemoveTrailingSeparators", RemoveTrailingSeparators, "/a//", "/a"},
      {"RemoveTrailingSeparators", RemoveTrailingSeparators, "/a/b/", "/a/b"},
      {"RemoveTrailingSeparators", RemoveTrailingSeparators, "///", "/"},
      {"RemoveTrailingSeparators", RemoveTrailingSeparators, "/", "/"},
      {"RemoveTrailingSeparators", RemoveTrailingSeparators, "a//", "a"},
      {"RemoveTrailingSeparators", RemoveTrailingSeparators, "", ""},

      {"GetFileNamePart", GetFileNamePart, "/a/", ""},
      {"GetFileNamePart", GetFileNamePart, "/a/f.jpg", "f.jpg"},
      {"GetFileNamePart", GetFileNamePart, "f.jpg", "f.jpg"},
      {"GetFileNamePart", GetFileNamePart, "/a/x\\y.jpg", "x\\y.jpg"},

      {"GetFolderPart", GetFolderPart, "f.jpg", ""},
      {"GetFolderPart", GetFolderPart, "/a/b/f.jpg", "/a/b/"},
      {"GetFolderPart", GetFolderPart, "/", "/"},

      {"GetFolderPartOrPath", GetFolderPartOrPath, "f.jpg", "f.jpg"},
      {"GetFolderPartOrPath", GetFolderPartOrPath, "/a/f.jpg", "/a/"},

      {"GetLastFolderName", GetLastFolderName, "/a/bc/f.jpg", "bc/"},
      {"GetLastFolderName", GetLastFolderName, "/a/bc/", "bc/"},
      {"GetLastFolderName", GetLastFolderName, "/f.jpg", ""},
      {"GetLastFolderName", GetLastFolderName, "a/f.jpg", ""},
      {"GetLastFolderName", GetLastFolderName, "a/b/f.jpg", "b/"},
      {"GetLastFolderName", GetLastFolderName, "", ""},

      {"GetTopFolder", GetTopFolder, "/Comics/x/y", "/Comics"},
      {"GetTopFolder", GetTopFolder, "/Comics", "/Comics"},
      {"GetTopFolder", GetTopFolder, "//server/share/x", "/"},
      {"GetTopFolder", GetTopFolder, "rel/a/b", "rel/a"},
      {"GetTopFolder", GetTopFolder, "plain", "plain"},

      {"GetExtension", GetExtension, "archive.tar.gz", "gz"},
      {"GetExtension", GetExtension, "noext", ""},
      {"GetExtension", GetExtension, "a.b/c", "b/c"},
      {"GetExtension", GetExtension, "Page.JPG", "JPG"},
      {"GetExtension", GetExtension, "dot.", ""},

      {"RemoveExtension", RemoveExtension, "archive.tar.gz", "archive.tar"},
      {"RemoveExtension", RemoveExtension, ".cfg", ""},
      {"RemoveExtension", RemoveExtension, "noext", "noext"},
      {"RemoveExtension", RemoveExtension, "a.b/c", "a"},

      // Entry names of archives split at both separators.
      {"GetEntryFileNamePart", GetEntryFileNamePart, "dir\\sub/p01.jpg", "p01.jpg"},
      {"GetEntryFileNamePart", GetEntryFileNamePart, "dir/sub\\p01.jpg", "p01.jpg"},
      {"GetEntryFileNamePart", GetEntryFileNamePart, "p01.jpg", "p01.jpg"},
      {"GetEntryFileNamePart", GetEntryFileNamePart, "dir\\", ""},
      {"GetEntryFolderPart", GetEntryFolderPart, "dir\\sub/p01.jpg", "dir\\sub/"},
      {"GetEntryFolderPart", GetEntryFolderPart, "a\\b.jpg", "a\\"},
      {"GetEntryFolderPart", GetEntryFolderPart, "b.jpg", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(c.fn(c.input), c.expected) << c.routine << "(\"" << c.input << "\")";
  }
}

// A name joined to its folder and the folder a path lies in, as the
// dialogs build them from the parts.
TEST(PathParts, JoinedNameAndFolderOfAPath) {
  const struct {
    std::string folder, name, joined;
  } joins[] = {
      {"/", "a", "/a"},
      {"/x", "caf\xE9", "/x/caf\xE9"},
      {"/x/", "caf\xE9", "/x/caf\xE9"},
      {"", "name", "name"},
  };
  for (const auto& c : joins) EXPECT_EQ(AddTrailingBackslash(c.folder) + c.name, c.joined) << c.folder;

  const struct {
    std::string path, folder;
  } folders[] = {
      {"/x/caf\xE9  ", "/x"},
      {"/x/y/", "/x/y"},
      {"/a", "/"},
      {"name", ""},
  };
  for (const auto& c : folders) EXPECT_EQ(RemoveTrailingSeparator(GetFolderPart(c.path)), c.folder) << c.path;
}

// Makes `folder` the current folder while it lives, and puts the previous
// one back.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0 || ::chdir(folder.c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder;
  }
  ~InFolder() {
    if (previous_ >= 0 && ::fchdir(previous_) != 0) ADD_FAILURE() << "cannot go back";
    if (previous_ >= 0) ::close(previous_);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  int previous_;
};

TEST(AbsolutePath, Table) {
  TempDir dir;
  // The current folder's own name is not UTF-8, and a link in it leads
  // elsewhere: neither changes on the way.
  const std::string here = dir.File("caf\xE9");
  std::filesystem::create_directories(here + "/sub");
  std::filesystem::create_directory_symlink(dir.path(), here + "/link");
  InFolder in(here);

  const struct {
    std::string path;
    DotNames dots;
    std::string absolute;
  } cases[] = {
      {"", DotNames::kKept, ""},
      {"", DotNames::kResolved, ""},
      // From the root: as it is, or with its dot names resolved.
      {"/x/caf\xE9/../y/", DotNames::kKept, "/x/caf\xE9/../y/"},
      {"/x/caf\xE9/../y/", DotNames::kResolved, "/x/y"},
      {"/", DotNames::kResolved, "/"},
      {"/..", DotNames::kResolved, "/"},
      {"//a//./b/", DotNames::kResolved, "/a/b"},
      // Relative: after the current folder.
      {"sub/./f\xE9.jpg", DotNames::kKept, here + "/sub/./f\xE9.jpg"},
      {"sub/../f\xE9.jpg", DotNames::kResolved, here + "/f\xE9.jpg"},
      {".", DotNames::kKept, here + "/."},
      {".", DotNames::kResolved, here},
      {"..", DotNames::kResolved, dir.path()},
      // A link is never resolved: ".." after it takes the link's name away.
      {"link/f", DotNames::kKept, here + "/link/f"},
      {"link/..", DotNames::kResolved, here},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AbsolutePath(c.path, c.dots), c.absolute)
        << c.path << (c.dots == DotNames::kResolved ? " resolved" : " kept");
  }
}

TEST(AbsolutePath, EmptyForARelativePathWhenTheCurrentFolderIsGone) {
  TempDir dir;
  const std::string gone = dir.File("gone\xE9");
  std::filesystem::create_directory(gone);
  InFolder in(gone);
  ASSERT_EQ(::rmdir(gone.c_str()), 0);

  EXPECT_EQ(AbsolutePath("a"), "");
  EXPECT_EQ(AbsolutePath(".", DotNames::kResolved), "");
  // A path from the root needs no current folder.
  EXPECT_EQ(AbsolutePath("/a/../b"), "/a/../b");
  EXPECT_EQ(AbsolutePath("/a/../b", DotNames::kResolved), "/b");
}

}  // namespace
}  // namespace folivant::platform
