// A mount that does not answer, reached through a symbolic link in a
// healthy folder (a FUSE mount of the test's own, held): paths typed
// through the link into a dialog's Look in hold back no folder of the
// mount the link lies on. A healthy folder is listed while the mount
// hangs, the interface thread never asks the mount, and the threads stay
// few and go once it answers. The folder holding the link lists too, the
// link's row marked as not answering until the mount answers, and the
// folder beside the link lists again after it.
#include <QLineEdit>
#include <QListWidgetItem>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/answering/mount_queue.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/places.h"
#include "platform/message_box.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::HungMount;
using testing::ShownChooserRowType;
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

// Goes to `folder` by typing it into Look in.
void TypeFolder(FileChooserDialog& dialog, const std::string& folder) {
  auto* look_in = dialog.findChild<QLineEdit*>("folderEdit");
  ASSERT_NE(look_in, nullptr);
  look_in->setFocus();
  look_in->clear();
  QTest::keyClicks(look_in, QString::fromStdString(folder));
  QTest::keyClick(look_in, Qt::Key_Return);
}

// The folders: HOME/nas is a link to a share that answers nothing,
// HOME/shelf holds three comics. (A mount point is listed without being
// asked: see below.)
TEST(LinkedMountTest, TheFolderOfAnEntryLeadingToAHungMountListsAndHoldsBackNoFolderBesideIt) {
  {
    testing::PrivateDesktopFolders desktop;
    const std::string home = std::getenv("HOME");
    HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    const std::string nas = "nas";
    std::filesystem::create_directory_symlink(mount.Slow(), home + "/nas");
    const std::string shelf = home + "/shelf";
    std::filesystem::create_directory(shelf);
    const std::vector<std::string> files{"a.cbz", "b.cbz", "c.cbz"};
    for (const std::string& name : files) std::ofstream(shelf + "/" + name) << "x";

    ScopedMessageBoxAnswerer boxes;
    const int before = ThreadCount();
    {
      FileChooserDialog dialog(FileChooserDialog::Mode::OpenOne, "Open", {}, 1, {shelf});
      dialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
      testing::WaitListed(dialog);
      mount.Hold();
      InterfaceLatency latency;

      // Up to the folder of the entry: listed, the entry by its name.
      TypeFolder(dialog, home);
      EXPECT_TRUE(WaitFor([&] { return dialog.Folder() == home && ShownChooserRowType(dialog, "shelf") == "Folder"; }))
          << dialog.Folder();
      EXPECT_TRUE(WaitFor([&] { return ShownChooserRowType(dialog, nas) == "Not answering"; }))
          << ShownChooserRowType(dialog, nas).toStdString();
      EXPECT_TRUE(WaitFor([&] { return mount.Waiting() > 0; }));

      // Back into the folder beside it, while the mount still hangs.
      TypeFolder(dialog, shelf);
      latency.Reset();
      EXPECT_TRUE(WaitFor([&] { return dialog.Folder() == shelf && testing::ChooserRows(dialog) == files; }, 3000));
      EXPECT_GT(mount.Waiting(), 0) << "listed while the mount still hangs";
      EXPECT_LT(latency.Longest().count(), 150);
      EXPECT_EQ(mount.FromInterfaceThread(), 0);

      // Once the mount answers, the entry's row fills in.
      TypeFolder(dialog, home);
      mount.Release();
      EXPECT_TRUE(WaitFor([&] { return ShownChooserRowType(dialog, nas) == "Folder"; }))
          << ShownChooserRowType(dialog, nas).toStdString();
    }
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= before + kSlack; })) << ThreadCount() << " vs " << before;
    EXPECT_TRUE(boxes.shown().empty());
  }
}

// The place in the places list of the mount point `root`, or null.
QListWidgetItem* PlaceOf(FileChooserDialog& dialog, const std::string& root) {
  auto* places = dialog.findChild<PlacesView*>("placesList");
  if (places == nullptr) return nullptr;
  for (int row = 0; row < places->count(); ++row) {
    QListWidgetItem* place = places->item(row);
    if (place->data(PlacesView::kPathBytesRole).toByteArray().toStdString() == root) return place;
  }
  return nullptr;
}

