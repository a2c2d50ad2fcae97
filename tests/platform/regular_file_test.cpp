/*
 * Checks which paths open as regular files and which errno explains a file that cannot be read.
 * Every test starts from a fresh temporary folder with a file, a folder, a pipe, a bound socket
 * and two symlinks, and adds what else it needs. The errors come from three places: the real state
 * of the folder, a fault injected for one path, and a run as an unprivileged user.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/fs_fault.h"
#include "tests/support/named_pipe.h"
#include "tests/support/test_support.h"
#include "tests/support/unprivileged_user.h"

namespace folivant::platform {
namespace {

using folivant::testing::CallWithPipeDeadline;
using folivant::testing::MakeNamedPipe;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

// A listening Unix socket bound at `path`; its descriptor (kept open by the
// caller), or -1.
int BindSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) return -1;
  // The copy takes the terminating null along, which is why a path as long as sun_path is refused
  // above: with Linux's 108 bytes the longest that fits has 107 characters.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir_.File("page.cbz"), "PK content");
    std::filesystem::create_directory(dir_.File("folder.cbz"));
    ASSERT_TRUE(MakeNamedPipe(dir_.File("pipe.cbz")));
    socket_ = BindSocket(dir_.File("socket.cbz"));
    ASSERT_GE(socket_, 0);
    std::filesystem::create_symlink(dir_.File("page.cbz"), dir_.File("link.cbz"));
    std::filesystem::create_symlink(dir_.File("pipe.cbz"), dir_.File("link to pipe.cbz"));
  }
  // GoogleTest runs this even after a failed assertion in SetUp; if the bind failed, socket_ is -1
  // and close just returns EBADF.
  void TearDown() override { ::close(socket_); }

  TempDir dir_;
  int socket_ = -1;
};

TEST_F(RegularFileTest, OpensOnlyRegularFilesAndNeverWaits) {
  struct Case {
    std::string path;
    bool opens;
    bool special;
  };
  // Not opening and being special are separate answers: a folder, a missing path and an empty one
  // are neither opened nor special, while a symlink counts as what it points to.
  const Case cases[] = {
      {dir_.File("page.cbz"), true, false},
      {dir_.File("link.cbz"), true, false},
      {dir_.File("folder.cbz"), false, false},
      {dir_.File("pipe.cbz"), false, true},
      {dir_.File("link to pipe.cbz"), false, true},
      {dir_.File("socket.cbz"), false, true},
      {"/dev/null", false, true},
      {"/dev/zero", false, true},
      {dir_.File("missing.cbz"), false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    bool returned = false;
    // A plain read-only open of a pipe waits until a writer comes, so the call runs under a
    // deadline and a hang shows up as a failed check.
    const bool opened = CallWithPipeDeadline(
        dir_.File("pipe.cbz"), [&] { return OpenRegularFile(c.path).ok(); }, returned);
    EXPECT_TRUE(returned) << "the open waited";
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(IsSpecialFile(c.path), c.special);
  }
}

TEST_F(RegularFileTest, DescriptorReadsTheFileBlockingAndClosesOnExec) {
  const UniqueFd fd = OpenRegularFile(dir_.File("link.cbz"));
  ASSERT_TRUE(fd.ok());
  // F_GETFL gives the status flags and access mode, F_GETFD the close-on-exec flag; neither call
  // reports the other's.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  EXPECT_EQ(flags & O_NONBLOCK, 0);
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  EXPECT_NE(::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);
  // The text is 10 bytes, so the zeroed 16-byte buffer keeps a null after it for the string
  // comparison.
  char bytes[16] = {};
  ASSERT_EQ(::read(fd.get(), bytes, sizeof bytes), 10);
  EXPECT_STREQ(bytes, "PK content");
}

TEST_F(RegularFileTest, ExtraFlagsApply) {
  // O_NOFOLLOW fails the open when the last part of the path is a symlink, so the same page opens
  // by its own name only.
  EXPECT_FALSE(OpenRegularFile(dir_.File("link.cbz"), O_NOFOLLOW).ok());
  EXPECT_TRUE(OpenRegularFile(dir_.File("page.cbz"), O_NOFOLLOW).ok());
}

// Why a file cannot be read: what the open or the first read gave, from
// the system or the fault layer; nothing for a file that reads, however
// short, and nothing for what is no file (that is asked elsewhere).
TEST_F(RegularFileTest, ReadErrorTellsWhyAFileCannotBeRead) {
  WriteBytes(dir_.File("empty.cbz"), "");
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {dir_.File("page.cbz"), 0},        {dir_.File("link.cbz"), 0},          {dir_.File("empty.cbz"), 0},
      {dir_.File("folder.cbz"), 0},      {dir_.File("missing.cbz"), ENOENT},
      {dir_.File("page.cbz/x"), ENOTDIR},
  };
  for (const Case& c : cases) EXPECT_EQ(FileReadError(c.path), c.error) << c.path;

  for (const FsOp failing : {FsOp::Open, FsOp::Read}) {
    const std::string page = dir_.File("page.cbz");
    // The fault hits one operation on one path and lasts for this pass of the loop; 0 lets a call
    // through, so the empty file still reads without error while the page gives EIO.
    const ScopedFsFault fault([&](FsOp op, const std::string& path) { return op == failing && path == page ? EIO : 0; });
    EXPECT_EQ(FileReadError(page), EIO) << static_cast<int>(failing);
    EXPECT_EQ(FileReadError(dir_.File("empty.cbz")), 0);
  }
}

// A file whose mode keeps its reader out, read by a user that is not root
// (root reads it whatever its mode).
TEST_F(RegularFileTest, ReadErrorOfAFileTheModeKeepsOut) {
  // The other user must be able to search the folder, or EACCES could come from the path instead
  // of the file's mode.
  folivant::testing::LetEveryUserThrough(dir_.path());
  const std::string locked = dir_.File("locked.cbz");
  WriteBytes(locked, "PK locked");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir_.File("page.cbz").c_str(), 0644), 0);
  EXPECT_EQ(folivant::testing::RunAsUnprivilegedUser([&] { return FileReadError(locked); }), EACCES);
  EXPECT_EQ(folivant::testing::RunAsUnprivilegedUser([&] { return FileReadError(dir_.File("page.cbz")); }), 0);
}

}  // namespace
}  // namespace folivant::platform
