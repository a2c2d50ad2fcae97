// Closes handed to the closing threads on a share whose closes hang (the
// test mount holding only closes): the caller goes on at once, a close
// that waits holds up none of the others, and once the share answers
// every close is made.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/background_close.h"
#include "tests/support/hung_mount.h"
#include "tests/support/wait_until.h"

namespace folivant {
namespace {

// Whether descriptor `fd` of this process is open on `path`.
bool OpenOn(int fd, const std::string& path) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error) == path;
}

TEST(BackgroundCloseTest, AHeldCloseHoldsUpNeitherItsCallerNorTheOtherCloses) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/a.cbz", "a");
  mount.AddFile("slow/b.cbz", "b");
  mount.AddFile("quick/c.cbz", "c");
  const std::string quick = mount.Quick() + "/c.cbz";
  const int a = ::open((mount.Slow() + "/a.cbz").c_str(), O_RDONLY | O_CLOEXEC);
  const int b = ::open((mount.Slow() + "/b.cbz").c_str(), O_RDONLY | O_CLOEXEC);
  const int c = ::open(quick.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_GE(c, 0);

  mount.HoldCloses();
  // Made here, either close would wait for the release (or, on this
  // thread, be failed at once by the mount and counted).
  platform::CloseInBackground(a);
  platform::CloseInBackground(platform::UniqueFd(b));
  EXPECT_TRUE(mount.WaitForWaiting(2)) << "the two closes do not wait side by side";
  platform::CloseInBackground(c);
  EXPECT_TRUE(testing::WaitUntil([&] { return !OpenOn(c, quick); })) << "a close waited behind the held ones";
  EXPECT_FALSE(platform::WaitForBackgroundCloses(50)) << "a held close counts as made";
  EXPECT_EQ(mount.FromInterfaceThread(), 0) << "a close was made on the calling thread";

  mount.Release();
  EXPECT_TRUE(platform::WaitForBackgroundCloses()) << "a close was lost";
  EXPECT_EQ(mount.Waiting(), 0);
}

}  // namespace
}  // namespace folivant
