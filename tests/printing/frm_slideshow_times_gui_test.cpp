// The slide-show time editor offscreen with real keys and clicks: the times
// and the loop box it opens with, a page's box and the common box when they
// are left or Enter is pressed in them, the screens, OK and Cancel through
// the editing episode, and a document longer than the time table. Also the
// thumbnails of a comic made here above the time boxes, the padded page
// range, and a preview button that holds its whole caption.
#include "printing/frm_slideshow_times.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/value_helpers.h"
#include "containers/page_list_control.h"
#include "printing/page_thumbnails.h"
#include "settings/picture_box.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"
#include "text/language.h"

namespace folivant {
namespace {

class SlideshowTimesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    for (int page = 1; page <= 25; ++page) globals.PageTimes[page] = page == 2 ? 7 : 5;
    edit.EditedPageTimes[26] = 42;  // beyond the document: never touched
    edit.SlideshowEditCancelled = true;
  }

  std::unique_ptr<frmSlideshowTimes> Open(int pages = 25, PageThumbnails thumbnails = nullptr) {
    auto editor = std::make_unique<frmSlideshowTimes>(
        globals, edit, pages,
        [this](QWidget& owner) {
          ++previews;
          preview_owner = &owner;
        },
        nullptr, std::move(thumbnails));
    editor->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    return editor;
  }

  static void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
  }

  bool AllPagesHave(double seconds, int pages = 25) const {
    for (int page = 1; page <= pages; ++page) {
      if (edit.EditedPageTimes[page] != seconds) return false;
    }
    return true;
  }

  ScopedDecimalSeparator locale{"."};
  ConfigGlobals globals;
  SlideshowEditGlobals edit;
  int previews = 0;
  QWidget* preview_owner = nullptr;
};

TEST_F(SlideshowTimesTest, OpensOnTheFirstScreenWithTheDocumentsTimes) {
  auto editor = Open();
  EXPECT_FALSE(edit.SlideshowEditCancelled);
  EXPECT_EQ(editor->Screen(), 0);
  EXPECT_EQ(editor->txtPagina->text(), "01 - 20");
  EXPECT_FALSE(editor->cmdAnt->isEnabled());
  EXPECT_TRUE(editor->cmdSig->isEnabled());
  EXPECT_EQ(editor->Label1[0]->text(), "1:");
  EXPECT_EQ(editor->Label1[19]->text(), "20:");
  EXPECT_EQ(editor->txtTime[1]->text(), "7");
  EXPECT_TRUE(editor->txtTime[19]->isVisible());
  EXPECT_EQ(editor->txtTime[frmSlideshowTimes::kCommonBox]->text(), "5");
  EXPECT_EQ(editor->CommonInterval(), 5);
  EXPECT_EQ(edit.EditedPageTimes[2], 7);
  EXPECT_EQ(edit.EditedPageTimes[26], 42);
  EXPECT_EQ(editor->windowTitle(), QString::fromStdString(LanguageCatalogue().GetString("FRM2_TITLE")));
  for (const char* name : {"txtTime(0)", "txtTime(20)", "Label1(19)", "lblDefaultInterv", "chkInfiniteLoop",
                           "lblInfiniteLoop", "cmdPreview", "cmdAceptar", "cmdCancelar", "cmdAnt", "cmdSig"}) {
    EXPECT_NE(editor->findChild<QWidget*>(name), nullptr) << name;
  }
  // The next screen holds the last five pages.
  QTest::keyClick(editor->txtTime[0], Qt::Key_PageDown);
  EXPECT_EQ(editor->txtPagina->text(), "21 - 25");
  EXPECT_EQ(editor->Label1[4]->text(), "25:");
  EXPECT_TRUE(editor->txtTime[4]->isVisible());
  EXPECT_FALSE(editor->Label1[5]->isVisible());
  EXPECT_FALSE(editor->txtTime[5]->isVisible());
  EXPECT_FALSE(editor->cmdSig->isEnabled());
  EXPECT_TRUE(editor->cmdAnt->isEnabled());
  QTest::keyClick(editor.get(), Qt::Key_PageDown);
  EXPECT_EQ(editor->Screen(), 1) << "no screen after the last";
  QTest::mouseClick(editor->cmdAnt, Qt::LeftButton);
  EXPECT_EQ(editor->Screen(), 0);
}

