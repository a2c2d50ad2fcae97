#include "library/frm_search_cb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/ratings_store.h"
#include "containers/container_kind.h"
#include "library/frm_progress_search_cb.h"
#include "platform/answering/mount_queue.h"
#include "platform/fs_fault.h"
#include "tests/library/library_fixtures.h"
#include "tests/support/held_command.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/loop_steps.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using testing::TempDir;

// Runs the event loop until `condition` holds; false after 20 s.
bool PumpUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class FakeHost : public LibraryDialogHost {
 public:
  int DocumentKind() const override { return document_kind; }
  std::string OpenContainerPath() const override { return open_container; }
  bool AlwaysOnTopChecked() const override { return false; }
  std::string DataFolder() const override { return data_folder; }
  std::string PickFolder(QWidget*, const std::string& title, const std::string& start) override {
    picked.push_back(title + "|" + start);
    if (on_pick) on_pick();
    return pick_answer;
  }
  std::function<void()> on_pick;
  int document_kind = -1;
  std::string open_container;
  std::string data_folder;
  std::string pick_answer;
  std::vector<std::string> picked;
};

// Holds the search's walk at the opening of one folder until let go.
class FolderGate {
 public:
  explicit FolderGate(std::string folder) : folder_(std::move(folder)) {}
  int Check(platform::FsOp op, const std::string& path) {
    if (op != platform::FsOp::Open || path != folder_) return 0;
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.wait(lock, [&] { return open_; });
    return 0;
  }
  bool Reached() {
    const std::lock_guard lock(mutex_);
    return reached_;
  }
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::string folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

class LibraryDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }
  void SetUp() override {
    host_.data_folder = data_.path();
    comics_ = tree_.File("Comics");
    std::filesystem::create_directories(comics_ + "/Sub");
  }
  std::string CachePath() const { return data_.File("managcblist.cfg"); }
  std::string Container(const std::string& name) {
    const std::string path = comics_ + "/" + name;
    testing::WriteZipLike(path, name.size());
    return path;
  }
  // A dialog opened as the main window opens it, and shown.
  std::unique_ptr<frmSearchCb> Open() {
    auto dialog = std::make_unique<frmSearchCb>(host_, store_, state_);
    dialog->Form_Load();
    dialog->show();
    return dialog;
  }
  std::vector<std::string> Rows(const frmSearchCb& dialog) const {
    std::vector<std::string> rows;
    for (int i = 0; i < dialog.listVisible->count(); ++i) rows.push_back(dialog.listVisible->item(i)->text().toStdString());
    return rows;
  }
  void Search(frmSearchCb& dialog, const std::string& folder) {
    dialog.optNoGlobal_Click();
    dialog.txtPath->setText(QString::fromStdString(folder));
    QTest::mouseClick(dialog.cmdSearch, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.SearchRunning() && dialog.cmdSearch->isEnabled(); }));
  }

  TempDir data_;
  TempDir tree_;
  std::string comics_;
  FakeHost host_;
  ConfigStore store_;
  LibraryState state_;
};

TEST_F(LibraryDialogTest, OpeningRestoresTheCachedListScopeAndOpenContainer) {
  const std::string b = Container("b.cbz");
  const std::string a = Container("A.cbz");
  testing::WriteBytes(CachePath(), "3\r\n" + comics_ + "\r\n" + b + "*11\r\n" + a + "*12\r\n");
  host_.document_kind = 2;
  host_.open_container = b;
  auto dialog = Open();
  EXPECT_TRUE(state_.ResultCacheRead);
  EXPECT_EQ(Rows(*dialog), (std::vector<std::string>{RatingGlyph(0, false) + "A.cbz", RatingGlyph(0, false) + "b.cbz"}));
  EXPECT_TRUE(dialog->optNoGlobal->isChecked());
  EXPECT_FALSE(dialog->optLocal->isChecked());
  EXPECT_TRUE(dialog->txtPath->isEnabled());
  EXPECT_EQ(dialog->txtPath->text().toStdString(), comics_);
  EXPECT_FALSE(dialog->cmdStop->isEnabled());
  // An empty sort-order line selects "started first" and writes nothing.
  EXPECT_EQ(dialog->cmbOrdenar->currentIndex(), kSortStartedFirst);
  EXPECT_FALSE(store_.ConfigLineChanged[CfgLibrarySortOrder]);
  // The open container's row is selected and its rating shown.
  EXPECT_EQ(dialog->listVisible->currentRow(), 1);
  EXPECT_FALSE(dialog->cmbRating->isHidden());

  // A second opening in the run shows the list the run holds, without
  // reading the file again.
  std::filesystem::remove(CachePath());
  dialog.reset();
  auto again = Open();
  EXPECT_EQ(again->listVisible->count(), 2);
  EXPECT_FALSE(testing::Exists(CachePath()));
}

