// A folder's entries read as bytes: kinds through links or of the links
// themselves, hidden names, sizes, and why a folder could not be read.
// Beside "caf\xE9.jpg" (Latin-1) lies "caf\xEF\xBF\xBD.jpg", whose name is
// the UTF-8 of U+FFFD, the character the Latin-1 byte reads as in text: a
// listing made through text would give one name twice.
#include "platform/folder_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/file_dialog/listed_entries.h"
#include "platform/fs_fault.h"
#include "platform/unique_fd.h"
#include "tests/support/hung_mount.h"
#include "tests/support/named_pipe.h"
#include "tests/support/test_support.h"
#include "tests/support/unprivileged_user.h"

namespace folivant::platform {
namespace {

using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

// One entry as a line: its name, "/" for a folder, "=" and the size for a
// regular file, nothing more for anything else; the listing in byte order.
std::vector<std::string> Lines(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> lines;
  for (const FolderEntry& e : entries) {
    EXPECT_FALSE(e.is_folder && e.is_regular_file) << e.name;
    lines.push_back(e.name + (e.is_folder ? "/" : e.is_regular_file ? "=" + std::to_string(e.size) : ""));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class FolderEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir.File("caf\xE9.jpg"), "12345");
    WriteBytes(dir.File("caf\xEF\xBF\xBD.jpg"), "1");
    WriteBytes(dir.File(".hidden"), "xy");
    std::filesystem::create_directory(dir.File("sub\xE9"));
    WriteBytes(dir.File("sub\xE9/inner"), "abc");
    std::filesystem::create_directory_symlink(dir.File("sub\xE9"), dir.File("folder link"));
    std::filesystem::create_symlink(dir.File("caf\xE9.jpg"), dir.File("file link"));
    std::filesystem::create_symlink(dir.File("gone"), dir.File("broken"));
    ASSERT_TRUE(folivant::testing::MakeNamedPipe(dir.File("pipe\xE9")));
  }

  TempDir dir;
};

TEST_F(FolderEntriesTest, KindsHiddenNamesAndSizesAsAsked) {
  struct Case {
    const char* what;
    FolderReading how;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"links not followed, hidden names, no sizes",
       {},
       {".hidden=0", "broken", "caf\xE9.jpg=0", "caf\xEF\xBF\xBD.jpg=0", "file link", "folder link", "pipe\xE9",
        "sub\xE9/"}},
      {"links not followed, with sizes",
       {.sizes = true},
       {".hidden=2", "broken", "caf\xE9.jpg=5", "caf\xEF\xBF\xBD.jpg=1", "file link", "folder link", "pipe\xE9",
        "sub\xE9/"}},
      // A link counts as what it points to; one that leads nowhere is left out.
      {"links followed, no hidden names, with sizes",
       {.follow_links = true, .hidden = false, .sizes = true},
       {"caf\xE9.jpg=5", "caf\xEF\xBF\xBD.jpg=1", "file link=5", "folder link/", "pipe\xE9", "sub\xE9/"}},
      {"links followed, hidden names, no sizes",
       {.follow_links = true},
       {".hidden=0", "caf\xE9.jpg=0", "caf\xEF\xBF\xBD.jpg=0", "file link=0", "folder link/", "pipe\xE9", "sub\xE9/"}},
      // Nothing asked of the entries: links stay links, and no size is read.
      {"kinds as the folder records them",
       {.follow_links = true, .sizes = true, .recorded_kinds = true},
       {".hidden=0", "broken", "caf\xE9.jpg=0", "caf\xEF\xBF\xBD.jpg=0", "file link", "folder link", "pipe\xE9",
        "sub\xE9/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stale rows a reading must not keep.
    std::vector<FolderEntry> entries(2);
    ASSERT_TRUE(ReadFolderEntries(dir.path(), entries, c.how));
    EXPECT_EQ(Lines(entries), c.lines);

    // The same through an open descriptor, which stays open and usable.
    const UniqueFd fd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(fd.ok());
    ASSERT_TRUE(ReadFolderEntries(fd.get(), entries, c.how));
    EXPECT_EQ(Lines(entries), c.lines);
    ASSERT_TRUE(ReadFolderEntries(fd.get(), entries, c.how));
    EXPECT_EQ(Lines(entries), c.lines);
  }

  // A link to a folder, named as the folder to read, leads into it.
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ReadFolderEntries(dir.File("folder link"), entries, {.sizes = true}));
  EXPECT_EQ(Lines(entries), std::vector<std::string>{"inner=3"});
}

// A folder that records no kinds (the tests' own share lists none, as many
// shares): each entry's kind is asked of the entry, unless the caller asks
// the entries itself; then none is asked here.
TEST(FolderWithoutKindsTest, EntriesAreAskedOnlyWhereTheirKindsAreWanted) {
  folivant::testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("quick/shelf/sub");
  mount.AddFile("quick/shelf/page.jpg", "12345");
  const std::string shelf = mount.Quick() + "/shelf";

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ReadFolderEntries(shelf, entries, {.recorded_kinds = true}));
  EXPECT_EQ(Lines(entries), (std::vector<std::string>{"page.jpg", "sub"}));
  EXPECT_EQ(mount.Described("quick/shelf/sub"), 0);
  EXPECT_EQ(mount.Described("quick/shelf/page.jpg"), 0);

