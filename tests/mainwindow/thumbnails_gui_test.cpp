// The thumbnail window through the real main window: the thumbnails command
// opens it on the current page's screen, the thumbnails of a comic made here
// arrive in their cells, the keys page and move the selection, OK shows the
// selected page, quick paging never leaves a thumbnail of an older screen,
// and the page commands act only on a page the reader sees.
#include "printing/frm_preview.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shortcut_tables.h"
#include "mainwindow/dialog_launchers.h"
#include "mainwindow/main_window_side_list.h"
#include "mainwindow/page_output_commands.h"
#include "platform/twips.h"
#include "printing/thumbnail_grid_rules.h"
#include "settings/picture_box.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

// Page i's own colour: no two pages of a test share one.
QRgb Shade(int page) { return qRgb((page * 37) % 256, (page * 91 + 40) % 256, (page * 53 + 90) % 256); }

class ThumbnailsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ApplyShortcutDefaults(harness.store.ConfigLines, 0);
    ShowForReading();
  }

  // A comic of `count` pages of one colour each, 60 x 90 (taller than wide).
  std::string Comic(int count) {
    const std::string path = docs.File("comic.cbz");
    EXPECT_TRUE(testing::MakeZip(
        path, testing::NumberedPages(count, [](int i) { return testing::PlainPngPage(60, 90, Shade(i)); })));
    return path;
  }

  // A folder of `count` pictures p01.png ...
  void Pictures(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "p%02d.png", i);
      testing::WriteBytes(staging.File(name), testing::PlainPngPage(60, 90, Shade(i)));
    }
  }

  // Runs the thumbnails command; `inside` works on the window while it is
  // up, after its first screen has arrived, and closes it.
  void WithGrid(const std::function<void(frmPreview&)>& inside) {
    bool ran = false;
    // A timer of its own rather than a call posted for the next turn of
    // the loop: the loader's results are posted events, which a loop run
    // from inside the delivery of another posted event may hold back.
    QTimer::singleShot(1, [&] {
      auto* grid = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
      ASSERT_NE(grid, nullptr);
      ASSERT_TRUE(WaitForThumbnails(*grid));
      ran = true;
      inside(*grid);
      // Whatever the test left open closes now.
      if (grid->isVisible()) QTest::keyClick(grid, Qt::Key_Escape);
    });
    window->Table().Run("mnuPreviews");
    EXPECT_TRUE(ran);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }

  static bool WaitForThumbnails(frmPreview& grid) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!grid.RedrawsFinished()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QApplication::processEvents();
    return true;
  }

  // The colour in the middle of cell `cell` as the window paints it.
  static QRgb Painted(frmPreview& grid, int cell) {
    const QImage shown = grid.Picture1[cell]->grab().toImage();
    return shown.pixel(shown.width() / 2, shown.height() / 2) | 0xFF000000u;
  }

  static int HighlightedCell(const frmPreview& grid) {
    int found = -1;
    for (int cell = 0; cell < frmPreview::kCells; ++cell) {
      if (grid.CellHighlighted(cell)) {
        if (found >= 0) return -2;  // two at once
        found = cell;
      }
    }
    return found;
  }
};

TEST_F(ThumbnailsTest, TheComicsThumbnailsArriveAndEnterShowsTheChosenPage) {
  Open(Comic(25));
  ASSERT_EQ(pages.ListCount(), 25);
  ASSERT_EQ(CurrentPage, 1);
  WithGrid([&](frmPreview& grid) {
    EXPECT_EQ(grid.txtPagina->text(), "01 - 20");
    EXPECT_EQ(grid.windowTitle().toStdString(), LanguageCatalogue().GetString("FRM1_MENUPREVIEWS"));
    EXPECT_TRUE(grid.cmdSig->isEnabled());
    EXPECT_FALSE(grid.cmdAnt->isEnabled());
    EXPECT_EQ(HighlightedCell(grid), 0);
    for (int cell = 0; cell < frmPreview::kCells; ++cell) {
      ASSERT_TRUE(grid.CellDrawn(cell)) << cell;
      EXPECT_EQ(grid.Label1[cell]->text().toStdString(), std::to_string(cell + 1));
    }
    EXPECT_EQ(Painted(grid, 3), Shade(4) | 0xFF000000u);
    // A tall page fills the cell's height and keeps its shape, its bottom
    // on the cell's bottom edge.
    const QRect cell = grid.Picture1[3]->geometry();
    EXPECT_NEAR(cell.width() * 90.0 / 60.0, cell.height(), 2.0);
    const double twips_per_pixel = platform::ScreenTwipsPerPixel(nullptr, false);
    EXPECT_NEAR(cell.y() + cell.height(), (kCellTops[0] + kCellHeight) / twips_per_pixel, 1.0);

    // The next screen, a click on page 23's cell, Enter.
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(grid.txtPagina->text(), "21 - 25");
    EXPECT_EQ(HighlightedCell(grid), -1) << "the selection went back to the current page";
    ASSERT_TRUE(WaitForThumbnails(grid));
    EXPECT_EQ(Painted(grid, 2), Shade(23) | 0xFF000000u);
    EXPECT_TRUE(grid.Picture1[5]->isHidden()) << "no page 26";
    QTest::mouseClick(grid.Picture1[2], Qt::LeftButton);
    EXPECT_EQ(grid.SelectedPage(), 23);
    EXPECT_EQ(HighlightedCell(grid), 2);
    QTest::keyClick(grid.Picture1[2], Qt::Key_Return);
  });
  EXPECT_EQ(CurrentPage, 23);
}

