/*
 * Exercises the file helpers on real files in temporary folders and checks the return value, what
 * is left on disk and which message boxes appeared. ScopedFsFault takes a callback that returns an
 * errno to make an operation fail, or 0 to let it through; ScopedMessageBoxAnswerer supplies
 * answers and records the boxes. Both last until their scope ends, so the inner braces decide
 * which calls they cover. Folder contents are often compared as whole sets of names, which also
 * catches temporaries left behind. Tests that need a special mount or a second file system skip
 * when there is none.
 */
#include "app/manage_files.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::FsOp;
using platform::MsgIcon;
using platform::MsgResult;
using platform::ScopedFsFault;
using platform::ScopedMessageBoxAnswerer;
using testing::Exists;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Lists one level only, and gives a link its own name whatever it points to. The iterator throws
// when dir cannot be opened, which fails the test.
std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

mode_t ModeOf(const std::string& path) {
  // Zeroed first, so a path that stat cannot read gives mode 0 rather than leftover memory.
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// ---- Natural-order split ----

TEST(SplitAtLastNumber, Table) {
  struct Case {
    std::string name, prefix, number, suffix;
  };
  // Without a digit the whole name goes to the suffix. The literal with 07 is broken in two
  // because a hex escape takes in every hex digit that follows it.
  const Case cases[] = {
      {"page12.jpg", "page", "12", ".jpg"},
      {"v2_p013.png", "v2_p", "013", ".png"},  // only the last run; leading zeros kept
      {"cover.jpg", "", "", "cover.jpg"},
      {"12", "", "12", ""},
      {"", "", "", ""},
      {"9x", "", "9", "x"},
      {"x9", "x", "9", ""},
      {"\xC3\xA9t\xC3\xA9" "07.jpg", "\xC3\xA9t\xC3\xA9", "07", ".jpg"},  // UTF-8 kept whole
      {"p\xD9\xA1\xD9\xA2.jpg", "", "", "p\xD9\xA1\xD9\xA2.jpg"},           // Arabic-Indic digits are not 0-9
      {"a 1 b 22 c", "a 1 b ", "22", " c"},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that an output the function failed to write, rather than set to empty,
    // is noticed.
    std::string prefix = "stale", number = "stale", suffix = "stale";
    SplitAtLastNumber(c.name, prefix, number, suffix);
    EXPECT_EQ(prefix, c.prefix) << c.name;
    EXPECT_EQ(number, c.number) << c.name;
    EXPECT_EQ(suffix, c.suffix) << c.name;
  }
}

// ---- Tests and single-file operations ----

TEST(PathExists, SeesEverythingThatIsThere) {
  TempDir dir;
  const std::string file = dir.File("f.jpg");
  WriteBytes(file, "x");
  // The link's target does not exist, so a check that follows links would report the link as
  // missing.
  ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), dir.File("dangling").c_str()), 0);
  EXPECT_TRUE(PathExists(file));
  EXPECT_TRUE(PathExists(dir.path()));
  EXPECT_TRUE(PathExists(dir.File("dangling")));
  EXPECT_FALSE(PathExists(dir.File("missing")));
  EXPECT_FALSE(PathExists(""));
  // An embedded NUL must not cut the path short at the system call.
  EXPECT_FALSE(PathExists(file + std::string("\0.x", 3)));
}

TEST(IsReadOnlyFile, FollowsTheOwnerWriteBit) {
  TempDir dir;
  const std::string file = dir.File("folivant.cfg");
  WriteBytes(file, "x");
  EXPECT_FALSE(IsReadOnlyFile(file));
  // 0444 takes away the owner's write bit. Root could still open such a file for writing, so the
  // answer has to come from the mode and not only from trying to open it.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_TRUE(IsReadOnlyFile(file));
  EXPECT_FALSE(IsReadOnlyFile(dir.File("missing")));
  EXPECT_FALSE(IsReadOnlyFile(""));
}

// The fault layer stands in for a refusal the tests cannot make as root (a
// read-only mount, someone else's file): a refusal to open makes the file
// read-only, another failure does not, and nothing missing is read-only.
TEST(IsReadOnlyFile, HonoursARefusalFromTheFaultLayer) {
  TempDir dir;
  const std::string file = dir.File("folivant.cfg");
  WriteBytes(file, "x");
  for (const int error : {EACCES, EPERM, EROFS, ENOSPC, EIO}) {
    // The path check limits the refusal to opening this file; other operations pass.
    ScopedFsFault fault([&](FsOp op, const std::string& path) { return op == FsOp::Open && path == file ? error : 0; });
    EXPECT_EQ(IsReadOnlyFile(file), error != ENOSPC && error != EIO) << error;
  }
  ScopedFsFault fault([](FsOp, const std::string&) { return EROFS; });
  EXPECT_FALSE(IsReadOnlyFile(dir.File("missing")));
}