TEST_F(LibraryDialogTest, FirstOpeningWithoutCacheOffersTheFolderScope) {
  testing::ScopedEnv home("HOME", "/home/reader");
  auto dialog = Open();
  EXPECT_TRUE(testing::Exists(CachePath()));
  EXPECT_TRUE(dialog->optNoGlobal->isChecked());
  EXPECT_EQ(dialog->txtPath->text().toStdString(), "/home/reader");
  EXPECT_EQ(dialog->listVisible->count(), 0);
}

TEST_F(LibraryDialogTest, SearchListsTheContainersAndWritesTheCache) {
  const std::string a = Container("a.cbz");
  const std::string c = Container("Sub/c.cbr");
  testing::WritePdfLike(comics_ + "/pdf.cbz");
  testing::WriteRarLike(comics_ + "/rar.cbz");
  auto dialog = Open();
  Search(*dialog, comics_);
  EXPECT_EQ(dialog->lblBuscando->text().toStdString(), "3 file(s) found");
  EXPECT_TRUE(dialog->lblBuscando->isVisible());
  EXPECT_EQ(dialog->listVisible->count(), 3);
  EXPECT_EQ(state_.LibrarySearchMode, kSearchModeFolder);
  EXPECT_EQ(state_.LibrarySearchFolder, comics_);
  // Unlocked again.
  EXPECT_FALSE(dialog->cmdStop->isEnabled());
  EXPECT_TRUE(dialog->cmdCancelar->isEnabled());
  EXPECT_TRUE(dialog->listVisible->isEnabled());
  EXPECT_TRUE(dialog->cmdFolder->isEnabled());
  EXPECT_FALSE(dialog->txtPath->isReadOnly());

  std::string cache = testing::ReadBytes(CachePath());
  EXPECT_TRUE(cache.starts_with("3\r\n" + comics_ + "\r\n")) << cache;
  for (const std::string& path : {a, c, comics_ + "/rar.cbz"}) {
    EXPECT_NE(cache.find(path + "*" + FingerprintText(*GetFileFingerprint(path)) + "\r\n"), std::string::npos) << path;
  }
  EXPECT_EQ(cache.find("pdf.cbz"), std::string::npos);

  // Open hands the selected result to the main window.
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible()) << "no row selected: nothing happens";
  dialog->listVisible->setCurrentRow(0);
  const std::size_t index = dialog->listVisible->item(0)->data(Qt::UserRole).toULongLong();
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->OpenFileSearched(), state_.LibraryResults[index].Path);
}

// A search folder whose name is not UTF-8, picked or stored, is the folder
// searched, never the one that shows alike (named with U+FFFD itself); the
// picker starts there, and the stored folder keeps its bytes.
TEST_F(LibraryDialogTest, AFolderNamedInBytesThatAreNotUtf8IsTheOneSearched) {
  const std::string latin1 = comics_ + "/caf\xE9";
  const std::string decoy = comics_ + "/caf\xEF\xBF\xBD";
  std::filesystem::create_directories(latin1);
  std::filesystem::create_directories(decoy);
  testing::WriteZipLike(latin1 + "/red.cbz", 7);
  testing::WriteZipLike(decoy + "/green.cbz", 8);
  testing::WriteZipLike(decoy + "/blue.cbz", 9);

  auto dialog = Open();
  dialog->optNoGlobal_Click();
  host_.pick_answer = latin1;
  QTest::mouseClick(dialog->cmdFolder, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state_.LibrarySearchFolder == latin1; }, 5000));
  QTest::mouseClick(dialog->cmdFolder, Qt::LeftButton);
  ASSERT_EQ(host_.picked.size(), 2u);
  EXPECT_EQ(host_.picked[1], "Select folder|" + latin1);
  QTest::mouseClick(dialog->cmdSearch, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !dialog->SearchRunning() && dialog->cmdSearch->isEnabled(); }));
  EXPECT_EQ(state_.LibrarySearchFolder, latin1);
  ASSERT_EQ(state_.LibraryResults.size(), 1u);
  EXPECT_EQ(state_.LibraryResults[0].Path, latin1 + "/red.cbz");
  dialog.reset();

  // Reopened with the stored folder shown: the search is in that folder.
  auto again = Open();
  QTest::mouseClick(again->cmdSearch, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !again->SearchRunning() && again->cmdSearch->isEnabled(); }));
  ASSERT_EQ(state_.LibraryResults.size(), 1u);
  EXPECT_EQ(state_.LibraryResults[0].Path, latin1 + "/red.cbz");
}

