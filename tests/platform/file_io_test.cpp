#include "platform/file_io.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/fs_fault.h"
#include "tests/support/named_pipe.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

size_t EntriesIn(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(WriteFileAtomically, ReplacesContentAndKeepsMode) {
  TempDir dir;
  const std::string f = dir.File("list.flp");
  WriteBytes(f, "old");
  ASSERT_EQ(::chmod(f.c_str(), 0600), 0);
  ASSERT_TRUE(WriteFileAtomically(f, "new content"));
  EXPECT_EQ(ReadBytes(f), "new content");
  struct stat st;
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);  // no temporary left behind
}

TEST(WriteFileAtomically, FailureAtAnyStepLeavesTheOldFileWhole) {
  // A large payload so the write goes out in several chunks and the fault can
  // strike in the middle.
  const std::string payload(300 * 1024, 'x');
  for (FsOp failing : {FsOp::Open, FsOp::Write, FsOp::Sync, FsOp::Rename}) {
    TempDir dir;
    const std::string f = dir.File("folivant.cfg");
    WriteBytes(f, "previous\r\n");
    int writes = 0;
    ScopedFsFault fault([&](FsOp op, const std::string&) {
      if (op != failing) return 0;
      if (op == FsOp::Write && ++writes < 3) return 0;  // fail the third chunk
      return ENOSPC;
    });
    EXPECT_FALSE(WriteFileAtomically(f, payload)) << int(failing);
    EXPECT_EQ(ReadBytes(f), "previous\r\n") << int(failing);
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << int(failing);
  }
}

// While the bytes go out, the temporary beside the target carries the
// program's temporary mark and is held under an exclusive lock, so that a
// start-up clean-up of another instance leaves a live write alone; once the
// write is done the lock is gone with the temporary.
TEST(WriteFileAtomically, TheTemporaryIsMarkedAndLockedWhileWritten) {
  TempDir dir;
  const std::string f = dir.File("folivant.cfg");
  WriteBytes(f, "previous\r\n");
  std::vector<std::string> temporaries;
  int lock_result = 0;
  int lock_error = 0;
  ScopedFsFault watch([&](FsOp op, const std::string&) {
    if (op != FsOp::Write || !temporaries.empty()) return 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "folivant.cfg") temporaries.push_back(name);
    }
    if (temporaries.size() != 1) return 0;
    // Another open file description of the same file, as another process has.
    const int fd = ::open(dir.File(temporaries[0]).c_str(), O_RDONLY | O_CLOEXEC);
    lock_result = ::flock(fd, LOCK_EX | LOCK_NB);
    lock_error = errno;
    ::close(fd);
    return 0;
  });
  ASSERT_TRUE(WriteFileAtomically(f, "new\r\n"));
  ASSERT_EQ(temporaries.size(), 1u);
  EXPECT_TRUE(temporaries[0].starts_with("folivant.cfg.fltmp-")) << temporaries[0];
  EXPECT_TRUE(IsWriteTemporaryName(temporaries[0])) << temporaries[0];
  EXPECT_EQ(lock_result, -1) << "the temporary was not locked";
  EXPECT_EQ(lock_error, EWOULDBLOCK);
  EXPECT_EQ(ReadBytes(f), "new\r\n");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(WriteFileAtomically, TemporaryNamesHaveOneExactForm) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {"folivant.cfg.fltmp-Ab12Cd", true},
      {"managcbstate.flr.fltmp-000000", true},
      {"x.fltmp-zzzzzz", true},
      {".fltmp-Ab12Cd", false},  // no target name before the mark
      {"folivant.cfg.fltmp-Ab12C", false},  // five random characters
      {"folivant.cfg.fltmp-Ab12Cde", false},  // seven
      {"folivant.cfg.fltmp-Ab_2Cd", false},
      {"folivant.cfg.fltmp-Ab12C.", false},
      {"folivant.cfg.fltmp-Ab12C\xc3\xa9", false},
      {"folivant.cfg.Ab12Cd", false},  // a plain mkstemp suffix says nothing
      {"folivant.cfg.fltmp.Ab12Cd", false},
      {"cover.fltmp.jpg", false},  // a page still being extracted
      {"folivant.cfg", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWriteTemporaryName(c.name), c.temporary) << c.name;
}