TEST_F(SlideshowTimesTest, TheLoopBoxFollowsEitherFlag) {
  struct Case {
    bool loop_pages, edited_loop, ticked;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
    globals.LoopPages = c.loop_pages;
    edit.EditedLoopPages = c.edited_loop;
    frmSlideshowTimes editor(globals, edit, 25, nullptr);
    EXPECT_EQ(editor.chkInfiniteLoop->isChecked(), c.ticked);
    EXPECT_EQ(edit.EditedLoopPages, c.ticked);
  }
  globals.LoopPages = false;
  edit.EditedLoopPages = false;
  auto editor = Open();
  QTest::mouseClick(editor->chkInfiniteLoop, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
  EXPECT_TRUE(edit.EditedLoopPages);
}

TEST_F(SlideshowTimesTest, APagesBoxIsCorrectedAndStoredWhenLeft) {
  const std::pair<const char*, double> cases[] = {
      {"0", 0.1}, {"999", 999}, {"", 7}, {".", 7}, {"2,5", 2.5}, {"07", 7}, {".05", 0.1},
  };
  auto editor = Open();
  for (const auto& [typed, stored] : cases) {
    edit.EditedPageTimes[2] = 7;
    Type(editor->txtTime[1], typed);
    EXPECT_EQ(editor->FocusedTimeBox(), 1);
    QTest::keyClick(editor->txtTime[1], Qt::Key_Tab);
    EXPECT_EQ(editor->FocusedTimeBox(), 2);
    EXPECT_EQ(edit.EditedPageTimes[2], stored) << typed;
    EXPECT_EQ(editor->txtTime[1]->text(), QString::fromStdString(FormatDouble(stored))) << typed;
  }
  // Four digits cannot be typed.
  Type(editor->txtTime[1], "1234");
  EXPECT_EQ(editor->txtTime[1]->text(), "123");
  EXPECT_TRUE(AllPagesHave(5, 1));
}

TEST_F(SlideshowTimesTest, EnterInABoxValidatesItAndEnterElsewhereIsOk) {
  auto editor = Open();
  Type(editor->txtTime[0], "0");
  QTest::keyClick(editor->txtTime[0], Qt::Key_Return);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->txtTime[0]->text(), "0.1");
  EXPECT_EQ(edit.EditedPageTimes[1], 0.1);
  // A time typed and not yet validated survives a change of screen.
  Type(editor->txtTime[3], "9");
  QTest::keyClick(editor->txtTime[3], Qt::Key_PageDown);
  EXPECT_EQ(edit.EditedPageTimes[4], 9);
  editor->cmdAnt->setFocus();
  QTest::keyClick(editor->cmdAnt, Qt::Key_Return);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_FALSE(edit.SlideshowEditCancelled);
}

TEST_F(SlideshowTimesTest, TheCommonIntervalGoesToEveryPage) {
  auto editor = Open();
  Type(editor->txtTime[1], "8");
  // The common interval's own value changes nothing.
  Type(editor->txtTime[frmSlideshowTimes::kCommonBox], "5");
  QTest::keyClick(editor->txtTime[frmSlideshowTimes::kCommonBox], Qt::Key_Return);
  EXPECT_EQ(edit.EditedPageTimes[2], 8);
  // A new one overwrites every page, on every screen, edited or not.
  Type(editor->txtTime[frmSlideshowTimes::kCommonBox], "3");
  QTest::keyClick(editor->txtTime[frmSlideshowTimes::kCommonBox], Qt::Key_Return);
  EXPECT_TRUE(AllPagesHave(3));
  EXPECT_EQ(edit.EditedPageTimes[26], 42);
  EXPECT_EQ(editor->CommonInterval(), 3);
  EXPECT_EQ(editor->txtTime[1]->text(), "3");
  QTest::mouseClick(editor->cmdSig, Qt::LeftButton);
  EXPECT_EQ(editor->txtTime[4]->text(), "3");
  // "0" as the common interval: 0.1 everywhere.
  Type(editor->txtTime[frmSlideshowTimes::kCommonBox], "0");
  QTest::mouseClick(editor->cmdAceptar, Qt::LeftButton);
  EXPECT_TRUE(AllPagesHave(0.1));
  EXPECT_FALSE(editor->isVisible());
}