TEST(DeleteFileIfExists, Table) {
  TempDir dir;
  const std::string plain = dir.File("plain.jpg");
  const std::string read_only = dir.File("ro.jpg");
  const std::string folder = dir.File("folder");
  const std::string target = dir.File("target.jpg");
  const std::string link = dir.File("link.jpg");
  WriteBytes(plain, "p");
  WriteBytes(read_only, "r");
  // On POSIX, removing a name needs write permission on the folder and not on the file, so unlink
  // alone would succeed here. The refusal depends on the function looking at the file first.
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  WriteBytes(target, "t");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

  struct Case {
    std::string path;
    bool result;
    bool exists_after;
  };
  // The result tells whether the name is free afterwards, not whether something was removed: an
  // empty or missing path gives true.
  const Case cases[] = {
      {"", true, false},
      {dir.File("missing"), true, false},
      {plain, true, false},
      {read_only, false, true},
      {folder, false, true},
      {link, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeleteFileIfExists(c.path), c.result) << c.path;
    if (!c.path.empty()) {
      EXPECT_EQ(Exists(c.path), c.exists_after) << c.path;
    }
  }
  EXPECT_EQ(ReadBytes(target), "t");  // the link went, its target stayed
}

TEST(DeleteFileIfExists, InjectedFailureKeepsTheFile) {
  TempDir dir;
  const std::string file = dir.File("open.jpg");
  WriteBytes(file, "x");
  ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::Remove ? EBUSY : 0; });
  EXPECT_FALSE(DeleteFileIfExists(file));
  EXPECT_TRUE(Exists(file));
}

TEST(MakeFolderIfMissing, OneLevelOnly) {
  TempDir dir;
  EXPECT_TRUE(MakeFolderIfMissing(dir.path()));
  // Has to run before x is made: its point is that a missing parent fails the call and is not
  // created on the way.
  EXPECT_FALSE(MakeFolderIfMissing(dir.File("x/y")));
  EXPECT_FALSE(Exists(dir.File("x")));
  EXPECT_TRUE(MakeFolderIfMissing(dir.File("x")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("x")));
  {
    ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::MakeDir ? ENOSPC : 0; });
    EXPECT_FALSE(MakeFolderIfMissing(dir.File("z")));
  }
  EXPECT_FALSE(Exists(dir.File("z")));
}

TEST(CreateEmptyFile, CreatesOrTruncates) {
  TempDir dir;
  const std::string marker = dir.File("end");
  EXPECT_TRUE(CreateEmptyFile(marker));
  EXPECT_TRUE(Exists(marker));
  // Content is put in so that the second call shows truncation; an untouched file would read back
  // as "content".
  WriteBytes(marker, "content");
  EXPECT_TRUE(CreateEmptyFile(marker));
  EXPECT_EQ(ReadBytes(marker), "");
  EXPECT_FALSE(CreateEmptyFile(dir.File("no/cancel")));
  EXPECT_FALSE(CreateEmptyFile(""));
  ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::Open ? EACCES : 0; });
  EXPECT_FALSE(CreateEmptyFile(dir.File("cancel")));
  EXPECT_FALSE(Exists(dir.File("cancel")));
}

TEST(HasNonAsciiOrPercent, Table) {
  // 0x7F is the last ASCII byte and 0x80 the first one outside, so the two single-byte rows pin
  // the boundary.
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"/home/me/Comics/Hero 01.cb7", false},
      {"/home/me/100%.cb7", true},
      {"/home/me/H\xC3\xA9ros.cb7", true},
      {std::string("\x7F", 1), false},
      {std::string("\x80", 1), true},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(HasNonAsciiOrPercent(text), expected) << text;
}

// ---- ShellDeleteFile ----

TEST(ShellDeleteFile, MissingPathIsSuccessWithoutAQuestion) {
  TempDir dir;
  // No answer is queued: the recorded list only has to stay empty, even with confirmation asked
  // for.
  ScopedMessageBoxAnswerer answers;
  EXPECT_TRUE(ShellDeleteFile(dir.File("missing.jpg"), true));
  EXPECT_TRUE(ShellDeleteFile("", true));
  EXPECT_TRUE(answers.shown().empty());
}