TEST(WriteFileAtomically, WritesThroughASymlinkToItsTarget) {
  TempDir dir;
  const std::string real = dir.File("real.cfg");
  const std::string link = dir.File("link.cfg");
  WriteBytes(real, "a");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomically(link, "b"));
  EXPECT_EQ(ReadBytes(real), "b");
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(WriteFileAtomically, ReplacingALinkLeavesWhatItPointsToAlone) {
  TempDir dir;
  TempDir elsewhere;
  const std::string target = elsewhere.File("target");
  const std::string link = dir.File("ActiveWindow.Handle");
  const std::string dangling = dir.File("dangling");
  WriteBytes(target, "precious");
  ::chmod(target.c_str(), 0400);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.File("missing").c_str(), dangling.c_str()), 0);

  ASSERT_TRUE(WriteFileAtomically(link, "123", LinkAtPath::kReplaceLink));
  ASSERT_TRUE(WriteFileAtomically(dangling, "456", LinkAtPath::kReplaceLink));

  EXPECT_EQ(ReadBytes(target), "precious");
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("missing")));
  for (const std::string& path : {link, dangling}) {
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
    // The new file does not take the mode of the file that was linked.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~CurrentUmask()) << path;
  }
  EXPECT_EQ(ReadBytes(link), "123");
  EXPECT_EQ(ReadBytes(dangling), "456");
  EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST(WriteFileAtomically, RefusesAFolderAndAMissingParent) {
  TempDir dir;
  EXPECT_FALSE(WriteFileAtomically(dir.path(), "x"));
  EXPECT_FALSE(WriteFileAtomically(dir.File("no/such/file"), "x"));
}

// The node that stands at `path` itself: 'l' link, 'p' named pipe, 's'
// socket, 'f' regular file, '?' nothing.
char NodeAt(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return '?';
  if (S_ISLNK(st.st_mode)) return 'l';
  if (S_ISFIFO(st.st_mode)) return 'p';
  if (S_ISSOCK(st.st_mode)) return 's';
  return S_ISREG(st.st_mode) ? 'f' : 'o';
}

// Only a regular file is ever replaced. A named pipe or a socket, at the
// path or at the end of a link there, stays what it is: the write fails, as
// for a file that may not be written, and leaves no temporary. Replacing a
// link (kReplaceLink) still replaces the link, never what it points to.
TEST(WriteFileAtomically, NeverReplacesAPipeOrASocket) {
  struct Case {
    const char* what;
    bool socket;  // else a named pipe
    bool linked;  // the path is a link to the node, else the node itself
    LinkAtPath links;
    bool written;
  } cases[] = {
      {"link to a pipe", false, true, LinkAtPath::kWriteTarget, false},
      {"link to a socket", true, true, LinkAtPath::kWriteTarget, false},
      {"pipe", false, false, LinkAtPath::kWriteTarget, false},
      {"socket", true, false, LinkAtPath::kWriteTarget, false},
      {"pipe, link replaced", false, false, LinkAtPath::kReplaceLink, false},
      {"link to a pipe, link replaced", false, true, LinkAtPath::kReplaceLink, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TempDir elsewhere;
    const std::string path = dir.File("folivant.cfg");
    const std::string node = c.linked ? elsewhere.File("node") : path;
    ASSERT_TRUE(c.socket ? folivant::testing::MakeSocketFile(node) : folivant::testing::MakeNamedPipe(node));
    if (c.linked) {
      ASSERT_EQ(::symlink(node.c_str(), path.c_str()), 0);
    }
    bool returned = false;
    const bool written = folivant::testing::CallWithPipeDeadline(
        node, [&] { return WriteFileAtomically(path, "settings", c.links); }, returned);
    EXPECT_TRUE(returned);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(NodeAt(node), c.socket ? 's' : 'p') << "the node itself stays";
    if (c.linked) {
      EXPECT_EQ(NodeAt(path), c.written ? 'f' : 'l');
    }
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary is left";
  }
}

// A reader's dotfiles set-up made before the first run: the program's file
// is a link (or a chain of them) to a file that does not exist yet in
// another folder. A write creates the file at the chain's end and leaves
// every link a link; when the end's folder is missing, or the chain is a
// loop, the write fails and nothing is made anywhere. An append does the
// same, so every store treats such a link alike.
TEST(WriteFileAtomically, ALinkToAFileNotMadeYetCreatesItThere) {
  struct Case {
    const char* what;
    // The link text at config/folivant.cfg, and of a second link at
    // hop/next when not empty; "@" stands for the temporary folder.
    const char* first;
    const char* second;
    bool written;
  } cases[] = {
      {"absolute target", "@/dotfiles/folivant.cfg", "", true},
      {"relative target", "../dotfiles/folivant.cfg", "", true},
      {"relative target through a relative folder", "../hop/../dotfiles/./folivant.cfg", "", true},
      {"chain of two links", "@/hop/next", "../dotfiles/folivant.cfg", true},
      {"chain of two links, the second absolute", "../hop/next", "@/dotfiles/folivant.cfg", true},
      {"target folder missing", "@/dotfiles/missing/folivant.cfg", "", false},
      {"chain to a missing folder", "../hop/next", "../nowhere/folivant.cfg", false},
      {"loop", "../hop/next", "@/config/folivant.cfg", false},
  };
  for (const bool append : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(append ? "append, " : "rewrite, ") + c.what);
      TempDir dir;
      for (const char* folder : {"config", "dotfiles", "hop"}) std::filesystem::create_directory(dir.File(folder));
      const auto text = [&](std::string link) {
        if (!link.empty() && link[0] == '@') link.replace(0, 1, dir.path());
        return link;
      };
      const std::string path = dir.File("config/folivant.cfg");
      ASSERT_EQ(::symlink(text(c.first).c_str(), path.c_str()), 0);
      if (*c.second != '\0') {
        ASSERT_EQ(::symlink(text(c.second).c_str(), dir.File("hop/next").c_str()), 0);
      }
      const bool written =
          append ? AppendToFile(path, "settings\r\n") : WriteFileAtomically(path, "settings\r\n");
      EXPECT_EQ(written, c.written);
      EXPECT_EQ(NodeAt(path), 'l') << "the link was replaced";
      if (*c.second != '\0') {
        EXPECT_EQ(NodeAt(dir.File("hop/next")), 'l') << "the second link was replaced";
      }
      const std::string made = dir.File("dotfiles/folivant.cfg");
      EXPECT_EQ(NodeAt(made), c.written ? 'f' : '?');
      if (c.written) {
        EXPECT_EQ(ReadBytes(made), "settings\r\n");
        EXPECT_EQ(ReadBytes(path), "settings\r\n");
        struct stat st {};
        EXPECT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~CurrentUmask());
      }
      EXPECT_EQ(EntriesIn(dir.File("config")), 1u) << "a temporary or a file beside the link";
      EXPECT_EQ(EntriesIn(dir.File("dotfiles")), c.written ? 1u : 0u) << "a temporary left";
      EXPECT_EQ(EntriesIn(dir.File("hop")), *c.second != '\0' ? 1u : 0u);
      EXPECT_EQ(EntriesIn(dir.path()), 3u) << "nothing made beside the folders";
    }
  }
}