TEST_F(SlideshowTimesTest, CancelIsReportedAndTheNextOpeningStartsFromThePageTimes) {
  QWidget owner;
  int episode_flag = -1;
  QTimer::singleShot(0, [&] {
    auto* editor = qobject_cast<frmSlideshowTimes*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    episode_flag = edit.EditingSlideshow ? 1 : 0;
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->txtTime[0]->setFocus();
    editor->txtTime[0]->selectAll();
    QTest::keyClicks(editor->txtTime[0], "12");
    QTest::keyClick(editor->txtTime[0], Qt::Key_Tab);
    QTest::keyClick(editor->txtTime[1], Qt::Key_Escape);
  });
  EXPECT_FALSE(ShowSlideshowTimesEditor(owner, globals, edit, 25, nullptr));
  EXPECT_EQ(episode_flag, 1);
  EXPECT_FALSE(edit.EditingSlideshow);
  EXPECT_TRUE(edit.SlideshowEditCancelled);
  EXPECT_EQ(edit.EditedPageTimes[1], 12) << "the edit stays";

  QTimer::singleShot(0, [] {
    auto* editor = qobject_cast<frmSlideshowTimes*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->cmdAceptar, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowSlideshowTimesEditor(owner, globals, edit, 25, nullptr));
  EXPECT_FALSE(edit.SlideshowEditCancelled);
  EXPECT_EQ(edit.EditedPageTimes[1], 5) << "reloaded from the page times";
}

TEST_F(SlideshowTimesTest, PreviewPlaysOverTheEditor) {
  auto editor = Open();
  QTest::mouseClick(editor->cmdPreview, Qt::LeftButton);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(preview_owner, editor.get());
  EXPECT_TRUE(editor->isVisible());
}

TEST_F(SlideshowTimesTest, PagesPastTheTimeTableHaveNoBoxAndNothingIndexesPastIt) {
  const int pages = kMaxPageTimes + 6;  // 10,005
  for (int page = 1; page <= kMaxPageTimes; ++page) globals.PageTimes[page] = 4;
  auto editor = Open(pages);
  EXPECT_TRUE(AllPagesHave(4, kMaxPageTimes));
  editor->RedrawThumbnails(499);  // pages 9981 to 10000
  EXPECT_EQ(editor->txtPagina->text(), "9981 - 10000");
  EXPECT_TRUE(editor->txtTime[18]->isVisible());   // page 9999
  EXPECT_FALSE(editor->txtTime[19]->isVisible());  // page 10000
  EXPECT_TRUE(editor->Label1[19]->isVisible());
  QTest::mouseClick(editor->cmdSig, Qt::LeftButton);
  EXPECT_EQ(editor->txtPagina->text(), "10001 - 10005");
  EXPECT_EQ(editor->Label1[4]->text(), "10005:");
  EXPECT_FALSE(editor->txtTime[0]->isVisible());
  Type(editor->txtTime[frmSlideshowTimes::kCommonBox], "3");
  QTest::keyClick(editor->txtTime[frmSlideshowTimes::kCommonBox], Qt::Key_Return);
  EXPECT_TRUE(AllPagesHave(3, kMaxPageTimes));
  EXPECT_EQ(edit.EditedPageTimes.size(), static_cast<std::size_t>(kMaxPageTimes + 1));
}

TEST_F(SlideshowTimesTest, ThePageRangeIsPaddedForThePageCount) {
  const std::pair<int, const char*> cases[] = {
      {9, "1 - 9"}, {20, "01 - 20"}, {21, "01 - 20"}, {150, "001 - 020"}, {1000, "0001 - 0020"}};
  for (const auto& [pages, header] : cases) {
    frmSlideshowTimes editor(globals, edit, pages, nullptr);
    EXPECT_EQ(editor.txtPagina->text(), header) << pages << " pages";
  }
  frmSlideshowTimes editor(globals, edit, 21, nullptr);
  QTest::mouseClick(editor.cmdSig, Qt::LeftButton);
  EXPECT_EQ(editor.txtPagina->text(), "21 - 21");
}

TEST_F(SlideshowTimesTest, ThePreviewButtonHoldsItsWholeCaption) {
  auto editor = Open();
  QPushButton* button = editor->cmdPreview;
  EXPECT_EQ(button->text(), QString::fromStdString(LanguageCatalogue().GetString("FRMPREVIEWPRESENTATION")));
  EXPECT_FALSE(button->text().isEmpty());
  // The style's own measure of what the caption needs, and the bare text.
  EXPECT_GE(button->width(), button->sizeHint().width());
  EXPECT_LT(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width());
  EXPECT_TRUE(editor->rect().contains(button->geometry())) << "the button stays inside the window";
}

// A comic of loose pictures written here: 22 pages of 60 x 90 pixels, each
// of its own colour, page 22's file missing.
class SlideshowThumbnailsTest : public SlideshowTimesTest {
 protected:
  static QRgb Shade(int page) { return qRgb((page * 37) % 256, (page * 91 + 40) % 256, (page * 53 + 90) % 256); }

  PageThumbnails Comic() {
    for (int page = 1; page <= kPages; ++page) {
      char name[16];
      std::snprintf(name, sizeof name, "p%02d.png", page);
      const std::string path = dir.File(name);
      if (page != kPages) {
        QImage picture(60, 90, QImage::Format_RGB32);
        picture.fill(Shade(page));
        EXPECT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
      }
      list.AddItem(path);
    }
    env.document_kind = 1;  // the pages are paths
    return DetachedPageThumbnails(list, env);
  }

  static bool Drawn(const frmSlideshowTimes& editor) {
    return testing::WaitUntil([&] {
      QApplication::processEvents();
      return editor.RedrawsFinished();
    });
  }

  // The colour the window paints at the middle of cell `cell`'s picture.
  static QRgb Painted(frmSlideshowTimes& editor, int cell) {
    const QImage shown = editor.grab().toImage();
    const QPoint middle = editor.Picture1[cell]->geometry().center();
    return shown.pixel(middle) | 0xFF000000u;
  }

  static constexpr int kPages = 22;
  testing::TempDir dir;
  VectorPageList list;
  PageLoadEnvironment env;
};

TEST_F(SlideshowThumbnailsTest, EachTimeBoxHasItsPagesThumbnailAboveIt) {
  auto editor = Open(kPages, Comic());
  ASSERT_TRUE(Drawn(*editor));
  for (int cell = 0; cell < frmSlideshowTimes::kCells; ++cell) {
    const PictureBox* picture = editor->Picture1[cell];
    const QRect box = editor->txtTime[cell]->geometry();
    ASSERT_TRUE(picture->isVisible()) << cell;
    EXPECT_EQ(Painted(*editor, cell), Shade(cell + 1)) << "page " << cell + 1;
    // Taller than wide: the full cell height, centred on the cell.
    EXPECT_GT(picture->height(), picture->width()) << cell;
    // Above its page's time box (centred on the number label, which
    // starts at the cell's bottom edge), which lies under the picture.
    EXPECT_LT(picture->geometry().bottom(), box.center().y()) << cell;
    EXPECT_LE(picture->geometry().bottom(), editor->Label1[cell]->geometry().top()) << cell;
    EXPECT_GE(box.left(), picture->geometry().left()) << cell;
    EXPECT_LE(box.right(), picture->geometry().right()) << cell;
  }
  // The next screen: page 21 drawn, missing page 22 a gap with its number
  // and time box, the cells past the end empty.
  QTest::keyClick(editor->txtTime[0], Qt::Key_PageDown);
  ASSERT_TRUE(Drawn(*editor));
  EXPECT_EQ(editor->txtPagina->text(), "21 - 22");
  EXPECT_TRUE(editor->Picture1[0]->isVisible());
  EXPECT_EQ(Painted(*editor, 0), Shade(21));
  EXPECT_FALSE(editor->Picture1[1]->isVisible());
  EXPECT_TRUE(editor->Label1[1]->isVisible());
  EXPECT_TRUE(editor->txtTime[1]->isVisible());
  EXPECT_FALSE(editor->Picture1[2]->isVisible());
  // The times are unchanged by the pictures: edited, stored, kept.
  Type(editor->txtTime[0], "9");
  QTest::keyClick(editor->txtTime[0], Qt::Key_Return);
  EXPECT_EQ(edit.EditedPageTimes[21], 9);
  QTest::mouseClick(editor->cmdAceptar, Qt::LeftButton);
  EXPECT_TRUE(editor->RedrawsFinished());
  EXPECT_FALSE(edit.SlideshowEditCancelled);
}

// The preview stops the thumbnails being made (the player reads the same
// document); the cells it left waiting are made once it has closed. The
// pages come slowly here, so the preview starts while the screen fills.
TEST_F(SlideshowThumbnailsTest, ThumbnailsLeftByThePreviewComeAfterIt) {
  PageThumbnails comic = Comic();
  PageThumbnails slow = [comic](int page, std::int32_t size, QImage& picture) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return comic(page, size, picture);
  };
  frmSlideshowTimes editor(globals, edit, kPages, [this](QWidget&) { ++previews; }, nullptr, slow);
  editor.show();
  editor.cmdPreview->click();
  EXPECT_EQ(previews, 1);
  ASSERT_TRUE(Drawn(editor));
  for (int cell = 0; cell < frmSlideshowTimes::kCells; ++cell) {
    EXPECT_EQ(Painted(editor, cell), Shade(cell + 1)) << "page " << cell + 1;
  }
}

}  // namespace
}  // namespace folivant
