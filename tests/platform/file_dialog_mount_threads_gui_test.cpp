// The file dialogs on a mount that does not answer (a FUSE mount of the
// test's own, held): paths typed deeper and deeper into it, asked by path
// probes, by a folder model and through a real dialog's fields, hold a few
// threads however many are asked, the interface thread never asks the
// mount and answers meanwhile, and once the mount answers the threads go
// and every asker still waiting hears its last answer. A completion whose
// rows come after the reader went on shows no popup.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/answering/mount_queue.h"
#include "platform/answering/path_probe.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_model.h"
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
using Mode = FileChooserDialog::Mode;

bool WaitFor(const std::function<bool()>& condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }

// Threads a hung mount may hold: the few of its questions that run, and a
// few of the program's own that come and go (Qt's, the latency watcher's
// markers).
constexpr int kSlack = 3;

// The paths to a folder `depth` deep below `top`, one name a step:
// top/d1, top/d1/d2, ...
std::vector<std::string> Deeper(const std::string& top, int depth) {
  std::vector<std::string> paths;
  std::string path = top;
  for (int i = 1; i <= depth; ++i) {
    path += "/d" + std::to_string(i);
    paths.push_back(path);
  }
  return paths;
}

class MountThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    std::string relative = "slow";
    for (int i = 1; i <= kDepth; ++i) {
      relative += "/d" + std::to_string(i);
      mount.AddFolder(relative);
    }
    mount.AddFolder("quick/q");
  }

  // Holds the mount; the threads are counted from here.
  void Hold() {
    before = ThreadCount();
    mount.Hold();
  }

  // Checks what holds while the mount hangs and the questions were asked.
  // The interface thread's latency is watched from here, where the test's
  // own steps (the typing) are done and it runs the event loop.
  void ExpectBounded() {
    latency.Reset();
    EXPECT_TRUE(mount.WaitForWaiting(1));
    // Threads of questions answered at once (the quick part's, a walk's
    // first steps) may still be ending: the bound holds once they have,
    // while those held by the mount stay.
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= before + kMountRunning + kSlack; }, 3000))
        << ThreadCount() << " threads, " << before << " before";
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
  }

  // Lets the mount answer, and waits for the threads it held to go; the
  // answers are taken without holding up the interface thread.
  void ReleaseAndExpectThreadsGone() {
    latency.Reset();
    mount.Release();
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= before + kSlack; })) << ThreadCount() << " vs " << before;
    EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
  }

  static constexpr int kDepth = 24;
  testing::PrivateDesktopFolders desktop;
  HungMount mount;
  InterfaceLatency latency;
  int before = 0;
};

// Paths typed deeper a keystroke at a time into the hung mount, by two
// probes: a few threads, and each probe hears only its last question.
TEST_F(MountThreadsTest, PathProbesHoldAFewThreadsAndHearTheirLastAnswer) {
  // A mount made after the table was first read is found.
  EXPECT_EQ(MountPointOf("/"), "/");
  EXPECT_EQ(MountPointOf(mount.Slow() + "/d1"), mount.Root());

  QObject receiver;
  PathProbe first(&receiver);
  PathProbe second(&receiver);
  std::map<std::string, int> heard;
  Hold();
  const std::vector<std::string> paths = Deeper(mount.Slow(), kDepth);
  for (const std::string& path : paths) {
    first.Ask(path, [&heard](const PathExamined&) { ++heard["first superseded"]; });
    second.Ask(path + "/missing", [&heard](const PathExamined&) { ++heard["second superseded"]; });
  }
  first.Ask(paths.back(), [&heard](const PathExamined& examined) {
    ++heard[examined.kind == PathKind::kFolder ? "first folder" : "first wrong"];
  });
  second.Ask(paths.back() + "/missing", [&heard](const PathExamined& examined) {
    ++heard[examined.kind == PathKind::kMissing ? "second missing" : "second wrong"];
  });
  ExpectBounded();
  EXPECT_TRUE(first.Waiting());
  EXPECT_TRUE(second.Waiting());

  ReleaseAndExpectThreadsGone();
  EXPECT_TRUE(WaitFor([&] { return !first.Waiting() && !second.Waiting(); }));
  EXPECT_EQ(heard, (std::map<std::string, int>{{"first folder", 1}, {"second missing", 1}}));
}