TEST_F(LibraryDialogTest, FilteredAndEmptySearchesLeaveTheCacheAlone) {
  Container("batman.cbz");
  Container("superman.cbz");
  testing::WriteBytes(CachePath(), "1\r\n/\r\n");
  auto dialog = Open();
  dialog->txtfiltro->setFocus();
  QTest::keyClicks(dialog->txtfiltro, "bat");
  EXPECT_TRUE(dialog->chkFiltro->isChecked()) << "typing a filter ticks the box";
  Search(*dialog, comics_);
  EXPECT_EQ(dialog->lblBuscando->text().toStdString(), "1 file(s) found");
  EXPECT_EQ(testing::ReadBytes(CachePath()), "1\r\n/\r\n");
  EXPECT_TRUE(state_.SearchFilterOn);
  EXPECT_EQ(state_.SearchFilterText, "bat");

  dialog->chkFiltro->setChecked(false);
  Search(*dialog, comics_ + "/Sub");
  EXPECT_EQ(dialog->lblBuscando->text().toStdString(), "No files found");
  EXPECT_EQ(testing::ReadBytes(CachePath()), "1\r\n/\r\n");
  EXPECT_EQ(dialog->listVisible->count(), 0);
}

TEST_F(LibraryDialogTest, StopKeepsThePartialResultsAndASecondSearchIsRefused) {
  for (int i = 0; i < 8; ++i) {
    std::filesystem::create_directories(comics_ + "/f" + std::to_string(i));
    Container("f" + std::to_string(i) + "/c.cbz");
  }
  // The walk order, learnt from a search of its own.
  LibrarySearch probe({[] { return std::vector<MountEntry>{}; }, {}});
  SearchRequest request;
  request.folder = comics_ + "/";
  ASSERT_TRUE(probe.Start(request));
  std::vector<SearchHit> order;
  std::string folder;
  ASSERT_TRUE(PumpUntil([&] { return probe.Poll(order, folder); }));
  ASSERT_EQ(order.size(), 8u);
  const std::string gated = order[3].path.substr(0, order[3].path.size() - 6);

  auto dialog = Open();
  FolderGate gate(gated);
  platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) { return gate.Check(op, path); });
  dialog->optNoGlobal_Click();
  dialog->txtPath->setText(QString::fromStdString(comics_));
  QTest::mouseClick(dialog->cmdSearch, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return gate.Reached() && dialog->listVisible->count() == 3; }));
  // Locked while it runs; the window answers and shows where it is.
  EXPECT_TRUE(dialog->cmdStop->isEnabled());
  EXPECT_FALSE(dialog->cmdSearch->isEnabled());
  EXPECT_FALSE(dialog->cmdCancelar->isEnabled());
  EXPECT_FALSE(dialog->listVisible->isEnabled());
  EXPECT_TRUE(dialog->txtPath->isReadOnly());
  // Enter in the path box and Esc are refused: the list is not reset and
  // the dialog stays.
  QTest::keyClick(dialog->txtPath, Qt::Key_Return);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->listVisible->count(), 3);

  QTest::mouseClick(dialog->cmdStop, Qt::LeftButton);
  gate.Open();
  ASSERT_TRUE(PumpUntil([&] { return dialog->cmdSearch->isEnabled(); }));
  EXPECT_EQ(dialog->listVisible->count(), 3);
  EXPECT_EQ(dialog->lblBuscando->text().toStdString(), "3 file(s) found");
  const std::string cache = testing::ReadBytes(CachePath());
  for (int i = 0; i < 3; ++i) EXPECT_NE(cache.find(order[i].path + "*"), std::string::npos) << i;
  EXPECT_EQ(cache.find(order[3].path + "*"), std::string::npos);
}