TEST(ShellDeleteFile, ConfirmationDecides) {
  TempDir dir;
  const std::string file = dir.File("p01.jpg");
  WriteBytes(file, "x");
  {
    // A No returns false, the same value as a failed deletion, and leaves the file; the icon tells
    // the two apart, Question here and Critical for an error.
    ScopedMessageBoxAnswerer answers({MsgResult::No});
    EXPECT_FALSE(ShellDeleteFile(file, true));
    EXPECT_TRUE(Exists(file));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Question);
    EXPECT_NE(answers.shown()[0].text.find("p01.jpg"), std::string::npos);
  }
  {
    ScopedMessageBoxAnswerer answers({MsgResult::Yes});
    EXPECT_TRUE(ShellDeleteFile(file, true));
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(answers.shown().size(), 1u);
  }
  WriteBytes(file, "x");
  ScopedMessageBoxAnswerer answers;
  EXPECT_TRUE(ShellDeleteFile(file, false));
  EXPECT_FALSE(Exists(file));
  EXPECT_TRUE(answers.shown().empty());
}

TEST(ShellDeleteFile, FailuresShowAnErrorAndKeepTheFile) {
  TempDir dir;
  const std::string file = dir.File("busy.jpg");
  WriteBytes(file, "x");
  {
    ScopedMessageBoxAnswerer answers;
    ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::Remove ? EBUSY : 0; });
    // Turning confirmation off silences the question only; the error is still shown.
    EXPECT_FALSE(ShellDeleteFile(file, false));
    EXPECT_TRUE(Exists(file));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Critical);
  }
  ScopedMessageBoxAnswerer answers;
  EXPECT_FALSE(ShellDeleteFile(dir.path(), false));  // folders are not deleted
  EXPECT_TRUE(Exists(dir.path()));
  EXPECT_EQ(answers.shown().size(), 1u);
}

// ---- ShellRenameFile ----

TEST(ShellRenameFile, Codes) {
  struct Case {
    const char* what;
    std::string old_name, new_name;
    bool overwrite;
    int code;
    std::set<std::string> names_after;
  };
  // Equal names succeed even without a source, so zz gives kRenameDone here and
  // kRenameNotAttempted when the new name differs. The length 6 in the NUL row counts c, the NUL
  // and .jpg, which a plain literal would cut to "c".
  const Case cases[] = {
      {"equal names", "a.jpg", "a.jpg", false, kRenameDone, {"a.jpg", "b.jpg"}},
      {"equal names, nothing there", "zz", "zz", false, kRenameDone, {"a.jpg", "b.jpg"}},
      {"plain rename", "a.jpg", "c.jpg", false, kRenameDone, {"b.jpg", "c.jpg"}},
      {"case change is a rename", "a.jpg", "A.jpg", false, kRenameDone, {"A.jpg", "b.jpg"}},
      {"backslash is a name character", "a.jpg", "x\\y.jpg", false, kRenameDone, {"b.jpg", "x\\y.jpg"}},
      {"missing source", "zz", "c.jpg", false, kRenameNotAttempted, {"a.jpg", "b.jpg"}},
      {"target exists", "a.jpg", "b.jpg", false, kRenameNotAttempted, {"a.jpg", "b.jpg"}},
      {"target replaced", "a.jpg", "b.jpg", true, kRenameDone, {"b.jpg"}},
      {"empty new name", "a.jpg", "", true, kRenameNotAttempted, {"a.jpg", "b.jpg"}},
      {"dot", "a.jpg", ".", true, kRenameNotAttempted, {"a.jpg", "b.jpg"}},
      {"dot dot", "a.jpg", "..", true, kRenameNotAttempted, {"a.jpg", "b.jpg"}},
      {"slash", "a.jpg", "sub/c.jpg", true, kRenameNotAttempted, {"a.jpg", "b.jpg"}},
      {"climbing out", "a.jpg", "../c.jpg", true, kRenameNotAttempted, {"a.jpg", "b.jpg"}},
      {"embedded NUL", "a.jpg", std::string("c\0.jpg", 6), true, kRenameNotAttempted, {"a.jpg", "b.jpg"}},
  };
  for (const Case& c : cases) {
    TempDir outer;
    // The folder sits one level down so that "../c.jpg", if it were obeyed, would land in outer,
    // where the check of outer's names sees it.
    const std::string folder = outer.File("pages");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    WriteBytes(folder + "/a.jpg", "A");
    WriteBytes(folder + "/b.jpg", "B");
    ScopedMessageBoxAnswerer answers;
    EXPECT_EQ(ShellRenameFile(nullptr, folder, c.old_name, c.new_name, c.overwrite, false), c.code) << c.what;
    EXPECT_EQ(NamesIn(folder), c.names_after) << c.what;
    EXPECT_EQ(NamesIn(outer.path()), std::set<std::string>{"pages"}) << c.what;
    // The last argument leaves error boxes switched on, yet a rename that is not attempted shows
    // none; the caller learns of it from the code alone.
    EXPECT_TRUE(answers.shown().empty()) << c.what;
  }
}