// HOME/nas is the mount point of a share that answers nothing, in the mount
// table: the dialog on HOME lists nas as a folder, and the places the share
// as a volume, from the table and HOME's own entries, asking the share
// nothing (no request reaches it). It is asked once the reader goes into
// it, and listed once it answers.
TEST(LinkedMountTest, AMountPointIsListedFromTheMountTableAndAskedOnlyWhenEntered) {
  testing::PrivateDesktopFolders desktop;
  const std::string home = std::getenv("HOME");
  HungMount mount(home);
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  const std::string nas = mount.Root().substr(mount.Root().rfind('/') + 1);
  std::ofstream(home + "/a.cbz") << "x";
  mount.Hold(/*whole=*/true);
  const int requests = mount.Requests();

  ScopedMessageBoxAnswerer boxes;
  FileChooserDialog dialog(FileChooserDialog::Mode::OpenOne, "Open", {{"Comic", "*.cbz"}}, 1, {home});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* places = dialog.findChild<PlacesView*>("placesList");
  ASSERT_NE(places, nullptr);
  EXPECT_TRUE(WaitFor([&] {
    return ShownChooserRowType(dialog, nas) == "Folder" && ShownChooserRowType(dialog, "a.cbz") != "" &&
           !places->Asking();
  })) << ShownChooserRowType(dialog, nas).toStdString();
  EXPECT_NE(PlaceOf(dialog, mount.Root()), nullptr) << "the share is not among the places";
  EXPECT_EQ(mount.Requests(), requests) << "the mount point was asked";
  EXPECT_EQ(mount.Waiting(), 0);

  // Gone into, it is asked, and listed once it answers.
  ASSERT_TRUE(testing::DoubleClickChooserRow(dialog, nas));
  EXPECT_TRUE(WaitFor([&] { return mount.Waiting() > 0; }));
  mount.Release();
  EXPECT_TRUE(WaitFor([&] {
    return dialog.Folder() == mount.Root() && testing::ChooserRows(dialog) == std::vector<std::string>{"quick/", "slow/"};
  })) << dialog.Folder();
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  EXPECT_TRUE(boxes.shown().empty());
}

// HOME/nas leads to a share that answers nothing, through a link to a
// folder or to a file there: its row, marked as not answering, is chosen
// neither as a file nor as a folder. A click, Return and a double click on
// it open nothing, enter nothing, leave a name to save under as it was,
// ask nothing on the interface thread, and leave nothing to act once the
// share answers. Filled in by its answer, the row acts as what it is.
TEST(LinkedMountTest, AnUnansweredRowIsChosenOnlyOnceItsAnswerSaysWhatItIs) {
  struct Case {
    const char* label;
    FileChooserDialog::Mode mode;
    bool file;  // the link leads to a file, else to a folder
  };
  const Case cases[] = {
      {"open, a folder", FileChooserDialog::Mode::OpenOne, false},
      {"open, a file", FileChooserDialog::Mode::OpenOne, true},
      {"save, a file", FileChooserDialog::Mode::Save, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::PrivateDesktopFolders desktop;
    const std::string home = std::getenv("HOME");
    HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFile("slow/book.cbz", "x");
    const std::string nas = home + "/nas";
    std::filesystem::create_symlink(c.file ? mount.Slow() + "/book.cbz" : mount.Slow(), nas);
    std::ofstream(home + "/a.cbz") << "x";

    ScopedMessageBoxAnswerer boxes;
    {
      // Held before the dialog reads HOME, so that the link is asked apart.
      mount.Hold();
      FileChooserDialog dialog(c.mode, "Choose", {}, 1, {home});
      const bool save = c.mode == FileChooserDialog::Mode::Save;
      if (save) dialog.ProposeName("keep.cbz");
      dialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
      ASSERT_TRUE(WaitFor([&] { return ShownChooserRowType(dialog, "nas") == "Not answering"; }))
          << ShownChooserRowType(dialog, "nas").toStdString();
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      const QString proposed = name->text();
      QTreeView& list = testing::ChooserList(dialog);

      ASSERT_TRUE(testing::ClickChooserRow(dialog, "nas"));
      if (!save) QTest::keyClick(&list, Qt::Key_Return);
      ASSERT_TRUE(testing::DoubleClickChooserRow(dialog, "nas"));
      QTest::qWait(20);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.Folder(), home);
      EXPECT_EQ(name->text(), proposed);
      EXPECT_FALSE(dialog.Asking()) << "a question waits to act on the row";
      EXPECT_EQ(mount.FromInterfaceThread(), 0);

      // Filled in: nothing given while it did not answer acts now.
      mount.Release();
      ASSERT_TRUE(WaitFor([&] {
        return ShownChooserRowType(dialog, "nas") != "Not answering" && !ShownChooserRowType(dialog, "nas").isEmpty();
      }));
      EXPECT_EQ(ShownChooserRowType(dialog, "nas"), c.file ? "File" : "Folder");
      QTest::qWait(50);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.Folder(), home);
      EXPECT_EQ(name->text(), proposed);

      // Now it is what it is: a folder is entered, a file chosen.
      ASSERT_TRUE(testing::ClickChooserRow(dialog, "nas"));
      if (save) {
        EXPECT_EQ(name->text(), "nas") << "a file's row gives its name to save under";
      } else {
        QTest::keyClick(&list, Qt::Key_Return);
        if (c.file) {
          EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
          EXPECT_EQ(dialog.result(), QDialog::Accepted);
          EXPECT_EQ(dialog.ChosenPaths(), std::vector<std::string>{nas});
        } else {
          EXPECT_TRUE(WaitFor([&] { return dialog.Folder() == nas; })) << dialog.Folder();
        }
      }
      EXPECT_EQ(mount.FromInterfaceThread(), 0);
    }
    EXPECT_TRUE(boxes.shown().empty());
    WaitFor([&] { return mount.Waiting() == 0; }, 1000);
  }
}

}  // namespace
}  // namespace folivant::platform