TEST_F(ThumbnailsTest, TheLastPageOfFortyFiveOpensOnTheThirdScreenAndArrowsFollowTheTable) {
  Pictures(45);
  Open(staging.path());
  ASSERT_EQ(pages.ListCount(), 45);
  opening->Viewer().GoToPage(45);
  ASSERT_EQ(CurrentPage, 45);
  WithGrid([&](frmPreview& grid) {
    EXPECT_EQ(grid.Screen(), 2);
    EXPECT_EQ(grid.txtPagina->text(), "41 - 45");
    EXPECT_EQ(HighlightedCell(grid), 4);
    EXPECT_FALSE(grid.cmdSig->isEnabled());
    struct Step {
      Qt::Key key;
      int page;  // selected afterwards
      int screen;
    };
    for (const Step& step : {Step{Qt::Key_Right, 45, 2},  // cell 5 is empty: back to 4
                             Step{Qt::Key_Left, 44, 2}, Step{Qt::Key_Up, 38, 1},  // cell 3 up: cell 17 before
                             Step{Qt::Key_Down, 44, 2},                           // cell 17 down: cell 3 after
                             Step{Qt::Key_Down, 45, 2},  // cell 10 is empty: the nearest before it, 4
                             Step{Qt::Key_Left, 44, 2}, Step{Qt::Key_Left, 43, 2}, Step{Qt::Key_Left, 42, 2},
                             Step{Qt::Key_Left, 41, 2}, Step{Qt::Key_Left, 40, 1},  // cell 0 left: cell 19 before
                             Step{Qt::Key_Right, 41, 2}}) {
      QTest::keyClick(&grid, step.key);
      EXPECT_EQ(grid.SelectedPage(), step.page) << QTest::toString(step.key);
      EXPECT_EQ(grid.Screen(), step.screen);
      EXPECT_EQ(HighlightedCell(grid), CellOfPage(step.page));
    }
    // Two steps right along the last screen.
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.SelectedPage(), 43);
    // Esc leaves without a page change.
    QTest::keyClick(&grid, Qt::Key_Escape);
  });
  EXPECT_EQ(CurrentPage, 45);
}

TEST_F(ThumbnailsTest, PagingTenTimesQuicklyLeavesOnlyTheLastScreensThumbnails) {
  Open(Comic(250));
  ASSERT_EQ(pages.ListCount(), 250);
  WithGrid([&](frmPreview& grid) {
    // Ten presses before any thumbnail of the screens between can arrive.
    for (int press = 0; press < 10; ++press) QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(grid.txtPagina->text(), "201 - 220");
    ASSERT_TRUE(WaitForThumbnails(grid));
    EXPECT_GE(grid.FinishedRedraws(), 11u);
    for (int cell = 0; cell < frmPreview::kCells; ++cell) {
      ASSERT_TRUE(grid.CellDrawn(cell)) << cell;
      EXPECT_EQ(Painted(grid, cell), Shade(201 + cell) | 0xFF000000u) << "cell " << cell;
    }
    // After the screen change OK keeps the page shown.
    QTest::keyClick(&grid, Qt::Key_Return);
  });
  EXPECT_EQ(CurrentPage, 1);
}