TEST(ShellRenameFile, MovesTheContentAndAcceptsATrailingSlash) {
  TempDir dir;
  WriteBytes(dir.File("folivant_tmp.cfg"), "new settings");
  WriteBytes(dir.File("folivant.cfg"), "old settings");
  EXPECT_EQ(ShellRenameFile(nullptr, dir.path() + "/", "folivant_tmp.cfg", "folivant.cfg", true, true), kRenameDone);
  EXPECT_EQ(ReadBytes(dir.File("folivant.cfg")), "new settings");
  EXPECT_FALSE(Exists(dir.File("folivant_tmp.cfg")));
}

TEST(ShellRenameFile, ATargetAppearingAtTheLastMomentIsNeverReplaced) {
  TempDir dir;
  WriteBytes(dir.File("p.fltmp.jpg"), "partial");
  // The hook runs after the existence check and before the rename, which is
  // where another process could create the target.
  ScopedFsFault fault([&](FsOp op, const std::string&) {
    if (op == FsOp::Rename) WriteBytes(dir.File("p.jpg"), "other");
    // Returning 0 lets the rename go ahead, so what protects the new file is the rename itself
    // refusing an existing target. The caller gets the same code as when the target was there from
    // the start.
    return 0;
  });
  EXPECT_EQ(ShellRenameFile(nullptr, dir.path(), "p.fltmp.jpg", "p.jpg", false, true), kRenameNotAttempted);
  EXPECT_EQ(ReadBytes(dir.File("p.jpg")), "other");
  EXPECT_EQ(ReadBytes(dir.File("p.fltmp.jpg")), "partial");
}

TEST(ShellRenameFile, FailureGivesOneAndAnErrorUnlessSuppressed) {
  TempDir dir;
  WriteBytes(dir.File("a.jpg"), "A");
  ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::Rename ? EIO : 0; });
  {
    ScopedMessageBoxAnswerer answers;
    EXPECT_EQ(ShellRenameFile(nullptr, dir.path(), "a.jpg", "b.jpg", false, false), kRenameFailed);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Critical);
  }
  ScopedMessageBoxAnswerer answers;
  // Suppression hides the box and leaves the code unchanged. Overwriting is on as well this time,
  // so the failure is reported with and without it.
  EXPECT_EQ(ShellRenameFile(nullptr, dir.path(), "a.jpg", "b.jpg", true, true), kRenameFailed);
  EXPECT_TRUE(answers.shown().empty());
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"a.jpg"});
}

// ---- ShellCopyOrMoveFile ----

class CopyOrMove : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(src_dir.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dst_dir.c_str(), 0700), 0);
    WriteBytes(source, "page bytes");
    // 0640 differs from 0644, the mode of a new file under the common umask, so a copy that did
    // not carry the mode over would be noticed.
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
  }
  // Declared first because the members below build their paths from it, and members are
  // initialised in order of declaration.
  TempDir dir;
  std::string src_dir = dir.File("Cache");
  std::string dst_dir = dir.File("Work");
  std::string source = src_dir + "/p01.jpg";
  ScopedMessageBoxAnswerer quiet;  // a box nobody expected is seen in quiet.shown()
};

TEST_F(CopyOrMove, MissingSourceOrFolderSourceFails) {
  EXPECT_FALSE(ShellCopyOrMoveFile(nullptr, src_dir + "/missing.jpg", dst_dir, false, false, false));
  EXPECT_TRUE(quiet.shown().empty());
  EXPECT_FALSE(ShellCopyOrMoveFile(nullptr, src_dir, dst_dir, false, false, false));
  EXPECT_FALSE(Exists(dst_dir + "/Cache"));
}