TEST_F(LibraryDialogTest, CancelInTheLoadingWindowClosesTheDialog) {
  std::string text = "3\r\n" + comics_ + "\r\n";
  for (int i = 0; i < 30; ++i) text += Container("c" + std::to_string(i) + ".cbz") + "*" + std::to_string(i + 1) + "\r\n";
  testing::WriteBytes(CachePath(), text);
  // Cancel is clicked as soon as the loading window lets events through.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* progress = qobject_cast<frmProgressSearchCb*>(w)) QTest::mouseClick(progress->cmdDetener, Qt::LeftButton);
    }
  });
  auto dialog = std::make_unique<frmSearchCb>(host_, store_, state_);
  dialog->Form_Load();
  EXPECT_TRUE(state_.LibrarySearchStopped);
  EXPECT_FALSE(state_.ResultCacheRead) << "the next opening reads the cache";
  EXPECT_FALSE(dialog->optNoGlobal->isChecked()) << "no scope restored";
  dialog->show();
  EXPECT_TRUE(PumpUntil([&] { return !dialog->isVisible(); }));
  EXPECT_EQ(dialog->OpenFileSearched(), "");
}

TEST_F(LibraryDialogTest, SortOrderAndFullPathRebuildKeepingTheSelection) {
  const std::string x = Container("Sub/x.cbz");
  Container("y.cbz");
  auto dialog = Open();
  Search(*dialog, comics_);
  dialog->listVisible->setCurrentRow(dialog->listVisible->item(0)->text().endsWith("x.cbz") ? 0 : 1);
  const auto selected = dialog->listVisible->currentItem()->data(Qt::UserRole);

  dialog->cmbOrdenar->setCurrentIndex(kSortBySize);
  EXPECT_EQ(store_.Line(CfgLibrarySortOrder), "3");
  EXPECT_TRUE(store_.ConfigLineChanged[CfgLibrarySortOrder]);
  EXPECT_EQ(dialog->listVisible->currentItem()->data(Qt::UserRole), selected);
  // Sub/x.cbz is the larger file (its name is longer).
  EXPECT_TRUE(dialog->listVisible->item(0)->text().endsWith("x.cbz"));

  QTest::mouseClick(dialog->chkFullPath, Qt::LeftButton);
  EXPECT_EQ(store_.Line(CfgLibraryFullPath), "1");

  EXPECT_EQ(dialog->listVisible->currentItem()->data(Qt::UserRole), selected);
  EXPECT_EQ(dialog->listVisible->currentItem()->text().toStdString(), RatingGlyph(0, false) + "Sub/x.cbz");
  (void)x;

  // A row wider than the list can be scrolled to, whichever row it is.
  QApplication::processEvents();
  EXPECT_EQ(dialog->listVisible->horizontalScrollBar()->maximum(), 0);
  state_.LibraryResults[1].Path = comics_ + "/" + std::string(300, 'w') + ".cbz";
  dialog->WriteListfiles();
  QApplication::processEvents();
  EXPECT_GT(dialog->listVisible->horizontalScrollBar()->maximum(), 0);
}

