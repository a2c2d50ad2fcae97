// The real main window viewing a small comic made here, through the real
// opening engine, ZIP back-end, page loading and page cache: the caption
// names the page shown and the next page moves on.
#include "mainwindow/main_window_viewer.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <string>

#include "imaging/page_cache.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

std::string PngPage(int width, int height, QRgb colour) { return testing::PlainPngPage(width, height, colour); }

class MainWindowViewerTest : public testing::RealOpeningTest {};

TEST_F(MainWindowViewerTest, CaptionNamesThePageAndNextPageMovesOn) {
  const std::string comic = docs.File("Tale 01.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, {{"p1.png", PngPage(30, 40, qRgb(255, 0, 0))},
                                       {"p2.png", PngPage(32, 40, qRgb(0, 255, 0))},
                                       {"p3.png", PngPage(34, 40, qRgb(0, 0, 255))}}));
  Open(comic);
  EXPECT_EQ(Caption(), "Tale 01.cbz \\ p1.png  1/3 (75%)");
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_FALSE(window->Item("MenuAnterior")->isEnabled());
  EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);

  ASSERT_TRUE(opening->Viewer().GoToPage(CurrentPage + 1));
  EXPECT_EQ(Caption(), "Tale 01.cbz \\ p2.png  2/3 (75%)");
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_EQ(SecondPage, -1);
  EXPECT_TRUE(window->Item("MenuAnterior")->isEnabled());
  EXPECT_TRUE(window->VScroll1->isEnabled());
  const QList<QListWidgetItem*> selected = window->List_FP->selectedItems();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(window->List_FP->row(selected.front()), 1);
  // The page shown came out of the container into its slot.
  bool found = false;
  for (const PictureCache& slot : PageCache()) {
    if (slot.mPagNumber != 2) continue;
    found = true;
    EXPECT_EQ(slot.mPictureData.size(), QSize(32, 40));
    EXPECT_EQ(slot.mPictureData.pixel(5, 5), qRgb(0, 255, 0));
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace folivant