TEST_F(CopyOrMove, TheSourcesOwnFolderNeedsNothing) {
  ASSERT_EQ(::symlink(src_dir.c_str(), dir.File("CacheLink").c_str()), 0);
  // Four spellings of one folder: plain, with a slash, with a dot and through a link. A comparison
  // of the text would miss three of them, and the call would then ask to replace the source by
  // itself.
  for (const std::string& same : {src_dir, src_dir + "/", src_dir + "/./", dir.File("CacheLink")}) {
    // A move must also return true and keep the file; copying and then deleting the source would
    // lose it.
    for (const bool move : {false, true}) {
      EXPECT_TRUE(ShellCopyOrMoveFile(nullptr, source, same, false, true, move)) << same;
      EXPECT_EQ(NamesIn(src_dir), std::set<std::string>{"p01.jpg"}) << same;
      EXPECT_EQ(ReadBytes(source), "page bytes");
    }
  }
  // Onto the very file: nothing to do, nothing lost.
  EXPECT_TRUE(ShellCopyOrMoveFile(nullptr, source, source, false, true, false));
  EXPECT_EQ(ReadBytes(source), "page bytes");
  EXPECT_TRUE(quiet.shown().empty());
}

TEST_F(CopyOrMove, AFolderDifferingOnlyInCaseIsAnotherFolder) {
  // Differs from Cache only in the case of one letter. A comparison ignoring case would take it
  // for the source's own folder and report success without copying.
  const std::string other = dir.File("cache");
  ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
  EXPECT_TRUE(ShellCopyOrMoveFile(nullptr, source, other, false, false, false));
  EXPECT_EQ(ReadBytes(other + "/p01.jpg"), "page bytes");
}

TEST_F(CopyOrMove, CopyAndMoveIntoAFolderOrOntoAName) {
  struct Case {
    const char* what;
    std::string destination;
    bool move;
    std::string lands_at;
  };
  // An existing folder receives the file under its source name; a last component that does not
  // exist becomes the new name.
  const Case cases[] = {
      {"copy into folder", dst_dir, false, dst_dir + "/p01.jpg"},
      {"copy into folder/", dst_dir + "/", false, dst_dir + "/p01.jpg"},
      {"copy onto a new name", dst_dir + "/Hero_p01.jpg", false, dst_dir + "/Hero_p01.jpg"},
      {"move into folder", dst_dir, true, dst_dir + "/p01.jpg"},
      {"move onto a new name", dst_dir + "/final.cbz", true, dst_dir + "/final.cbz"},
  };
  for (const Case& c : cases) {
    // Emptied for each row because the check below expects exactly one name, and the source is
    // written again because a move takes it away.
    std::filesystem::remove_all(dst_dir);
    ASSERT_EQ(::mkdir(dst_dir.c_str(), 0700), 0);
    WriteBytes(source, "page bytes");
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    EXPECT_TRUE(ShellCopyOrMoveFile(nullptr, source, c.destination, false, false, c.move)) << c.what;
    EXPECT_EQ(ReadBytes(c.lands_at), "page bytes") << c.what;
    EXPECT_EQ(ModeOf(c.lands_at), 0640u) << c.what;
    EXPECT_EQ(Exists(source), !c.move) << c.what;
    EXPECT_EQ(NamesIn(dst_dir).size(), 1u) << c.what;  // no temporary left behind
  }
  EXPECT_TRUE(quiet.shown().empty());
}

TEST_F(CopyOrMove, AnExistingTargetIsReplacedOnlyWhenAllowed) {
  const std::string target = dst_dir + "/p01.jpg";
  WriteBytes(target, "older page");
  {
    ScopedMessageBoxAnswerer answers({MsgResult::No});
    // This is a move, so a No must keep the source as well as the old target.
    EXPECT_FALSE(ShellCopyOrMoveFile(nullptr, source, dst_dir, false, true, true));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(ReadBytes(target), "older page");
    EXPECT_TRUE(Exists(source));
  }
  {
    ScopedMessageBoxAnswerer answers({MsgResult::Yes});
    EXPECT_TRUE(ShellCopyOrMoveFile(nullptr, source, dst_dir, false, true, false));
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(ReadBytes(target), "page bytes");
  }
  // Without confirmation an existing file (here an empty export target) is
  // simply replaced.
  const std::string export_target = dst_dir + "/ratings.flr";
  WriteBytes(export_target, "");
  EXPECT_TRUE(ShellCopyOrMoveFile(nullptr, source, export_target, false, false, false));
  EXPECT_EQ(ReadBytes(export_target), "page bytes");
  EXPECT_TRUE(quiet.shown().empty());
}