TEST_F(ThumbnailsTest, OkDuringARedrawUnloadsOnlyWhenTheRedrawHasEnded) {
  Open(Comic(40));
  bool checked = false;
  QTimer::singleShot(1, [&] {
    auto* grid = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid, Qt::Key_PageDown);
    QTest::mouseClick(grid->Picture1[9], Qt::LeftButton);
    QTest::keyClick(grid, Qt::Key_Return);
    // The page change ran at once; the window waits for its redraws.
    EXPECT_EQ(CurrentPage, 30);
    EXPECT_TRUE(grid->Closing());
    checked = true;
  });
  window->Table().Run("mnuPreviews");
  ASSERT_TRUE(checked);
  EXPECT_EQ(CurrentPage, 30);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ThumbnailsTest, PageCommandsActOnTheSelectedPageOnlyWhileTheReaderSeesIt) {
  Pictures(25);
  Open(staging.path());
  ASSERT_EQ(pages.ListCount(), 25);
  opening->Viewer().GoToPage(3);
  window->Item("menuListFPEliminar")->setEnabled(true);
  WithGrid([&](frmPreview& grid) {
    // Delete (the remove-from-list key) on the selected page 7.
    QTest::mouseClick(grid.Picture1[6], Qt::LeftButton);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(pages.ListCount(), 24);
    EXPECT_EQ(pages.List(6), staging.File("p08.png")) << "page 7 left the list";
    EXPECT_EQ(HighlightedCell(grid), 6) << "the same cell is selected again";
    ASSERT_TRUE(WaitForThumbnails(grid));
    EXPECT_EQ(Painted(grid, 6), Shade(8) | 0xFF000000u);

    // After a screen change the selection is page 3 again, on the first
    // screen: the key removes nothing.
    QTest::keyClick(&grid, Qt::Key_PageDown);
    ASSERT_EQ(grid.SelectedPage(), 3);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(pages.ListCount(), 24);
  });
}

TEST_F(ThumbnailsTest, TheHideKeyClosesTheWindowAndThenHidesTheProgram) {
  Open(Comic(3));
  const QString caption = window->windowTitle();
  WithGrid([&](frmPreview& grid) {
    // Shortcut row 38 is X by default.
    QTest::keyClick(&grid, Qt::Key_X);
    EXPECT_FALSE(grid.isVisible());
  });
  EXPECT_NE(window->windowTitle(), caption) << "the program hid itself";
  EXPECT_FALSE(opening->Launchers().HideAfterPreviews);
}

TEST_F(ThumbnailsTest, TheHeaderPadsThePageNumbersForThePageCount) {
  const std::string page = testing::PlainPngPage(8, 12, qRgb(10, 20, 30));
  for (const auto& [count, header] : {std::pair{9, "1 - 9"}, std::pair{150, "001 - 020"}, std::pair{1000, "0001 - 0020"}}) {
    SCOPED_TRACE(count);
    const std::string path = docs.File("comic" + std::to_string(count) + ".cbz");
    ASSERT_TRUE(testing::MakeZip(path, testing::NumberedPages(count, [&](int) { return page; })));
    Open(path);
    ASSERT_EQ(pages.ListCount(), count);
    // Captured by name: clang before 16 lets no lambda capture a binding.
    WithGrid([&, count = count, header = header](frmPreview& grid) {
      EXPECT_EQ(grid.txtPagina->text().toStdString(), header);
      EXPECT_EQ(grid.cmdSig->isEnabled(), count > 20);
    });
  }
}

TEST_F(ThumbnailsTest, TheRightButtonSelectsACellAndOpensThePageMenu) {
  Pictures(12);
  Open(staging.path());
  window->Item("menuListFPEliminar")->setEnabled(true);
  window->Item("menuListFPBorrarDelDisco")->setEnabled(false);
  WithGrid([&](frmPreview& grid) {
    QTest::mousePress(grid.Picture1[8], Qt::RightButton);
    EXPECT_EQ(grid.SelectedPage(), 9);
    ASSERT_TRUE(grid.mnuPictures->isVisible());
    // The items carry the main window's page-list captions and states.
    QAction* remove = grid.findChild<QAction*>("menuListFPEliminar");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), window->Item("menuListFPEliminar")->text());
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_FALSE(grid.findChild<QAction*>("menuListFPBorrarDelDisco")->isEnabled());
    grid.mnuPictures->hide();
    remove->trigger();
    EXPECT_EQ(pages.ListCount(), 11);
    EXPECT_EQ(pages.List(8), staging.File("p10.png"));
    QTest::mouseRelease(grid.Picture1[8], Qt::RightButton);
  });
}

