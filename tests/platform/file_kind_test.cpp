// What a path names, asked with the path's bytes, and a QFile opened on the
// file those bytes name. Beside "caf\xE9" (Latin-1) lies or lacks
// "caf\xEF\xBF\xBD", whose name is the UTF-8 of U+FFFD, the character the
// Latin-1 byte reads as in text: a check or an open made through text
// would answer for that one instead.
#include "platform/file_kind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "platform/file_for_qt.h"
#include "tests/support/named_pipe.h"
#include "platform/fs_fault.h"
#include "tests/support/test_support.h"
#include "tests/support/unprivileged_user.h"

namespace folivant::platform {
namespace {

using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

TEST(FileKind, TellsFoldersFilesAndProgramsByTheirBytes) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("Fotograf\xED" "as"));
  WriteBytes(dir.File("Fotograf\xEF\xBF\xBD" "as.txt"), "a file that reads alike");
  WriteBytes(dir.File("caf\xE9"), "a file");
  std::filesystem::create_directory(dir.File("caf\xEF\xBF\xBD"));
  WriteBytes(dir.File("run\x83\x79"), "#!/bin/sh\n");
  ASSERT_EQ(::chmod(dir.File("run\x83\x79").c_str(), 0755), 0);
  WriteBytes(dir.File("run\xEF\xBF\xBD"), "not runnable");
  ASSERT_TRUE(folivant::testing::MakeNamedPipe(dir.File("pipe\xE9")));
  std::filesystem::create_symlink(dir.File("caf\xE9"), dir.File("link\xE9"));
  std::filesystem::create_symlink(dir.File("Fotograf\xED" "as"), dir.File("folder link\xE9"));
  std::filesystem::create_symlink(dir.File("absent\xE9"), dir.File("broken link\xE9"));

  // What the name leads to, and what stands at the name itself: a link is
  // neither a folder nor a regular file there.
  struct Case {
    std::string path;
    bool folder, regular, executable, non_folder, folder_itself, regular_itself;
  };
  const Case cases[] = {
      {dir.File("Fotograf\xED" "as"), true, false, false, false, true, false},
      {dir.File("caf\xE9"), false, true, false, true, false, true},
      {dir.File("caf\xEF\xBF\xBD"), true, false, false, false, true, false},
      {dir.File("run\x83\x79"), false, true, true, true, false, true},
      {dir.File("run\xEF\xBF\xBD"), false, true, false, true, false, true},
      {dir.File("pipe\xE9"), false, false, false, true, false, false},
      {dir.File("link\xE9"), false, true, false, true, false, false},
      {dir.File("folder link\xE9"), true, false, false, false, false, false},
      {dir.File("broken link\xE9"), false, false, false, false, false, false},
      {dir.File("absent\xE9"), false, false, false, false, false, false},
      {dir.File("run\x83\x79") + "/", false, false, false, false, false, false},
      {"", false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsFolder(c.path), c.folder);
    EXPECT_EQ(IsRegularFile(c.path), c.regular);
    // Run permission binds only a user other than root: root may run any
    // file with an execute bit, which only the runnable one has.
    EXPECT_EQ(IsExecutableFile(c.path), c.executable);
    EXPECT_EQ(IsNonFolderPath(c.path), c.non_folder);
    EXPECT_EQ(IsFolderNoFollow(c.path), c.folder_itself);
    EXPECT_EQ(IsRegularFileNoFollow(c.path), c.regular_itself);
  }
}

TEST(OpenFileForQt, ReadsTheFileItsBytesName) {
  TempDir dir;
  WriteBytes(dir.File("caf\xE9.jpg"), "the Latin-1 one");
  WriteBytes(dir.File("caf\xEF\xBF\xBD.jpg"), "the U+FFFD one");
  std::filesystem::create_directory(dir.File("\x83\x79\x81\x5B"));
  WriteBytes(dir.File("\x83\x79\x81\x5B/p.png"), "in a Shift-JIS folder");
  ASSERT_TRUE(folivant::testing::MakeNamedPipe(dir.File("pipe\xE9.jpg")));

  const struct {
    std::string path;
    const char* content;
  } readable[] = {
      {dir.File("caf\xE9.jpg"), "the Latin-1 one"},
      {dir.File("caf\xEF\xBF\xBD.jpg"), "the U+FFFD one"},
      {dir.File("\x83\x79\x81\x5B/p.png"), "in a Shift-JIS folder"},
  };
  for (const auto& c : readable) {
    SCOPED_TRACE(c.path);
    FileForQt file;
    ASSERT_TRUE(file.OpenForReading(c.path));
    EXPECT_EQ(file.readAll().toStdString(), c.content);
    // The name Qt's readers see, also through a QFile, keeps the suffix,
    // their hint to the format.
    const QFile& as_qfile = file;
    EXPECT_EQ(as_qfile.fileName().section('.', -1), QString::fromStdString(c.path).section('.', -1));
  }

  // Nothing that is not a regular file is opened, and the pipe is never
  // waited on.
  for (const std::string& path : {dir.File("caf\xE8.jpg"), dir.File("\x83\x79\x81\x5B"), dir.File("pipe\xE9.jpg")}) {
    SCOPED_TRACE(path);
    FileForQt file;
    bool returned = false;
    const bool opened = folivant::testing::CallWithPipeDeadline(
        dir.File("pipe\xE9.jpg"), [&] { return file.OpenForReading(path); }, returned);
    EXPECT_TRUE(returned);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(file.isOpen());
  }
}