// The folder picked is looked at off the interface thread: one on a mount
// that does not answer holds no window. The dialog answers and may be
// closed while the mount is held; once the mount answers, the folder is the
// one searched.
TEST_F(LibraryDialogTest, AFolderPickedOnAMountThatDoesNotAnswerHoldsNoWindow) {
  for (const bool close_while_held : {false, true}) {
    SCOPED_TRACE(close_while_held ? "closed while held" : "released");
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/picked");
    std::unique_ptr<testing::InterfaceLatency> latency;
    host_.pick_answer = mount.Slow() + "/picked";
    host_.on_pick = [&] {
      mount.Hold();
      latency = std::make_unique<testing::InterfaceLatency>();
    };
    state_.LibrarySearchFolder = comics_;
    auto dialog = Open();
    dialog->optNoGlobal_Click();
    dialog->txtPath->setText(QString::fromStdString(comics_));
    std::chrono::milliseconds longest{};
    QString while_held;
    testing::LoopSteps steps;
    steps.Then("the look held", [&] { return mount.Waiting() >= 1; },
               [&] {
                 longest = latency->Longest();
                 while_held = dialog->txtPath->text();
                 if (close_while_held) {
                   dialog->cmdCancelar->click();
                 } else {
                   mount.Release();
                 }
               });
    if (!close_while_held) {
      steps.Then("the folder taken", [&] { return dialog->txtPath->text().toStdString() == host_.pick_answer; }, {});
    }
    steps.Run([&] { QTest::mouseClick(dialog->cmdFolder, Qt::LeftButton); });

    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(while_held.toStdString(), comics_);
    mount.Release();
    if (close_while_held) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
      QApplication::processEvents();
      EXPECT_EQ(state_.LibrarySearchFolder, comics_);
    } else {
      EXPECT_EQ(state_.LibrarySearchFolder, host_.pick_answer);
    }
  }
  host_.on_pick = nullptr;
}

// A folder picked while the check of the one picked before waits on a mount
// that does not answer: the later choice stays once the earlier one's
// answer comes.
TEST_F(LibraryDialogTest, AFolderPickedLaterStaysWhenTheOneBeforeAnswersLate) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/first");
  const std::string first = mount.Slow() + "/first";
  const std::string second = comics_ + "/Sub";
  state_.LibrarySearchFolder = comics_;
  auto dialog = Open();
  dialog->optNoGlobal_Click();
  host_.pick_answer = first;
  mount.Hold();
  testing::LoopSteps steps;
  steps
      .Then("the first check held", [&] { return mount.Waiting() >= 1; },
            [&] {
              host_.pick_answer = second;
              QTest::mouseClick(dialog->cmdFolder, Qt::LeftButton);
            })
      .Then("the second folder taken", [&] { return dialog->txtPath->text().toStdString() == second; },
            [&] { mount.Release(); })
      .Then("the first check answered", [&] { return mount.Waiting() == 0; }, {});
  steps.Run([&] { QTest::mouseClick(dialog->cmdFolder, Qt::LeftButton); });
  // The first check's answer, were it taken, comes right after the release.
  EXPECT_FALSE(QTest::qWaitFor([&] { return dialog->txtPath->text().toStdString() != second; }, 500));
  EXPECT_EQ(dialog->txtPath->text().toStdString(), second);
  EXPECT_EQ(state_.LibrarySearchFolder, second);
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

// The result cache names a search folder and a result on a mount that does
// not answer: the loading window answers while the cache is read on a
// worker, and the list comes once the mount answers; Stop meanwhile closes
// the dialog at once.
TEST_F(LibraryDialogTest, ACacheNamingAMountThatDoesNotAnswerHoldsNoWindow) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/comics/far.cbz", "PK");
  const std::string folder = mount.Slow() + "/comics";
  const std::string near = Container("near.cbz");
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped while held" : "released");
    state_ = LibraryState();
    testing::WriteBytes(CachePath(), "3\r\n" + folder + "\r\n" + folder + "/far.cbz*5\r\n" + near + "*6\r\n");
    mount.Hold();
    std::unique_ptr<testing::InterfaceLatency> latency;
    std::chrono::milliseconds longest{};
    QDeadlineTimer held_for;
    frmSearchCb dialog(host_, store_, state_);
    testing::LoopSteps steps;
    steps
        .Then("the read held", [&] { return mount.Waiting() >= 1; },
              [&] {
                latency = std::make_unique<testing::InterfaceLatency>();
                held_for.setRemainingTime(200);
              })
        .Then("a while held", [&] { return held_for.hasExpired(); },
              [&] {
                longest = latency->Longest();
                if (!stop) mount.Release();
                for (QWidget* w : QApplication::topLevelWidgets()) {
                  auto* progress = qobject_cast<frmProgressSearchCb*>(w);
                  if (stop && progress != nullptr) QTest::mouseClick(progress->cmdDetener, Qt::LeftButton);
                }
              });
    steps.Run([&] { dialog.Form_Load(); });
    const bool returned_while_held = mount.Waiting() > 0;
    mount.Release();
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    if (stop) {
      EXPECT_TRUE(returned_while_held) << "Stop waited for the mount";
      EXPECT_TRUE(state_.LibrarySearchStopped);
      EXPECT_FALSE(state_.ResultCacheRead) << "the next opening reads the cache";
      EXPECT_EQ(dialog.listVisible->count(), 0);
    } else {
      EXPECT_TRUE(state_.ResultCacheRead);
      EXPECT_EQ(dialog.txtPath->text().toStdString(), folder);
      EXPECT_EQ(Rows(dialog), (std::vector<std::string>{RatingGlyph(0, false) + "far.cbz",
                                                         RatingGlyph(0, false) + "near.cbz"}));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
  }
}