// A folder model shown deeper and deeper into the hung mount: a few
// threads, and the last folder's rows once the mount answers.
TEST_F(MountThreadsTest, AFolderModelShownDeeperHoldsAFewThreads) {
  FolderModel model;
  Hold();
  const std::vector<std::string> paths = Deeper(mount.Slow(), kDepth);
  for (const std::string& path : paths) model.SetRootPath(path);
  // The last of them once more, and one of the quick part of the mount.
  model.SetRootPath(mount.Quick());
  model.SetRootPath(paths[paths.size() - 2]);
  ExpectBounded();
  EXPECT_TRUE(model.IsLoading(paths[paths.size() - 2]));

  ReleaseAndExpectThreadsGone();
  const QModelIndex shown = model.Index(paths[paths.size() - 2]);
  ASSERT_TRUE(shown.isValid());
  EXPECT_TRUE(WaitFor([&] { return !model.IsLoading(paths[paths.size() - 2]) && model.rowCount(shown) == 1; }));
  EXPECT_EQ(model.index(0, 0, shown).data(FolderModel::kPathBytesRole).toByteArray().toStdString(), paths.back());
}

// A real dialog: paths typed a character at a time into Look in (each
// keystroke asks its completion's folder) and entered with Return, then
// into the name field: a few threads; once the mount answers the dialog
// shows the last folder entered.
TEST_F(MountThreadsTest, TypingIntoADialogsFieldsHoldsAFewThreads) {
  ScopedMessageBoxAnswerer boxes;
  FileChooserDialog dialog(Mode::OpenOne, "Open", {}, 1, {mount.Quick()});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  testing::WaitListed(dialog);
  Hold();
  const std::vector<std::string> paths = Deeper(mount.Slow(), kDepth);
  auto* look_in = dialog.findChild<QLineEdit*>("folderEdit");
  auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(look_in, nullptr);
  ASSERT_NE(name, nullptr);
  look_in->setFocus();
  look_in->clear();
  QTest::keyClicks(look_in, QString::fromStdString(mount.Slow()));
  for (const std::string& path : paths) {
    QTest::keyClicks(look_in, QString::fromStdString(path.substr(path.rfind('/'))) + "/");
    QTest::keyClick(look_in, Qt::Key_Return);
  }
  name->setFocus();
  QTest::keyClicks(name, QString::fromStdString(paths.back() + "/x"));
  ExpectBounded();
  EXPECT_EQ(dialog.Folder(), mount.Quick());

  ReleaseAndExpectThreadsGone();
  EXPECT_TRUE(WaitFor([&] { return dialog.Folder() == paths.back(); })) << dialog.Folder();
  EXPECT_TRUE(boxes.shown().empty());
}

// Look in typed to a folder of the hung mount and entered with Return: the
// completion's rows (the mount's top, whose listing asks the held folder)
// and the folder's question hang together. Once they are answered the
// dialog enters the folder, and the rows that come for the text the
// reader left show no popup.
TEST_F(MountThreadsTest, ACompletionAnsweredAfterReturnShowsNoPopup) {
  ScopedMessageBoxAnswerer boxes;
  FileChooserDialog dialog(Mode::OpenOne, "Open", {}, 1, {mount.Quick()});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  testing::WaitListed(dialog);
  Hold();
  auto* look_in = dialog.findChild<QLineEdit*>("folderEdit");
  ASSERT_NE(look_in, nullptr);
  look_in->setFocus();
  look_in->clear();
  QTest::keyClicks(look_in, QString::fromStdString(mount.Slow()));
  QTest::keyClick(look_in, Qt::Key_Return);
  ASSERT_TRUE(mount.WaitForWaiting(1));
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  EXPECT_EQ(dialog.Folder(), mount.Quick());

  auto* popup = look_in->findChild<QAbstractItemView*>("completionPopup");
  ASSERT_NE(popup, nullptr);
  mount.Release();
  ASSERT_TRUE(WaitFor([&] { return dialog.Folder() == mount.Slow(); })) << dialog.Folder();
  // The rows of the mount's top starting with "slow" arrive; the popup
  // would follow them at the next turn of the event loop.
  ASSERT_TRUE(WaitFor([&] { return popup->model()->rowCount(popup->rootIndex()) > 0; }));
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_FALSE(popup->isVisible());
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace folivant::platform