  ASSERT_TRUE(ReadFolderEntries(shelf, entries, {.sizes = true}));
  EXPECT_EQ(Lines(entries), (std::vector<std::string>{"page.jpg=5", "sub/"}));
  EXPECT_GT(mount.Described("quick/shelf/sub"), 0);
  EXPECT_GT(mount.Described("quick/shelf/page.jpg"), 0);
}

// A folder that cannot be read gives false, no entries and the reason in
// errno, so that the caller can say why.
TEST_F(FolderEntriesTest, AFolderThatCannotBeReadTellsWhy) {
  const std::string unreadable = dir.File("unreadable\xE9");
  struct Case {
    const char* what;
    std::string folder;
    FsOp faulted_op;  // with fault 0, no fault
    int fault;
    int error;
  };
  const Case cases[] = {
      {"missing", dir.File("absent\xE9"), FsOp::Open, 0, ENOENT},
      {"empty path", "", FsOp::Open, 0, ENOENT},
      {"a file", dir.File("caf\xE9.jpg"), FsOp::Open, 0, ENOTDIR},
      {"a named pipe, never waited on", dir.File("pipe\xE9"), FsOp::Open, 0, ENOTDIR},
      {"a link that leads nowhere", dir.File("broken"), FsOp::Open, 0, ENOENT},
      {"refused when opened", unreadable, FsOp::Open, EACCES, EACCES},
      {"failing when read", unreadable, FsOp::Read, EIO, EIO},
  };
  std::filesystem::create_directory(unreadable);
  WriteBytes(unreadable + "/page.jpg", "p");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedFsFault fault([&c](FsOp op, const std::string& path) {
      return op == c.faulted_op && path == c.folder ? c.fault : 0;
    });
    std::vector<FolderEntry> entries(2);
    errno = 0;
    EXPECT_FALSE(ReadFolderEntries(c.folder, entries, {.follow_links = true, .hidden = false}));
    EXPECT_EQ(errno, c.error) << std::strerror(errno);
    EXPECT_TRUE(entries.empty());
    // The file dialogs' reads open their folders the same way.
    std::vector<ListedEntry> listed(2);
    EXPECT_EQ(ReadListedEntries(c.folder, listed), c.error);
    EXPECT_TRUE(listed.empty());
  }
}

// A folder its reader may not read, as the system refuses it: run as a
// user other than root, whom no mode stops.
TEST_F(FolderEntriesTest, AFolderTheReaderMayNotReadGivesEacces) {
  folivant::testing::LetEveryUserThrough(dir.path());
  const std::string locked = dir.File("locked\xE9");
  std::filesystem::create_directory(locked);
  WriteBytes(locked + "/page.jpg", "p");
  folivant::testing::HandToUnprivilegedUser(locked);
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // 0: refused with EACCES and nothing listed; 1: read; 2: another failure.
  const int outcome = folivant::testing::RunAsUnprivilegedUser([&] {
    std::vector<FolderEntry> entries(2);
    errno = 0;
    if (ReadFolderEntries(locked, entries)) return 1;
    return errno == EACCES && entries.empty() ? 0 : 2;
  });
  ::chmod(locked.c_str(), 0700);
  EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace folivant::platform