// An append neither waits on a named pipe nor writes into one or a socket.
TEST(AppendToFile, RefusesAPipeOrASocketBehindALink) {
  for (const bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "socket" : "pipe");
    TempDir dir;
    const std::string node = dir.File("node");
    const std::string link = dir.File("log.txt");
    ASSERT_TRUE(socket ? folivant::testing::MakeSocketFile(node) : folivant::testing::MakeNamedPipe(node));
    ASSERT_EQ(::symlink(node.c_str(), link.c_str()), 0);
    bool returned = false;
    const bool appended =
        folivant::testing::CallWithPipeDeadline(node, [&] { return AppendToFile(link, "line\r\n"); }, returned);
    EXPECT_TRUE(returned) << "the append waited on the pipe";
    EXPECT_FALSE(appended);
    EXPECT_EQ(NodeAt(node), socket ? 's' : 'p');
    EXPECT_EQ(NodeAt(link), 'l');
  }
}

TEST(ReadWholeFile, ReadsBytesAndReportsFailures) {
  TempDir dir;
  std::string out = "untouched";
  EXPECT_FALSE(ReadWholeFile(dir.File("missing"), out));
  EXPECT_FALSE(ReadWholeFile(dir.path(), out));
  EXPECT_EQ(out, "untouched");
  const std::string bytes("a\0b\r\n\xff", 6);
  WriteBytes(dir.File("f"), bytes);
  ASSERT_TRUE(ReadWholeFile(dir.File("f"), out));
  EXPECT_EQ(out, bytes);
  {
    ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::Read ? EIO : 0; });
    std::string other = "kept";
    EXPECT_FALSE(ReadWholeFile(dir.File("f"), other));
    EXPECT_EQ(other, "kept");
  }
}

// A named pipe at the path is no file to read: the read neither waits for a
// writer nor takes what one writes.
TEST(ReadWholeFile, NamedPipeIsUnreadableAtOnce) {
  TempDir dir;
  const std::string pipe = dir.File("page.jpg");
  ASSERT_TRUE(folivant::testing::MakeNamedPipe(pipe));
  std::string out = "untouched";
  bool returned = false;
  const bool read = folivant::testing::CallWithPipeDeadline(pipe, [&] { return ReadWholeFile(pipe, out); }, returned);
  EXPECT_TRUE(returned) << "the read waited on the pipe";
  EXPECT_FALSE(read);
  EXPECT_EQ(out, "untouched");
}