// A search in a folder whose mount does not answer: the walk waits on the
// mount, the window does not. Stop ends the search at once and closing the
// window closes it at once; what the walk finds once the mount answers is
// neither shown nor kept in the result cache.
TEST_F(LibraryDialogTest, ASearchWaitingOnAMountThatDoesNotAnswerEndsWhenAsked) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "window closed" : "stopped");
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFile("slow/late.cbz", "PK\x03\x04 a container found late");
    Container("kept.cbz");
    Search(*Open(), comics_);
    const std::string cache_before = testing::ReadBytes(CachePath());
    ASSERT_NE(cache_before.find("kept.cbz"), std::string::npos);

    auto dialog = Open();
    dialog->optNoGlobal_Click();
    dialog->txtPath->setText(QString::fromStdString(mount.Slow()));
    mount.Hold();
    QTest::keyClick(dialog->txtPath, Qt::Key_Return);
    ASSERT_TRUE(dialog->SearchRunning());
    ASSERT_TRUE(mount.WaitForWaiting(1));
    testing::InterfaceLatency latency;
    QTest::qWait(100);
    if (close) {
      dialog->close();
      EXPECT_FALSE(dialog->isVisible()) << "the window waited for the mount";
    } else {
      QTest::mouseClick(dialog->cmdStop, Qt::LeftButton);
      EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_FALSE(dialog->SearchRunning()) << "the search waited for the mount";
    EXPECT_TRUE(dialog->cmdSearch->isEnabled());
    EXPECT_TRUE(dialog->cmdCancelar->isEnabled());
    EXPECT_EQ(dialog->lblBuscando->text().toStdString(), "No files found");
    EXPECT_GT(mount.Waiting(), 0) << "the mount answered before the search ended";
    QTest::qWait(50);
    EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);

    // The walk goes on once the mount answers; nothing it finds counts.
    mount.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
    EXPECT_FALSE(QTest::qWaitFor([&] { return dialog->listVisible->count() > 0; }, 300));
    EXPECT_TRUE(state_.LibraryResults.empty());
    EXPECT_EQ(testing::ReadBytes(CachePath()).find("late.cbz"), std::string::npos);
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    // Closed or not, the window searches again.
    if (close) dialog = Open();
    Search(*dialog, comics_);
    EXPECT_EQ(dialog->listVisible->count(), 1);
    dialog.reset();
    std::filesystem::remove(comics_ + "/kept.cbz");
  }
}

