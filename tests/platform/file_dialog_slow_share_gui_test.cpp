// The open dialog on a share that is slow but answers (a FUSE mount of the
// test's own whose every request on "slow" answers a while after it came,
// and whose listings give no kinds, as many shares): a folder's entries are
// asked once per listing, side by side, their rows shown as they come; a
// sub-folder entered meanwhile or right after the listing is read without
// waiting for its parent; a dialog closed asks nothing more. And an entry
// that does not answer is shown as such whatever the type filter.
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/answering/mount_queue.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/message_box.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::HungMount;
using testing::ShownChooserRowType;
using Mode = FileChooserDialog::Mode;

bool WaitFor(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }

// How long the share takes to answer each request.
constexpr int kDelayMs = 100;
// The sub-folders of the folder listed.
constexpr int kFolders = 20;

std::string Name(int i) { return "d" + std::to_string(100 + i); }

class SlowShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    for (int i = 0; i < kFolders; ++i) {
      mount.AddFolder("slow/shelf/" + Name(i));
      rows.push_back(Name(i) + "/");
    }
    mount.AddFile("slow/shelf/" + Name(0) + "/inside.cbz", "x");
    mount.AddFolder("slow/other/control");
    mount.Delay(kDelayMs);
    // What one stat of an entry asks the share, asked off the interface
    // thread (whose requests the share refuses).
    std::thread([this] {
      struct stat info {};
      ::lstat((mount.Slow() + "/other/control").c_str(), &info);
    }).join();
    one_stat = mount.Described("slow/other/control");
  }

  // How many times each entry of the shelf was asked as a stat asks it.
  std::vector<int> Asked() const {
    std::vector<int> counts;
    for (int i = 0; i < kFolders; ++i) counts.push_back(mount.Described("slow/shelf/" + Name(i)));
    return counts;
  }
  std::vector<int> AskedTimes(int times) const { return std::vector<int>(kFolders, times * one_stat); }

  // Double-clicks the shelf's first sub-folder and waits until it is
  // listed and the share has no request left to answer.
  void EnterFirstFolder(FileChooserDialog& dialog) {
    const std::string entered = mount.Slow() + "/shelf/" + Name(0);
    ASSERT_TRUE(testing::DoubleClickChooserRow(dialog, Name(0)));
    ASSERT_TRUE(WaitFor([&] {
      return dialog.Folder() == entered && testing::ChooserRows(dialog) == std::vector<std::string>{"inside.cbz"};
    })) << dialog.Folder();
    ASSERT_TRUE(WaitFor([&] { return mount.Waiting() == 0; }));
  }

  testing::PrivateDesktopFolders desktop;
  HungMount mount;
  std::vector<std::string> rows;
  int one_stat = 0;
  ScopedMessageBoxAnswerer boxes;
};

// A listing asks each entry once, as many side by side as the share's
// mount runs questions at once: listed, left for a sub-folder and listed
// again on Back, each entry was asked twice. (The kernel asks a FUSE file
// system for names it has not met yet one at a time in a folder: the
// second listing, of names met, shows the entries asked side by side.)
TEST_F(SlowShareTest, EachEntryIsAskedOncePerListingSeveralAtATime) {
  ASSERT_GT(one_stat, 0);
  const std::string shelf = mount.Slow() + "/shelf";
  FileChooserDialog dialog(Mode::OpenOne, "Open", {{"Comic", "*.cbz"}}, 1, {shelf});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_TRUE(WaitFor([&] { return testing::ChooserRows(dialog) == rows; }));
  ASSERT_TRUE(WaitFor([&] { return mount.Waiting() == 0; }));
  EXPECT_EQ(Asked(), AskedTimes(1));
  ASSERT_NO_FATAL_FAILURE(EnterFirstFolder(dialog));
  const int entered = mount.Described("slow/shelf/" + Name(0));

  auto* back = dialog.findChild<QToolButton*>("backButton");
  ASSERT_NE(back, nullptr);
  back->click();
  EXPECT_TRUE(mount.WaitForWaiting(kMountRunning, 20000)) << "the entries were asked one at a time";
  EXPECT_TRUE(WaitFor([&] { return dialog.Folder() == shelf && testing::ChooserRows(dialog) == rows; }));
  EXPECT_TRUE(WaitFor([&] { return mount.Waiting() == 0; }));
  std::vector<int> expected = AskedTimes(2);
  expected[0] = entered + one_stat;
  EXPECT_EQ(Asked(), expected);
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  EXPECT_TRUE(boxes.shown().empty());
}