TEST_F(CopyOrMove, AFailedCopyLeavesTheOldTargetWholeAndNoTemporary) {
  // 307200 bytes, so that the copy takes at least three reads and three writes. The fault below
  // lets the first two through; with fewer calls it would never fire and the copy would succeed.
  const std::string big(300 * 1024, 'p');
  WriteBytes(source, big);
  const std::string target = dst_dir + "/p01.jpg";
  WriteBytes(target, "older page");
  for (const FsOp failing : {FsOp::Open, FsOp::Read, FsOp::Write, FsOp::Sync, FsOp::Rename}) {
    int calls = 0;
    ScopedFsFault fault([&](FsOp op, const std::string&) {
      if (op != failing) return 0;
      // For Open, Sync and Rename the first call fails. For Read and Write the third does, when
      // the copy is already under way and a partial temporary has to be cleaned up.
      return (op == FsOp::Write || op == FsOp::Read) && ++calls < 3 ? 0 : ENOSPC;
    });
    ScopedMessageBoxAnswerer answers;
    EXPECT_FALSE(ShellCopyOrMoveFile(nullptr, source, dst_dir, false, false, false)) << int(failing);
    EXPECT_EQ(answers.shown().size(), 1u) << int(failing);  // the error box
    EXPECT_EQ(ReadBytes(target), "older page") << int(failing);
    EXPECT_EQ(NamesIn(dst_dir), std::set<std::string>{"p01.jpg"}) << int(failing);
    EXPECT_EQ(ReadBytes(source), big) << int(failing);
  }
}

// A symbolic link at the name a file is copied or moved to, whatever it
// points to, is an existing file: the question comes, "No" leaves it, "Yes"
// replaces the link itself. Nothing is written where it points, and a link
// to a folder is never taken for the folder to copy into. This holds for a
// full target name and for the name a file gets inside a destination folder.
TEST_F(CopyOrMove, ALinkAtTheTargetsNameIsAnExistingFileReplacedItself) {
  const std::string elsewhere = dir.File("Elsewhere");
  const std::string linked_file = elsewhere + "/theirs.jpg";
  struct Case {
    const char* what;
    std::string link_to;
  };
  // The last row is the subtle one: the link resolves to the source, yet it is treated as an
  // existing target and not as copying a file onto itself, so the question still comes.
  const Case cases[] = {
      {"link to a folder", elsewhere},
      {"link to a file", linked_file},
      {"dangling link", elsewhere + "/missing.jpg"},
      {"link to the source", source},
  };
  for (const Case& c : cases) {
    for (const bool to_name : {true, false}) {
      for (const bool move : {false, true}) {
        for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
          SCOPED_TRACE(std::string(c.what) + (to_name ? ", full name" : ", into a folder") +
                       (move ? ", move" : ", copy") + (answer == MsgResult::Yes ? ", yes" : ", no"));
          // remove_all deletes a link and does not follow it, so clearing dst_dir from the round
          // before leaves the linked file alone. Everything is rebuilt, since a Yes replaces the
          // link and a move takes the source.
          std::filesystem::remove_all(dst_dir);
          std::filesystem::remove_all(elsewhere);
          ASSERT_EQ(::mkdir(dst_dir.c_str(), 0700), 0);
          ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
          WriteBytes(linked_file, "their file");
          WriteBytes(source, "page bytes");
          const std::string target = dst_dir + "/p01.jpg";
          ASSERT_EQ(::symlink(c.link_to.c_str(), target.c_str()), 0);

          ScopedMessageBoxAnswerer answers({answer});
          const bool done = to_name ? ShellCopyOrMoveFileToName(nullptr, source, target, true, move)
                                    : ShellCopyOrMoveFile(nullptr, source, dst_dir, false, true, move);
          const bool yes = answer == MsgResult::Yes;
          EXPECT_EQ(done, yes);
          ASSERT_EQ(answers.shown().size(), 1u);
          EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Question);
          struct stat st {};
          // lstat looks at the name itself; stat would follow the link and could report a regular
          // file although the link is still there.
          ASSERT_EQ(::lstat(target.c_str(), &st), 0);
          EXPECT_EQ(S_ISREG(st.st_mode), yes) << "the link itself is replaced";
          if (yes) {
            EXPECT_EQ(ReadBytes(target), "page bytes");
          }
          // The source goes only after a Yes to a move, including when the link pointed at the
          // source.
          EXPECT_EQ(Exists(source), !(yes && move));
          EXPECT_EQ(NamesIn(elsewhere), std::set<std::string>{"theirs.jpg"}) << "nothing written where it points";
          EXPECT_EQ(ReadBytes(linked_file), "their file");
          EXPECT_EQ(NamesIn(dst_dir), std::set<std::string>{"p01.jpg"});
        }
      }
    }
  }
}

