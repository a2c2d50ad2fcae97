// The library window opened from the real main window: the result chosen
// there opens in the main window at its remembered page.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/config_lines.h"
#include "app/remembered_lists.h"
#include "containers/container_kind.h"
#include "library/frm_search_cb.h"
#include "library/library_results.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/when_window_shows.h"

namespace folivant {
namespace {

class LibraryWindowTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
    GetRememberedLists() = {};
    GetLibraryState() = {};
  }
  void TearDown() override {
    GetLibraryState() = {};
    GetRememberedLists() = {};
    RealOpeningTest::TearDown();
  }

  std::string Comic(const std::string& name) {
    const std::string path = docs.File(name);
    EXPECT_TRUE(testing::MakeZip(
        path, testing::NumberedPages(8, [](int i) { return testing::PlainPngPage(40, 60, qRgb(i, 9, 9)); })));
    return path;
  }

  // While the library window is up: `act` runs on it once it shows.
  void WhenLibraryShows(std::function<void(frmSearchCb&)> act) {
    testing::WhenWindowShows<frmSearchCb>(std::move(act));
  }
};

TEST_F(LibraryWindowTest, TheChosenResultOpensAtItsRememberedPage) {
  const std::string other = Comic("Another.cbz");
  const std::string chosen = Comic("Chosen.cbz");
  harness.store.ConfigLines[CfgRememberReadingPosition] = "1";
  ParsePositionLines(LineArray({FingerprintText(*GetFileFingerprint(chosen)) + " 6"}, 0), GetRememberedLists());
  // The run holds the results of an earlier search.
  LibraryState& library = GetLibraryState();
  library.AppendResult(other, *GetFileFingerprint(other), 0);
  library.AppendResult(chosen, *GetFileFingerprint(chosen), 0);
  library.ResultCacheRead = true;
  library.LibrarySearchMode = kSearchModeFolder;
  library.LibrarySearchFolder = docs.path();

  bool shown = false;
  WhenLibraryShows([&](frmSearchCb& dialog) {
    shown = true;
    QListWidget* list = dialog.listVisible;
    for (int row = 0; row < list->count(); ++row) {
      if (!list->item(row)->text().endsWith("Chosen.cbz")) continue;
      const QPoint at = list->visualItemRect(list->item(row)).center();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
      return;
    }
    dialog.cmdCancelar_Click();
  });
  window->Item("menuSearch")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(shown);
  EXPECT_EQ(pages.Tag(), chosen);
  EXPECT_EQ(CurrentPage, 6);

  // The open container's row is the one selected when the window comes
  // up; the keys move on from it, and Enter opens.
  Open(other);
  ASSERT_EQ(pages.Tag(), other);
  std::string selected;
  WhenLibraryShows([&](frmSearchCb& dialog) {
    selected = dialog.listVisible->currentItem() ? dialog.listVisible->currentItem()->text().toStdString() : "";
    QTest::keyClick(dialog.listVisible, Qt::Key_Down);
    QTest::keyClick(dialog.listVisible, Qt::Key_Return);
  });
  window->Item("menuSearch")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(selected.ends_with("Another.cbz")) << selected;
  EXPECT_EQ(pages.Tag(), chosen);
  EXPECT_EQ(CurrentPage, 6);
}

}  // namespace
}  // namespace folivant