// Double-clicks the row named `name` as the list shows it now, without
// waiting for its folder's read; false when there is none.
bool DoubleClickShownRow(FileChooserDialog& dialog, const std::string& name) {
  const QModelIndex row = testing::ShownChooserRow(dialog, name);
  if (!row.isValid()) return false;
  testing::DoubleClickChooserIndex(dialog, row);
  return true;
}

// Back to the folder, then at once into one of its sub-folders: the
// folder's new read, no longer on view, asks no more of its entries, and
// the sub-folder is read.
TEST_F(SlowShareTest, ASubFolderEnteredAfterTheListingWaitsForNoReadOfItsParent) {
  const std::string shelf = mount.Slow() + "/shelf";
  FileChooserDialog dialog(Mode::OpenOne, "Open", {}, 1, {shelf});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_TRUE(WaitFor([&] { return testing::ChooserRows(dialog) == rows; }));
  ASSERT_NO_FATAL_FAILURE(EnterFirstFolder(dialog));

  auto* back = dialog.findChild<QToolButton*>("backButton");
  ASSERT_NE(back, nullptr);
  back->click();
  ASSERT_EQ(dialog.Folder(), shelf);
  // The folder's read asks its entries anew.
  const auto asked_again = [&] {
    int again = 0;
    for (int i = 1; i < kFolders; ++i) again += mount.Described("slow/shelf/" + Name(i)) > one_stat ? 1 : 0;
    return again;
  };
  ASSERT_TRUE(WaitFor([&] { return asked_again() > 0; }));
  const std::string entered = shelf + "/" + Name(5);
  // Double-clicked at once, while the folder is still read.
  ASSERT_TRUE(DoubleClickShownRow(dialog, Name(5)));
  const int when_left = asked_again();
  EXPECT_TRUE(WaitFor([&] { return dialog.Folder() == entered && testing::ChooserRows(dialog).empty(); }))
      << dialog.Folder();
  EXPECT_TRUE(WaitFor([&] { return mount.Waiting() == 0; }));
  // A while for a read that would go on to ask its next entries.
  QTest::qWait(kDelayMs * 10);
  EXPECT_TRUE(WaitFor([&] { return mount.Waiting() == 0; }));
  // Those on their way when it was left end; no more are asked.
  EXPECT_LE(asked_again(), when_left + kMountRunning) << "the folder left went on being read";
  EXPECT_LT(asked_again(), kFolders - 1) << "the folder left was read to its end";
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

// The number of the shelf's entries asked so far.
int EntriesAsked(const HungMount& mount) {
  int asked = 0;
  for (int i = 0; i < kFolders; ++i) asked += mount.Described("slow/shelf/" + Name(i)) > 0 ? 1 : 0;
  return asked;
}

// The rows of the entries answered show while the others are still asked
// (here the second half of them does not answer); a sub-folder entered then
// is read, and the rest of its parent's entries, no longer on view, are not
// asked: the parent's read ends with those on their way. (The share, as
// many, lists no kinds: its listing tells no row until its entry is asked.)
TEST_F(SlowShareTest, RowsShowAsTheyComeAndASubFolderEnteredMeanwhileIsReadFirst) {
  const std::string shelf = mount.Slow() + "/shelf";
  for (int i = kFolders / 2; i < kFolders; ++i) mount.HoldEntry("slow/shelf/" + Name(i));
  FileChooserDialog dialog(Mode::OpenOne, "Open", {}, 1, {shelf});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* model = qobject_cast<FolderModel*>(testing::ChooserList(dialog).model());
  ASSERT_NE(model, nullptr);
  // The entries are asked in the folder's order, and the first half
  // answers; the listing cannot end while an entry of the second waits.
  // (The kernel asks a FUSE file system for one new name of a folder at a
  // time: the one held first keeps the others taken meanwhile from it.)
  const auto held_asked = [&] {
    int asked = 0;
    for (int i = kFolders / 2; i < kFolders; ++i) asked += mount.Described("slow/shelf/" + Name(i)) > 0 ? 1 : 0;
    return asked;
  };
  ASSERT_TRUE(WaitFor([&] { return held_asked() > 0; }));
  EXPECT_TRUE(WaitFor([&] { return testing::ShownChooserRow(dialog, Name(0)).isValid(); }))
      << "no row showed before every entry was answered";
  EXPECT_TRUE(model->IsLoading(shelf));
  const std::string last = "slow/shelf/" + Name(kFolders - 1);
  EXPECT_EQ(mount.Described(last), 0);

  const std::string entered = shelf + "/" + Name(0);
  ASSERT_TRUE(DoubleClickShownRow(dialog, Name(0)));
  EXPECT_EQ(dialog.Folder(), entered);
  EXPECT_TRUE(model->IsLoading(shelf)) << "the folder's read ended before its held entries answered";
  const int when_left = EntriesAsked(mount);
  mount.Release();
  mount.Delay(kDelayMs);
  EXPECT_TRUE(WaitFor([&] {
    return dialog.Folder() == entered && testing::ChooserRows(dialog) == std::vector<std::string>{"inside.cbz"};
  })) << dialog.Folder();
  // The read of the folder left ends; one that went on would ask its next
  // entries before.
  EXPECT_TRUE(WaitFor([&] { return !model->IsLoading(shelf); }));
  EXPECT_TRUE(WaitFor([&] { return mount.Waiting() == 0; }));
  // Those on their way when it was left end; no more are asked.
  EXPECT_LE(EntriesAsked(mount), when_left + kMountRunning) << "the folder left went on being read";
  EXPECT_EQ(mount.Described(last), 0);
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  EXPECT_TRUE(boxes.shown().empty());
}

// Once the dialog is closed, the share is asked nothing more for it: the
// entries on their way end, and no other is asked.
TEST_F(SlowShareTest, ADialogClosedAsksNothingMore) {
  const std::string shelf = mount.Slow() + "/shelf";
  const auto entries_asked = [&] { return EntriesAsked(mount); };
  int when_closed = 0;
  {
    FileChooserDialog dialog(Mode::OpenOne, "Open", {}, 1, {shelf});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Closed while its entries are asked.
    ASSERT_TRUE(WaitFor([&] { return mount.Described("slow/shelf/" + Name(0)) > 0; }));
    dialog.reject();
    when_closed = entries_asked();
  }
  // A while for a read that would go on to ask its next entries.
  QTest::qWait(kDelayMs * 20);
  EXPECT_TRUE(WaitFor([&] { return mount.Waiting() == 0; }));
  // Each thread asking an entry when the dialog closed may have taken one
  // more before it looked.
  EXPECT_LE(entries_asked(), when_closed + kMountRunning) << "the share was asked after the dialog closed";
  EXPECT_LT(entries_asked(), kFolders) << "every entry was asked for a dialog gone";
}

// HOME/nas, a link to a share that answers nothing, is shown as not
// answering under the comic filter too: it may be a folder.
TEST(NotAnsweringRowTest, ShowsWhateverTheTypeFilter) {
  testing::PrivateDesktopFolders desktop;
  HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  const std::string home = std::getenv("HOME");
  std::filesystem::create_directory_symlink(mount.Slow(), home + "/nas");
  std::ofstream(home + "/a.cbz") << "x";
  std::ofstream(home + "/notes.txt") << "x";
  mount.Hold();
  ScopedMessageBoxAnswerer boxes;
  FileChooserDialog dialog(Mode::OpenOne, "Open", {{"Comic", "*.cbz"}, {"All", "*"}}, 1, {home});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(WaitFor([&] { return ShownChooserRowType(dialog, "nas") == "Not answering"; }))
      << ::testing::PrintToString(testing::ChooserRows(dialog));
  EXPECT_EQ(ShownChooserRowType(dialog, "notes.txt"), "") << "the filter let another file through";
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  mount.Release();
  EXPECT_TRUE(WaitFor([&] { return ShownChooserRowType(dialog, "nas") == "Folder"; }));
}

}  // namespace
}  // namespace folivant::platform