TEST(AppendToFile, CreatesThenAppends) {
  TempDir dir;
  const std::string f = dir.File("log");
  ASSERT_TRUE(AppendToFile(f, "one\r\n"));
  ASSERT_TRUE(AppendToFile(f, "two\r\n"));
  EXPECT_EQ(ReadBytes(f), "one\r\ntwo\r\n");
  EXPECT_TRUE(RemoveFile(f));
  EXPECT_FALSE(RemoveFile(f));
}

TEST(ScopedFileLock, NeverOpensThroughALink) {
  TempDir dir;
  TempDir elsewhere;
  const std::string lock = dir.File("ActiveWindow.lock");
  ASSERT_EQ(::symlink(elsewhere.File("created").c_str(), lock.c_str()), 0);
  {
    ScopedFileLock held(lock);
    EXPECT_FALSE(held.locked());
  }
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("created")));
}

TEST(ScopedFileLock, ExcludesASecondHolderUntilReleased) {
  TempDir dir;
  const std::string lock = dir.File(".lock");
  auto lock_held_elsewhere = [&] {
    // A child process tries a non-blocking lock; exit code 1 means it was held.
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(lock.c_str(), O_RDWR);
      ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WEXITSTATUS(status) == 1;
  };
  {
    ScopedFileLock held(lock);
    ASSERT_TRUE(held.locked());
    EXPECT_TRUE(lock_held_elsewhere());
  }
  EXPECT_FALSE(lock_held_elsewhere());
}

TEST(Clock, FakeClockOverridesAndRestores) {
  Clock& real = GetClock();
  FakeClock fake;
  {
    ScopedClockOverride use(&fake);
    const auto t0 = GetClock().MonotonicMs();
    fake.AdvanceMs(250);
    EXPECT_EQ(GetClock().MonotonicMs() - t0, 250);
  }
  EXPECT_EQ(&GetClock(), &real);
}

TEST(ReplaceFileThrough, KeepsTheModeAndNeverFollowsALinkAtTheTemporary) {
  TempDir dir;
  TempDir outside;
  const std::string f = dir.File("page.jpg");
  const std::string tmp = dir.File("page.fltmp.jpg");
  const std::string victim = outside.File("victim");
  WriteBytes(f, "old");
  ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
  WriteBytes(victim, "untouched");
  // A link planted at the temporary's name (or left by anyone) is removed,
  // not written through.
  ASSERT_EQ(::symlink(victim.c_str(), tmp.c_str()), 0);
  ASSERT_TRUE(ReplaceFileThrough(f, tmp, "new"));
  EXPECT_EQ(ReadBytes(f), "new");
  EXPECT_EQ(ReadBytes(victim), "untouched");
  struct stat st;
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

// A link at the path is replaced by the new file, as a rewrite with
// kReplaceLink does: the file it points to keeps its bytes, and its mode is
// not lent to the new file.
TEST(ReplaceFileThrough, ALinkAtThePathIsReplacedWithoutLendingItsTargetsMode) {
  TempDir dir;
  TempDir outside;
  const std::string link = dir.File("page.jpg");
  const std::string target = outside.File("page.jpg");
  WriteBytes(target, "theirs");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const unsigned default_mode = 0666 & ~mask;
  ASSERT_NE(default_mode, 0600u);
  ASSERT_TRUE(ReplaceFileThrough(link, dir.File("page.fltmp.jpg"), "new"));
  EXPECT_EQ(ReadBytes(link), "new");
  EXPECT_EQ(ReadBytes(target), "theirs");
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, default_mode);
}

// What may be at the temporary's name before a save: a file left by a save
// that crashed is removed; anything else is not the program's to delete, and
// the save fails leaving it and the file as they were.
TEST(ReplaceFileThrough, OnlyAFileLeftAtTheTemporaryIsRemoved) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool saved;
  } cases[] = {
      {"leftover file", [](const std::string& tmp) { WriteBytes(tmp, "half"); }, true},
      {"named pipe", [](const std::string& tmp) { ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0); }, false},
      {"folder", [](const std::string& tmp) { ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string f = dir.File("page.jpg");
    const std::string tmp = dir.File("page.fltmp.jpg");
    WriteBytes(f, "old");
    c.make(tmp);
    EXPECT_EQ(ReplaceFileThrough(f, tmp, "new"), c.saved);
    EXPECT_EQ(ReadBytes(f), c.saved ? "new" : "old");
    struct stat st;
    EXPECT_EQ(::lstat(tmp.c_str(), &st) == 0, !c.saved) << "only a leftover file goes";
  }
}

}  // namespace
}  // namespace folivant::platform