TEST_F(ThumbnailsTest, ExtractionAndRenameKeysActOnTheSelectedPage) {
  Pictures(25);
  Open(staging.path());
  PageOutputCommands& output = opening->PageOutput();
  MainWindowSideList& list = opening->SideList();
  struct Seen {
    bool from_previews = false;
    int page = 0;
  };
  std::vector<Seen> extractions;
  std::vector<int> renamed;
  CommandTable::Scope stand_ins(window->Table());
  stand_ins.Bind("menuExtraerACarpeta", [&] {
    extractions.push_back({output.ExtractFromPreviews, output.PreviewSelectedPage});
  });
  stand_ins.Bind("RenameDialog", [&] { renamed.push_back(list.RenamePageIndex); });
  window->Item("menuExtraerACarpeta")->setEnabled(true);
  window->Item("menuListFPRenameImage")->setEnabled(true);
  WithGrid([&](frmPreview& grid) {
    QTest::mouseClick(grid.Picture1[4], Qt::LeftButton);
    QTest::keyClick(&grid, Qt::Key_E, Qt::ControlModifier);  // row 7, extract
    QTest::keyClick(&grid, Qt::Key_F2);                      // row 31, rename
    ASSERT_EQ(extractions.size(), 1u);
    EXPECT_TRUE(extractions[0].from_previews);
    EXPECT_EQ(extractions[0].page, 5);
    EXPECT_FALSE(output.ExtractFromPreviews) << "cleared after the command";
    EXPECT_EQ(renamed, std::vector<int>{4});

    // The extraction's own item off: nothing runs, and the flag stays clear.
    window->Item("menuExtraerACarpeta")->setEnabled(false);
    QTest::keyClick(&grid, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(extractions.size(), 1u);
    EXPECT_FALSE(output.ExtractFromPreviews);

    // On the next screen the selection (page 1) is out of sight: no rename.
    QTest::keyClick(&grid, Qt::Key_PageDown);
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_EQ(renamed, std::vector<int>{4});
  });
}

TEST_F(ThumbnailsTest, AMissingPageLeavesAGapAndPassesTheSelectionBack) {
  Pictures(10);
  Open(staging.path());
  opening->Viewer().GoToPage(6);
  ASSERT_EQ(CurrentPage, 6);
  std::remove(staging.File("p06.png").c_str());
  WithGrid([&](frmPreview& grid) {
    EXPECT_TRUE(grid.Picture1[5]->isHidden());
    EXPECT_FALSE(grid.Label1[5]->isHidden()) << "its number still shows";
    EXPECT_TRUE(grid.CellDrawn(6));
    EXPECT_EQ(grid.SelectedPage(), 5) << "the nearest earlier page shown";
    EXPECT_EQ(HighlightedCell(grid), 4);
  });
}

// A picture of the window for looking at: run under xvfb-run with
// QT_QPA_PLATFORM=xcb, the folder in FOLIVANT_SCREENSHOT_DIR and
// --gtest_also_run_disabled_tests --gtest_filter='ThumbnailsTest.DISABLED_*'.
TEST_F(ThumbnailsTest, DISABLED_Screenshot) {
  const QByteArray folder = qgetenv("FOLIVANT_SCREENSHOT_DIR");
  ASSERT_FALSE(folder.isEmpty());
  const std::string path = docs.File("drawn.cbz");
  ASSERT_TRUE(testing::MakeZip(path, testing::NumberedPages(27, [](int i) {
    // Pages of three shapes, each with its number.
    QImage page(i % 3 == 0 ? 300 : 200, i % 3 == 1 ? 200 : 300, QImage::Format_RGB32);
    page.fill(Shade(i));
    QPainter painter(&page);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(80);
    painter.setFont(font);
    painter.drawText(page.rect(), Qt::AlignCenter, QString::number(i));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes.toStdString();
  })));
  Open(path, 12);
  WithGrid([&](frmPreview& grid) {
    QTest::qWait(300);
    const QPixmap shot = grid.grab();
    const QString file = QString::fromUtf8(folder) + "/thumbnails.png";
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
  });
}

}  // namespace
}  // namespace folivant