// A full target name is never a folder to copy into, and a folder at that
// name is not written into; onto the source itself nothing happens.
TEST_F(CopyOrMove, ToANameNeverCopiesIntoAFolder) {
  const std::string folder_name = dst_dir + "/p01.jpg";
  ASSERT_EQ(::mkdir(folder_name.c_str(), 0700), 0);
  {
    // A Yes is ready, but the one box is an error and not a question: a folder at the target's
    // name is not offered for replacement.
    ScopedMessageBoxAnswerer answers({MsgResult::Yes});
    EXPECT_FALSE(ShellCopyOrMoveFileToName(nullptr, source, folder_name, true, false));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].icon, MsgIcon::Critical);
  }
  EXPECT_TRUE(NamesIn(folder_name).empty());
  // Even as a move, the source onto its own name succeeds and keeps the file.
  EXPECT_TRUE(ShellCopyOrMoveFileToName(nullptr, source, source, true, true));
  EXPECT_EQ(ReadBytes(source), "page bytes");
  EXPECT_TRUE(ShellCopyOrMoveFileToName(nullptr, source, dst_dir + "/new.jpg", true, false));
  EXPECT_EQ(ReadBytes(dst_dir + "/new.jpg"), "page bytes");
  EXPECT_TRUE(quiet.shown().empty());
}

// Onto a share that refuses the no-replace rename, whatever it answers a
// hard link with (EROFS from file systems served by fusepy, EPERM), the
// page is copied or moved whole through the plain rename; nothing is asked
// or shown.
TEST_F(CopyOrMove, OntoAShareWithoutLinksOrRenameFlagsThePageLands) {
  testing::HungMount mount;
  // Where the mount cannot be made the test is skipped with the reason, not failed.
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  int round = 0;
  for (const auto writes : {testing::HungMount::Writes::kNoRenameFlags, testing::HungMount::Writes::kNoLinks,
                            testing::HungMount::Writes::kNoLinksReadOnly}) {
    for (const bool move : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(writes)) + (move ? " move" : " copy"));
      mount.AllowWrites(writes);
      // A new folder for each round keeps an earlier page out of the way; otherwise the existing
      // target would raise a question.
      const std::string share = mount.Quick() + "/" + std::to_string(++round);
      ASSERT_EQ(::mkdir(share.c_str(), 0755), 0);
      WriteBytes(source, "page bytes");
      EXPECT_TRUE(ShellCopyOrMoveFileToName(nullptr, source, share + "/p01.jpg", true, move));
      EXPECT_EQ(ReadBytes(share + "/p01.jpg"), "page bytes");
      EXPECT_EQ(NamesIn(share), std::set<std::string>{"p01.jpg"});
      EXPECT_EQ(Exists(source), !move);
    }
  }
  EXPECT_TRUE(quiet.shown().empty());
}

// Where the target's side refuses (a read-only share, a rename refused),
// the box names the target, not the page's source in the cache.
TEST_F(CopyOrMove, ARefusalOfTheTargetsSideNamesTheTarget) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  // Writing is opened up just long enough to make the folder; the loop then sets the mode each
  // case needs.
  mount.AllowWrites(testing::HungMount::Writes::kFull);
  const std::string share = mount.Quick() + "/pages";
  ASSERT_EQ(::mkdir(share.c_str(), 0755), 0);
  for (const bool faulted_rename : {false, true}) {
    for (const bool move : {false, true}) {
      SCOPED_TRACE(std::string(faulted_rename ? "rename refused" : "read-only share") + (move ? ", move" : ", copy"));
      // With kNoLinksReadOnly pages do land, as the test before shows, so the refusal that counts
      // is the injected EROFS on Rename. With kOff the share itself refuses.
      mount.AllowWrites(faulted_rename ? testing::HungMount::Writes::kNoLinksReadOnly
                                       : testing::HungMount::Writes::kOff);
      ScopedFsFault fault([&](FsOp op, const std::string&) { return faulted_rename && op == FsOp::Rename ? EROFS : 0; });
      ScopedMessageBoxAnswerer answers;
      EXPECT_FALSE(ShellCopyOrMoveFileToName(nullptr, source, share + "/p01.jpg", true, move));
      ASSERT_EQ(answers.shown().size(), 1u);
      const std::string& text = answers.shown()[0].text;
      EXPECT_NE(text.find(share + "/p01.jpg"), std::string::npos) << text;
      EXPECT_EQ(text.find(source), std::string::npos) << text;
      EXPECT_EQ(ReadBytes(source), "page bytes");
      // The four rounds share one folder, so this also confirms that the next round starts without
      // a target.
      EXPECT_TRUE(NamesIn(share).empty());
    }
  }
}

