// A mount that does not answer, reached through a symbolic link in a
// healthy folder (a FUSE mount of the test's own, held): paths typed
// through the link into a dialog's Look in hold back no folder of the
// mount the link lies on. A healthy folder is listed while the mount
// hangs, the interface thread never asks the mount, and the threads stay
// few and go once it answers.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/answering/mount_queue.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/message_box.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::HungMount;
using testing::InterfaceLatency;
using testing::ThreadCount;

bool WaitFor(const std::function<bool()>& condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }

// Threads of the program's own that come and go (Qt's, the latency
// watcher's markers, the queue's grace watch).
constexpr int kSlack = 4;

TEST(LinkedMountTest, PathsTypedThroughALinkToAHungMountHoldNoHealthyFolderBack) {
  testing::PrivateDesktopFolders desktop;
  HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  constexpr int kTyped = 5;
  std::string relative = "slow";
  for (int i = 1; i <= kTyped; ++i) {
    relative += "/d" + std::to_string(i);
    mount.AddFolder(relative);
  }
  const std::string home = std::getenv("HOME");
  const std::string link = home + "/nas";
  std::filesystem::create_directory_symlink(mount.Root(), link);
  const std::string comics = home + "/comics";
  std::filesystem::create_directory(comics);
  const std::vector<std::string> files{"a.cbz", "b.cbz", "c.cbz"};
  for (const std::string& name : files) std::ofstream(comics + "/" + name) << "x";

  ScopedMessageBoxAnswerer boxes;
  FileChooserDialog dialog(FileChooserDialog::Mode::OpenOne, "Open", {}, 1, {home});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  testing::WaitListed(dialog);
  auto* look_in = dialog.findChild<QLineEdit*>("folderEdit");
  ASSERT_NE(look_in, nullptr);

  const int before = ThreadCount();
  mount.Hold();
  InterfaceLatency latency;
  look_in->setFocus();
  look_in->clear();
  QTest::keyClicks(look_in, QString::fromStdString(link + "/slow"));
  std::string typed = link + "/slow";
  for (int i = 1; i <= kTyped; ++i) {
    const std::string name = "/d" + std::to_string(i);
    typed += name;
    QTest::keyClicks(look_in, QString::fromStdString(name) + "/");
    QTest::keyClick(look_in, Qt::Key_Return);
  }
  ASSERT_TRUE(mount.WaitForWaiting(1));

  // Then the healthy folder, typed and entered the same way.
  look_in->clear();
  QTest::keyClicks(look_in, QString::fromStdString(comics));
  QTest::keyClick(look_in, Qt::Key_Return);
  // Watched from here, where the test's own steps (the typing) are done and
  // it runs the event loop.
  latency.Reset();
  EXPECT_TRUE(WaitFor([&] { return dialog.Folder() == comics; })) << dialog.Folder();
  std::vector<std::string> rows;
  EXPECT_TRUE(WaitFor([&] {
    const QModelIndex root = testing::ChooserList(dialog).rootIndex();
    if (testing::ChooserList(dialog).model()->rowCount(root) != static_cast<int>(files.size())) return false;
    rows = testing::ChooserRows(dialog);
    return true;
  }));
  EXPECT_EQ(rows, files);
  EXPECT_GT(mount.Waiting(), 0) << "listed while the mount still hangs";
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
  const int held = ThreadCount();
  EXPECT_LE(held, before + 2 * kMountRunning + kSlack) << "threads before: " << before;

  mount.Release();
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= before + kSlack; })) << ThreadCount() << " vs " << before;
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace folivant::platform