// Search and Stop clicked again and again in a folder of a share whose
// look-up of the folder itself does not answer: the first search's walk
// hangs there and the later ones wait for it without a thread of their
// own, however many times it is done; the search after them is not
// refused, and finds the share's comics once it answers.
TEST_F(LibraryDialogTest, SearchAndStopAgainAndAgainOnAShareThatHangsHoldOneThread) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  for (int i = 0; i < 6; ++i) mount.AddFile("slow/comic " + std::to_string(i) + ".cbz", "PK\x03\x04 comic");
  // A walk that hangs is overdue as soon as another question of its mount
  // comes: without waiting for it, each search would hang a thread more.
  struct NoGrace {
    platform::MountQueueLimits before = platform::SetMountQueueLimits(
        {std::chrono::milliseconds(0), platform::MountQueueLimits().overdue_ceiling});
    ~NoGrace() { platform::SetMountQueueLimits(before); }
  } const no_grace;
  auto dialog = Open();
  dialog->optNoGlobal_Click();
  dialog->txtPath->setText(QString::fromStdString(mount.Slow()));
  const int threads_before = testing::ThreadCount();
  mount.Hold();
  for (int i = 0; i < 20; ++i) {
    QTest::mouseClick(dialog->cmdSearch, Qt::LeftButton);
    ASSERT_TRUE(dialog->SearchRunning()) << i;
    if (i == 0) {
      ASSERT_TRUE(mount.WaitForWaiting(1));
    }
    QTest::mouseClick(dialog->cmdStop, Qt::LeftButton);
    ASSERT_TRUE(dialog->cmdSearch->isEnabled()) << i;
  }
  EXPECT_TRUE(PumpUntil([&] { return testing::ThreadCount() - threads_before <= 1; }))
      << testing::ThreadCount() - threads_before << " threads more";

  // Polled twice, a search refused at once would have ended.
  QSignalSpy polls(dialog->tmrSearch, &QTimer::timeout);
  QTest::mouseClick(dialog->cmdSearch, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return polls.count() >= 2 || !dialog->SearchRunning(); }));
  EXPECT_TRUE(dialog->SearchRunning()) << dialog->lblBuscando->text().toStdString();
  mount.Release();
  ASSERT_TRUE(PumpUntil([&] { return !dialog->SearchRunning(); }));
  EXPECT_EQ(dialog->lblBuscando->text().toStdString(), "6 file(s) found");
  EXPECT_EQ(dialog->listVisible->count(), 6);
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

// A search that could not read its folder says so, with the folder and the
// system's reason, as the folder dialogs say it; not that it found nothing.
TEST_F(LibraryDialogTest, ASearchThatCannotReadItsFolderSaysWhyNotThatNothingWasFound) {
  auto dialog = Open();
  Search(*dialog, comics_ + "/missing");
  EXPECT_EQ(dialog->lblBuscando->text().toStdString(), comics_ + "/missing: No such file or directory");
  {
    const platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
      return op == platform::FsOp::Open && path == comics_ + "/Sub" ? EACCES : 0;
    });
    Search(*dialog, comics_ + "/Sub/");
    EXPECT_EQ(dialog->lblBuscando->text().toStdString(), comics_ + "/Sub: Permission denied");
    // A folder below that cannot be read: the search looked, and found
    // nothing.
    Search(*dialog, comics_);
    EXPECT_EQ(dialog->lblBuscando->text().toStdString(), "No files found");
  }

  // A share that does not answer, then answers that the folder is gone.
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/here");
  dialog->txtPath->setText(QString::fromStdString(mount.Slow() + "/gone"));
  mount.Hold();
  QTest::mouseClick(dialog->cmdSearch, Qt::LeftButton);
  ASSERT_TRUE(mount.WaitForWaiting(1));
  EXPECT_TRUE(dialog->SearchRunning());
  mount.Release();
  ASSERT_TRUE(PumpUntil([&] { return !dialog->SearchRunning(); }));
  EXPECT_EQ(dialog->lblBuscando->text().toStdString(), mount.Slow() + "/gone: No such file or directory");
  EXPECT_TRUE(dialog->cmdSearch->isEnabled());
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