// The reason in the box is in the reader's language, whatever reason the
// file system gives.
TEST_F(CopyOrMove, TheReasonIsInTheReadersLanguage) {
  // The selected language outlives this test, so it is kept here and put back at the end for the
  // tests that follow.
  const int before = LanguageCatalogue().GetLanguageSelected();
  LanguageCatalogue().SetLanguageSelected(5);  // German
  for (const auto& [refusal, reason] : std::vector<std::pair<int, std::string>>{
           {EPERM, "Vorgang nicht zul\xC3\xA4ssig"}, {EROFS, "Dateisystem nur lesbar"}, {EACCES, "Zugriff verweigert"}}) {
    const int error = refusal;
    ScopedFsFault fault([error](FsOp op, const std::string&) { return op == FsOp::Open ? error : 0; });
    ScopedMessageBoxAnswerer answers;
    EXPECT_FALSE(ShellCopyOrMoveFile(nullptr, source, dst_dir, false, false, false));
    ASSERT_EQ(answers.shown().size(), 1u);
    // Only the tail is compared: colon, reason, full stop. For EROFS the text has to end in ":
    // Dateisystem nur lesbar.", so the reason must follow the selected language.
    EXPECT_TRUE(answers.shown()[0].text.ends_with(": " + reason + ".")) << answers.shown()[0].text;
  }
  LanguageCatalogue().SetLanguageSelected(before);
}

// Onto a share that refuses the no-replace rename, a link that fails for
// another reason than a file system without links (an I/O error, a full
// disk or quota, a refusal) fails the copy or move, naming the target,
// rather than falling to a plain rename that could replace a file made at
// the name meanwhile.
TEST_F(CopyOrMove, ALinkFailingOnAShareWithoutRenameFlagsNamesTheTarget) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AllowWrites(testing::HungMount::Writes::kNoRenameFlags);
  int round = 0;
  // EPERM and EROFS are absent because they stand for a file system without links, where the plain
  // rename is the accepted way.
  for (const int link_errno : {EIO, ENOSPC, EACCES, EDQUOT}) {
    for (const bool move : {false, true}) {
      SCOPED_TRACE(std::string(strerrorname_np(link_errno)) + (move ? ", move" : ", copy"));
      const std::string share = mount.Quick() + "/" + std::to_string(++round);
      ASSERT_EQ(::mkdir(share.c_str(), 0755), 0);
      const std::string target = share + "/p01.jpg";
      WriteBytes(source, "page bytes");
      // The path check ties the failure to the link made at the target's name; other links pass.
      ScopedFsFault fault(
          [&](FsOp op, const std::string& path) { return op == FsOp::Link && path == target ? link_errno : 0; });
      ScopedMessageBoxAnswerer answers;
      EXPECT_FALSE(ShellCopyOrMoveFileToName(nullptr, source, target, true, move));
      ASSERT_EQ(answers.shown().size(), 1u);
      const std::string& text = answers.shown()[0].text;
      EXPECT_NE(text.find(target), std::string::npos) << text;
      EXPECT_EQ(text.find(source), std::string::npos) << text;
      EXPECT_EQ(ReadBytes(source), "page bytes");
      // Also shows that a copy's temporary is removed after the link fails.
      EXPECT_TRUE(NamesIn(share).empty());
    }
  }
}

TEST_F(CopyOrMove, MoveAcrossFileSystemsCopiesThenDeletes) {
  struct stat here {}, shm {};
  // Equal device numbers mean a plain rename could do the move, and the copy-then-delete path
  // would not be tested, so such a system is skipped.
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
      ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system at /dev/shm";
  }
  // mkdtemp overwrites the six X in place with the name it chose, which is why the string is not
  // const.
  std::string other = "/dev/shm/folivant-move-XXXXXX";
  ASSERT_NE(::mkdtemp(other.data()), nullptr);
  EXPECT_TRUE(ShellCopyOrMoveFile(nullptr, source, other, false, false, true));
  EXPECT_EQ(ReadBytes(other + "/p01.jpg"), "page bytes");
  EXPECT_FALSE(Exists(source));
  // This folder lies outside the fixture's TempDir, so the test has to remove it itself.
  std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace folivant
