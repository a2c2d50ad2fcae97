// The usage statistics and the clearing of bookmarks, run from the real
// main window's menus.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/text_scrambler.h"
#include "library/frm_delete_slots.h"
#include "library/frm_search_cb.h"
#include "library/frm_statistics.h"
#include "platform/clock.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

// Runs `act` on the shown top-level window named `name` once it appears.
void WhenShown(const QString& name, std::function<void(QWidget*)> act) {
  // Callers arm this before they trigger the menu item and read what `act` collected once the
  // trigger has returned. The timer therefore has to outlive this call: it belongs to the
  // application and deletes itself after its one use or when it gives up.
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  int tries = 0;
  // `act` is moved in because this function returns before the first tick. `tries` is the lambda's
  // own copy, and `mutable` lets it count on from tick to tick.
  QObject::connect(timer, &QTimer::timeout, timer, [timer, name, act = std::move(act), tries]() mutable {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == name && w->isVisible()) {
        // Stopped before `act` runs: `act` may run the event loop itself, as the wait for the
        // library to close does, and another tick would then call it a second time. The deletion
        // is deferred because the timer is still emitting its signal.
        timer->stop();
        timer->deleteLater();
        // Becomes null if `act` gets the window destroyed, so the check below never touches a dead
        // widget.
        QPointer<QWidget> shown(w);
        act(w);
        // A window the test left open would hold the run: it is closed.
        if (auto* dialog = qobject_cast<QDialog*>(shown.data()); dialog != nullptr && dialog->isVisible()) {
          ADD_FAILURE() << name.toStdString() << " was left open";
          dialog->reject();
        }
        return;
      }
    }
    // Gives up on the 2001st fruitless tick, about ten seconds at 5 ms each. Nothing is reported
    // here; the caller's list stays empty and its own checks fail.
    if (++tries > 2000) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

class LibraryToolsWindowTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
  }
  void Choose(const char* name) {
    window->Item(name)->trigger();
    QApplication::processEvents();
  }
};

TEST_F(LibraryToolsWindowTest, TheStatisticsItemShowsTheStoredTotalsPlusThisRun) {
  platform::FakeClock clock;
  const platform::ScopedClockOverride use_clock(&clock);
  // 59 seconds into a minute, so the single second added below crosses into the next one: 500
  // stored minutes become 501 after one second of running.
  clock.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(36000 + 59)));
  harness.usage.RunStartTime = clock.Now();
  harness.usage.RunPdfsOpened = 4;
  // The start count is stored scrambled, unlike the two plain totals after it.
  harness.store.ConfigLines[CfgStartCount] = ScrambleTextA("12");
  harness.store.ConfigLines[CfgMinutesUsed] = "500";
  harness.store.ConfigLines[CfgCountPdfsOpened] = "6";
  clock.AdvanceMs(1000);
  std::vector<std::string> values;
  WhenShown("frmStatistics", [&](QWidget* w) {
    auto* statistics = static_cast<frmStatistics*>(w);
    for (const auto& row : statistics->Rows) values.push_back(row[1]->text().toStdString());
    QTest::keyClick(statistics, Qt::Key_Escape);
  });
  Choose("menuStatistics");
  ASSERT_EQ(values.size(), 9u);
  EXPECT_EQ(values[1], "12");
  EXPECT_EQ(values[2], "501") << "a minute boundary passed since the start";
  // 6 stored and 4 opened in this run.
  EXPECT_EQ(values[5], "10");
}

TEST_F(LibraryToolsWindowTest, DeletingBookmarksListsTheUsedSlotsAndEmptiesTheTickedPathLines) {
  ConfigLineArray shared = harness.FileLines();
  // Slots count from 0 and their labels from 1, so slots 1 and 6 are listed as "2:" and "7:".
  shared[CfgBookmarkPath1 + 1] = "/c/b.cbz";
  shared[CfgBookmarkPage1 + 1] = "4";
  shared[CfgBookmarkPath1 + 6] = "/c/g.cbz";
  shared[CfgBookmarkPage1 + 6] = "9";
  ASSERT_TRUE(WriteConfigLines(harness.settings, shared));
  std::vector<std::string> boxes;
  WhenShown("frmDeleteBookmark", [&](QWidget* w) {
    auto* clearing = static_cast<frmDeleteSlots*>(w);
    for (QCheckBox* box : clearing->Check1) boxes.push_back(box->text().toStdString());
    // A failed ASSERT leaves only this lambda; WhenShown then closes the window, so the test does
    // not hang.
    ASSERT_EQ(clearing->Check1.size(), 2u);
    EXPECT_FALSE(clearing->cmdAceptar->isEnabled());
    // Boxes are indexed by their place in the list, not by slot: the second box is slot 6. The
    // click lands near the left edge, on the box itself, since the middle of a wide check box can
    // lie outside the part that reacts.
    QTest::mouseClick(clearing->Check1[1], Qt::LeftButton, {}, QPoint(4, 6));
    QTest::mouseClick(clearing->cmdAceptar, Qt::LeftButton);
  });
  Choose("menuBorrarBookmarks");
  EXPECT_EQ(boxes, (std::vector<std::string>{"2: b.cbz (4)", "7: g.cbz (9)"}));
  const ConfigLineArray file = harness.FileLines();
  EXPECT_EQ(file[CfgBookmarkPath1 + 6], "");
  EXPECT_EQ(file[CfgBookmarkPage1 + 6], "9") << "the page line keeps its value";
  EXPECT_EQ(file[CfgBookmarkPath1 + 1], "/c/b.cbz");
  EXPECT_FALSE(window->Item("menuGetBookmark", 6)->isVisible());
  EXPECT_TRUE(window->Item("menuGetBookmark", 1)->isVisible());
  // Slot 1 is still in use, so there is something left to delete.
  EXPECT_TRUE(window->Item("menuBorrarBookmarks")->isVisible());
}

TEST_F(LibraryToolsWindowTest, ABookmarkChosenInTheLibraryOpensAtItsStoredPage) {
  const std::string comic = docs.File("Saga.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, testing::NumberedPages(6, [](int i) {
                                 return testing::PlainPngPage(40, 60, qRgb(30 * i, 90, 120));
                               })));
  harness.store.ConfigLines[CfgBookmarkPath1 + 1] = comic;
  harness.store.ConfigLines[CfgBookmarkPage1 + 1] = "4";
  window->ActualizarBookmarks();
  std::vector<std::string> shown;
  WhenShown("frmSearchCb", [&](QWidget* w) {
    auto* library = static_cast<frmSearchCb*>(w);
    // Hidden items are skipped, so the comparison below also proves that empty slots are not
    // offered.
    for (const QAction* item : library->menuGetBookmark) {
      if (item->isVisible()) shown.push_back(item->text().toStdString());
    }
    library->menuGetBookmark[1]->trigger();
    // The library closes once the bookmark's document proves still there.
    const QPointer<QWidget> open(w);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull() || !open->isVisible(); }, 5000));
  });
  Choose("menuSearch");
  // The opening shows its page from the window's queue.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (CurrentPage != 4 && std::chrono::steady_clock::now() < end) QTest::qWait(10);
  EXPECT_EQ(shown, (std::vector<std::string>{"2: Saga.cbz (4)"}));
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(CurrentPage, 4);
}

}  // namespace
}  // namespace folivant