// Sorting by size looks at each result's file off the interface thread:
// with the results on a mount that does not answer, the window answers
// with the busy pointer, the list is sorted right after the mount answers,
// and Escape gives the sort up, the list and its order as they were.
TEST_F(LibraryDialogTest, SortingBySizeOnAMountThatDoesNotAnswerHoldsNoWindow) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "given up" : "released");
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFile("slow/a.cbz", "PK small");
    mount.AddFile("slow/b.cbz", "PK the larger of the two");
    state_ = LibraryState();
    auto dialog = Open();
    dialog->cmbOrdenar->setCurrentIndex(kSortByName);
    Search(*dialog, mount.Slow());
    const std::vector<std::string> by_name{RatingGlyph(0, false) + "a.cbz", RatingGlyph(0, false) + "b.cbz"};
    ASSERT_EQ(Rows(*dialog), by_name);

    mount.Hold();
    const testing::HeldCommand held =
        testing::RunWhileHeld(mount, dialog.get(), escape, [&] { dialog->cmbOrdenar->setCurrentIndex(kSortBySize); });
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_LT(held.longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(held.while_held, Qt::WaitCursor);
    EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(dialog->isVisible()) << "Escape gave up the sort, not the window";
    if (escape) {
      EXPECT_GT(mount.Waiting(), 0) << "Escape waited for the mount";
      EXPECT_EQ(dialog->cmbOrdenar->currentIndex(), kSortByName);
      EXPECT_EQ(Rows(*dialog), by_name);
      mount.Release();
      ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
      QTest::qWait(100);
      EXPECT_EQ(Rows(*dialog), by_name) << "the late answer counts no more";
      EXPECT_EQ(dialog->cmbOrdenar->currentIndex(), kSortByName);
    } else {
      EXPECT_EQ(dialog->cmbOrdenar->currentIndex(), kSortBySize);
      EXPECT_EQ(store_.Line(CfgLibrarySortOrder), "3");
      EXPECT_EQ(Rows(*dialog), (std::vector<std::string>{by_name[1], by_name[0]}));
    }
    dialog->cmbOrdenar->setCurrentIndex(kSortByName);
  }
}

TEST_F(LibraryDialogTest, FolderPickerAndScopes) {
  auto dialog = Open();
  host_.pick_answer = comics_ + "/Sub";
  dialog->txtPath->setText("/start");
  QTest::mouseClick(dialog->cmdFolder, Qt::LeftButton);
  EXPECT_EQ(host_.picked, std::vector<std::string>{"Select folder|/start"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->txtPath->text().toStdString() == comics_ + "/Sub"; }, 5000));
  EXPECT_EQ(state_.LibrarySearchFolder, comics_ + "/Sub") << "taken at once, before any search";
  host_.pick_answer = "";
  QTest::mouseClick(dialog->cmdFolder, Qt::LeftButton);
  EXPECT_EQ(dialog->txtPath->text().toStdString(), comics_ + "/Sub");

  QTest::mouseClick(dialog->optLocal, Qt::LeftButton);
  EXPECT_TRUE(dialog->optLocal->isChecked());
  EXPECT_FALSE(dialog->optNoGlobal->isChecked());
  EXPECT_FALSE(dialog->txtPath->isEnabled());
  EXPECT_FALSE(dialog->cmdFolder->isEnabled());
  EXPECT_FALSE(dialog->mnuFavoritesS->menuAction()->isEnabled());
  QTest::mouseClick(dialog->optNoGlobal, Qt::LeftButton);
  EXPECT_TRUE(dialog->txtPath->isEnabled());
  EXPECT_TRUE(dialog->mnuFavoritesS->menuAction()->isEnabled());
}


// Pixels of the inside of `button` as drawn that differ from the same spot
// of a blank button of the same size and style: its caption or picture.
int DrawnContentPixels(QPushButton& button) {
  QPushButton blank(button.parentWidget());
  blank.setGeometry(button.geometry());
  const QImage drawn = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage empty = blank.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  // The frame is left out: only what stands on the button face counts.
  for (int y = 3; y < drawn.height() - 3; ++y) {
    for (int x = 3; x < drawn.width() - 3; ++x) {
      const QColor a = drawn.pixelColor(x, y), b = empty.pixelColor(x, y);
      if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60) {
        ++differing;
      }
    }
  }
  return differing;
}

TEST_F(LibraryDialogTest, ChartDeleteAndRenameButtonsShowTheirPictures) {
  auto dialog = Open();
  std::vector<QImage> pictures;
  for (const char* name : {"cmdRatingStats", "cmdRemove", "cmdRename"}) {
    SCOPED_TRACE(name);
    auto* button = dialog->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->icon().isNull());
    // The picture fits inside the button with room for its frame.
    EXPECT_LE(button->iconSize().width(), button->width() - 4);
    EXPECT_LE(button->iconSize().height(), button->height() - 4);
    EXPECT_GE(DrawnContentPixels(*button), 20) << "the button is drawn blank";
    pictures.push_back(button->icon().pixmap(button->iconSize()).toImage());
  }
  // Each command has a picture of its own.
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0], pictures[2]);
  EXPECT_NE(pictures[1], pictures[2]);
}

}  // namespace
}  // namespace folivant