// A file, a folder, links that lead to each and one that leads nowhere,
// beside what is missing.
class PathPresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir.File("file"), "x");
    std::filesystem::create_directory(dir.File("folder"));
    std::filesystem::create_symlink("file", dir.File("to-file"));
    std::filesystem::create_symlink("folder", dir.File("to-folder"));
    std::filesystem::create_symlink("nowhere", dir.File("dangling"));
  }

  TempDir dir;
};

TEST_F(PathPresenceTest, ExistsAsTheNameOrAsWhatItLeadsTo) {
  struct Case {
    std::string path;
    bool taken;     // the name itself
    bool followed;  // what links lead to
    bool missing;   // IsMissingFile
  };
  const Case cases[] = {
      {dir.File("file"), true, true, false},
      {dir.File("folder"), true, true, false},
      {dir.File("to-file"), true, true, false},
      {dir.File("to-folder/"), true, true, false},
      {dir.File("dangling"), true, false, true},
      {dir.File("missing"), false, false, true},
      {dir.File("file/below"), false, false, true},  // through a file: ENOTDIR
      {"", false, false, true},
      // An embedded NUL must not cut the path short at the system call.
      {dir.File("file") + std::string("\0.x", 3), false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(c.path), c.taken) << c.path;
    EXPECT_EQ(PathExists(c.path, LinksAt::kTaken), c.taken) << c.path;
    EXPECT_EQ(PathExists(c.path, LinksAt::kFollowed), c.followed) << c.path;
    if (c.path.find('\0') == std::string::npos) {
      EXPECT_EQ(IsMissingFile(c.path), c.missing) << c.path;
    }
  }
}

// What cannot be examined (below a folder that may not be entered) may hold
// something: it is not missing, and nothing is known to be there.
TEST_F(PathPresenceTest, BehindAClosedFolderIsNeitherThereNorMissing) {
  testing::LetEveryUserThrough(dir.path());
  const std::string closed = dir.File("closed");
  ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
  WriteBytes(closed + "/inside", "x");
  ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
  // 1 bit: PathExists; 2 bit: IsMissingFile.
  const int outcome = testing::RunAsUnprivilegedUser([&] {
    return (PathExists(closed + "/inside") ? 1 : 0) | (IsMissingFile(closed + "/inside") ? 2 : 0);
  });
  ::chmod(closed.c_str(), 0700);
  EXPECT_EQ(outcome, 0);
}

TEST(IsReadOnlyFile, FollowsTheOwnerWriteBitAndTheFaultLayer) {
  TempDir dir;
  const std::string file = dir.File("page.jpg");
  WriteBytes(file, "x");
  std::filesystem::create_symlink("page.jpg", dir.File("link.jpg"));
  struct Case {
    mode_t mode;
    bool read_only;
  };
  // The owner's write bit is the file's read-only mark, whoever else may write.
  for (const Case& c : {Case{0644, false}, Case{0200, false}, Case{0444, true}, Case{0, true}, Case{0066, true}}) {
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    EXPECT_EQ(IsReadOnlyFile(file), c.read_only) << std::oct << c.mode;
    EXPECT_EQ(IsReadOnlyFile(dir.File("link.jpg")), c.read_only) << std::oct << c.mode;
  }
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  for (const int error : {EACCES, EPERM, EROFS, ENOSPC}) {
    ScopedFsFault fault([&](FsOp op, const std::string&) { return op == FsOp::Open ? error : 0; });
    EXPECT_EQ(IsReadOnlyFile(file), error != ENOSPC) << error;
    EXPECT_FALSE(IsReadOnlyFile(dir.File("missing"))) << error;
  }
  EXPECT_FALSE(IsReadOnlyFile(""));
  EXPECT_FALSE(IsReadOnlyFile(file + std::string("\0.x", 3)));
}

// A file of someone else's that its owner alone may write is read-only to
// us; run as a user that is not root, since root may write it.
TEST(IsReadOnlyFile, SomeoneElsesFileIsReadOnly) {
  if (!testing::RunningAsRoot()) GTEST_SKIP() << "needs a file of another user's, made as root";
  TempDir dir;
  testing::LetEveryUserThrough(dir.path());
  const std::string file = dir.File("page.jpg");
  WriteBytes(file, "x");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  EXPECT_FALSE(IsReadOnlyFile(file));
  EXPECT_EQ(testing::RunAsUnprivilegedUser([&] { return IsReadOnlyFile(file) ? 1 : 0; }), 1);
}

}  // namespace
}  // namespace folivant::platform
