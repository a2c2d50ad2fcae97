// The side page list on the real main window: clicks, drags and the right
// button on List_FP's viewport with real mouse events, the list's menu and
// "+" label, its keys, and the commands that move, remove, delete, rename
// and add pages, over folders of pictures and a comic made here.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/manage_files.h"
#include "app/shortcut_tables.h"
#include "authoring/frm_rename_file.h"
#include "mainwindow/main_window_side_list.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

using platform::MsgResult;

class SideListTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ApplyShortcutDefaults(harness.store.ConfigLines, 0);
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    window->Item("menuVerAmbos")->setChecked(true);
    window->Item("menuVerLista")->setChecked(true);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
  }

  // Opens a folder of `count` pictures p01.png ... at `page`, in double
  // page with the first page alone (line 81 "1") or paired ("0").
  void OpenPictures(int count, bool double_page = false, const char* first_alone = "0", int page = 1) {
    harness.store.ConfigLines[CfgFirstPageAlone] = first_alone;
    window->Item("menuDoublePage")->setChecked(double_page);
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "p%02d.png", i);
      testing::WriteBytes(docs.File(name), testing::PlainPngPage(60, 80, qRgb(20 * i, 255 - 20 * i, 128)));
      files.push_back(docs.File(name));
    }
    Open(docs.path());
    ASSERT_EQ(DocumentKind, kDocumentImages);
    if (page != 1) opening->Viewer().GoToPage(page);
    ASSERT_EQ(pages.Items(), files);
    ASSERT_EQ(List().count(), count);
  }

  QListWidget& List() { return *window->List_FP; }
  MainWindowSideList& Side() { return opening->SideList(); }
  QWidget* Viewport() { return List().viewport(); }
  QPoint RowPoint(int row) { return List().visualItemRect(List().item(row)).center(); }
  // A point of the list below its last row.
  QPoint BelowRows() { return List().visualItemRect(List().item(List().count() - 1)).bottomLeft() + QPoint(5, 40); }

  void Press(Qt::MouseButton button, QPoint at) { QTest::mousePress(Viewport(), button, Qt::NoModifier, at); }
  void Release(QPoint at) { QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, at); }
  void Click(int row) {
    Press(Qt::LeftButton, RowPoint(row));
    Release(RowPoint(row));
  }
  // A pointer move with the left button held.
  void DragTo(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
  }

  // The page list as indices into the files first listed.
  std::vector<int> Order() {
    std::vector<int> order;
    for (const std::string& entry : pages.Items()) {
      int index = -1;
      for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i] == entry) index = static_cast<int>(i);
      }
      order.push_back(index);
    }
    return order;
  }
  static std::vector<int> Moved(int count, int from, int to, int taken) {
    std::vector<int> order;
    for (int i = 0; i < count; ++i) order.push_back(i);
    std::vector<int> block(order.begin() + from, order.begin() + from + taken);
    order.erase(order.begin() + from, order.begin() + from + taken);
    order.insert(order.begin() + to, block.begin(), block.end());
    return order;
  }
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (int row = 0; row < List().count(); ++row) {
      if (List().item(row)->isSelected()) rows.push_back(row);
    }
    return rows;
  }
  // The list's rows read exactly as a fill from the page list would.
  void ExpectRowsAsFilled() {
    QListWidget filled;
    FillSidePageList(filled, pages);
    ASSERT_EQ(List().count(), filled.count());
    for (int row = 0; row < filled.count(); ++row) EXPECT_EQ(List().item(row)->text(), filled.item(row)->text());
  }
  // Empties the folder of pictures for the next case of a table.
  void RemovePictures() {
    for (const std::string& file : files) std::remove(file.c_str());
    files.clear();
  }
  // How `change` altered the list's rows: full fills, row insertions and
  // removals of rows.
  struct ListChanges {
    int fills = 0, inserted = 0, removals = 0;
  };
  ListChanges CountListChanges(const std::function<void()>& change) {
    ListChanges counted;
    QAbstractItemModel* model = List().model();
    const QMetaObject::Connection connections[] = {
        QObject::connect(model, &QAbstractItemModel::modelReset, window, [&counted] { ++counted.fills; }),
        QObject::connect(model, &QAbstractItemModel::rowsInserted, window, [&counted] { ++counted.inserted; }),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, window, [&counted] { ++counted.removals; }),
    };
    change();
    for (const QMetaObject::Connection& connection : connections) QObject::disconnect(connection);
    return counted;
  }
  QMenu& ListMenu() { return *window->Menu("MenuListFPPopUp"); }
  bool ItemEnabled(const char* item) { return window->Item(item)->isEnabled(); }

  std::vector<std::string> files;
};

// ---- Clicks and drags ----------------------------------------------------------

TEST_F(SideListTest, AClickShowsTheRowsPageAndSelectsOnlyIt) {
  OpenPictures(6);
  Click(3);
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{3}));
  // A second click on the shown row keeps it shown and selected.
  Click(3);
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{3}));
}

TEST_F(SideListTest, APressWithNoPageToShowSaysSo) {
  OpenPictures(3);
  List().setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  platform::ScopedMessageBoxAnswerer boxes;
  Press(Qt::LeftButton, BelowRows());
  Release(BelowRows());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, "Error");
  EXPECT_EQ(boxes.shown()[0].text, "Input image number is not valid");
  EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Exclamation);
  EXPECT_EQ(CurrentPage, 1);
}

TEST_F(SideListTest, APressOnAComicWhoseFileVanishedSaysSoOnce) {
  const std::string comic = docs.File("Gone.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, {{"a.png", testing::PlainPngPage(40, 60, qRgb(255, 0, 0))},
                                       {"b.png", testing::PlainPngPage(40, 60, qRgb(0, 255, 0))},
                                       {"c.png", testing::PlainPngPage(40, 60, qRgb(0, 0, 255))}}));
  Open(comic);
  ASSERT_EQ(DocumentKind, kDocumentContainer);
  ASSERT_EQ(List().count(), 3);
  ASSERT_EQ(std::remove(comic.c_str()), 0);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    SCOPED_TRACE(button == Qt::LeftButton ? "left" : "right");
    platform::ScopedMessageBoxAnswerer boxes;
    Press(button, RowPoint(2));
    if (button == Qt::LeftButton) Release(RowPoint(2));
    ListMenu().hide();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Gone.cbz"), std::string::npos) << boxes.shown()[0].text;
    EXPECT_EQ(CurrentPage, 1);
  }
}

TEST_F(SideListTest, AReleaseWhileThePageChangesEndsTheClick) {
  OpenPictures(6);
  // The button comes up while the page is being shown (its caption set).
  bool released = false;
  const QMetaObject::Connection during = QObject::connect(window, &QWidget::windowTitleChanged, window, [&] {
    if (released) return;
    released = true;
    Release(RowPoint(3));
  });
  Press(Qt::LeftButton, RowPoint(3));
  QObject::disconnect(during);
  ASSERT_TRUE(released);
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_TRUE(window->m_bListSettled);
  EXPECT_EQ(Side().DragFirst(), -1);
  DragTo(RowPoint(5));
  EXPECT_EQ(Order(), Moved(6, 0, 0, 0)) << "no drag follows";
}

TEST_F(SideListTest, DraggingASinglePageMovesItAndKeepsItOnScreen) {
  OpenPictures(9);
  Press(Qt::LeftButton, RowPoint(2));
  ASSERT_EQ(CurrentPage, 3);
  DragTo(RowPoint(6));
  EXPECT_EQ(Order(), Moved(9, 2, 6, 1));
  EXPECT_EQ(CurrentPage, 7) << "the page dragged is page 7 now";
  EXPECT_EQ(SecondPage, -1);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{6}));
  EXPECT_EQ(Side().DragFirst(), 6);
  ExpectRowsAsFilled();
  // Back up by steps: each step moves it again.
  DragTo(RowPoint(5));
  DragTo(RowPoint(4));
  Release(RowPoint(4));
  EXPECT_EQ(Order(), Moved(9, 2, 4, 1));
  EXPECT_EQ(CurrentPage, 5);
  ExpectRowsAsFilled();
}

// A page leaving the list during a drag ends the drag, as a fill of the
// list does: the rows it held moved.
TEST_F(SideListTest, APageLeavingTheListEndsTheDrag) {
  OpenPictures(9);
  Press(Qt::LeftButton, RowPoint(2));
  ASSERT_EQ(Side().DragFirst(), 2);
  opening->Viewer().RemovePageFromList(8);
  EXPECT_EQ(Side().DragFirst(), -1);
  DragTo(RowPoint(6));
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8})) << "no drag follows";
  ExpectRowsAsFilled();
}

TEST_F(SideListTest, ADragThatStraysSidewaysOffTheListFollowsThePointersRow) {
  OpenPictures(9);
  Press(Qt::LeftButton, RowPoint(2));
  ASSERT_EQ(CurrentPage, 3);
  // Left of the list, over the page, level with row 4.
  DragTo(QPoint(-20, RowPoint(4).y()));
  EXPECT_EQ(Order(), Moved(9, 2, 4, 1));
  EXPECT_EQ(Side().DragFirst(), 4);
  Release(QPoint(-20, RowPoint(4).y()));
  EXPECT_EQ(CurrentPage, 5);
}

TEST_F(SideListTest, DraggingAPairMovesItByWholePairs) {
  OpenPictures(12, true, "0");
  Press(Qt::LeftButton, RowPoint(2));
  ASSERT_EQ(CurrentPage, 3);
  ASSERT_EQ(SecondPage, 4);
  ASSERT_EQ(SelectedRows(), (std::vector<int>{2, 3}));
  struct Step {
    int pointer;
    int first_row;  // the pair's first row afterwards
  };
  // Within the pair's own rows nothing moves; two rows further moves it two;
  // a jump of three rows moves it four and back three moves it back four
  // (halves go to the even number); past the end it stays.
  const std::vector<int> start = Moved(12, 0, 0, 1);
  for (const Step& step : {Step{3, 2}, Step{1, 2}, Step{4, 4}, Step{7, 8}, Step{11, 8}, Step{5, 4}}) {
    SCOPED_TRACE(step.pointer);
    const std::vector<int> before = Order();
    const int from = Side().DragFirst();
    DragTo(RowPoint(step.pointer));
    EXPECT_EQ(Side().DragFirst(), step.first_row);
    EXPECT_EQ(Side().DragSecond(), step.first_row + 1);
    std::vector<int> expected = before;
    std::vector<int> pair(expected.begin() + from, expected.begin() + from + 2);
    expected.erase(expected.begin() + from, expected.begin() + from + 2);
    expected.insert(expected.begin() + step.first_row, pair.begin(), pair.end());
    EXPECT_EQ(Order(), expected);
    EXPECT_EQ(CurrentPage, step.first_row + 1);
    EXPECT_EQ(SecondPage, step.first_row + 2);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{step.first_row, step.first_row + 1}));
  }
  Release(RowPoint(5));
  EXPECT_EQ(Order(), Moved(12, 2, 4, 2));
  EXPECT_EQ(CurrentPage, 5);
  EXPECT_EQ(SecondPage, 6);
  ExpectRowsAsFilled();
}

TEST_F(SideListTest, ReleasingASinglePageDraggedInDoublePageShowsItsPairAgain) {
  // With the first page alone, page 1 is shown by itself and drags as one.
  OpenPictures(8, true, "1");
  Press(Qt::LeftButton, RowPoint(0));
  ASSERT_EQ(CurrentPage, 1);
  ASSERT_EQ(SecondPage, -1);
  DragTo(RowPoint(3));
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_EQ(SecondPage, -1) << "the drag shows no other picture";
  Release(RowPoint(3));
  EXPECT_EQ(Order(), Moved(8, 0, 3, 1));
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_EQ(SecondPage, 5) << "the release shows the page with its partner";
  EXPECT_EQ(SelectedRows(), (std::vector<int>{3, 4}));
}

// ---- Moves through the menu's items -------------------------------------------------

TEST_F(SideListTest, MoveUpAndDownFollowTheirTables) {
  struct Case {
    const char* name;
    bool double_page;
    const char* first_alone;
    int page;  // shown first (1-based)
    const char* item;
    int from, to, taken;  // the move expected (no move: taken 0)
    int shown;
  };
  const Case cases[] = {
      {"first page up", false, "0", 1, "menuListFPSubir", 0, 0, 0, 1},
      {"last page down", false, "0", 10, "menuListFPBajar", 0, 0, 0, 10},
      {"page up", false, "0", 5, "menuListFPSubir", 4, 3, 1, 4},
      {"page down", false, "0", 5, "menuListFPBajar", 4, 5, 1, 6},
      {"pair on rows 1-2 up to the top", true, "1", 2, "menuListFPSubir", 1, 0, 2, 1},
      {"pair on rows 4-5 up two", true, "0", 5, "menuListFPSubir", 4, 2, 2, 3},
      {"pair down two", true, "0", 3, "menuListFPBajar", 2, 4, 2, 5},
      // Shown as the pair the first page alone makes of page 9.
      {"pair before the last row down one", true, "1", 8, "menuListFPBajar", 7, 8, 2, 8},
      {"pair on the last rows stays", true, "0", 9, "menuListFPBajar", 0, 0, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemovePictures();
    OpenPictures(10, c.double_page, c.first_alone, c.page);
    ASSERT_EQ(CurrentPage, c.page);
    window->Item(c.item)->trigger();
    EXPECT_EQ(Order(), Moved(10, c.from, c.to, c.taken));
    EXPECT_EQ(CurrentPage, c.shown);
    EXPECT_FALSE(window->m_bListBusy);
    EXPECT_TRUE(window->m_bListSettled);
    ExpectRowsAsFilled();
  }
}

// ---- The menu and the "+" label ----------------------------------------------------------

TEST_F(SideListTest, TheRightButtonOpensTheMenuForTheRowUnderThePointer) {
  OpenPictures(5);
  Press(Qt::RightButton, RowPoint(4));
  EXPECT_EQ(CurrentPage, 5);
  EXPECT_EQ(List().currentRow(), 4);
  EXPECT_TRUE(ListMenu().isVisible());
  EXPECT_TRUE(ItemEnabled("menuListFPSubir"));
  EXPECT_FALSE(ItemEnabled("menuListFPBajar")) << "the last row cannot go down";
  EXPECT_TRUE(ItemEnabled("menuListFPEliminar"));
  ListMenu().hide();

  // Below the rows: the three items are off, and so is the Delete key.
  Press(Qt::RightButton, BelowRows());
  EXPECT_TRUE(ListMenu().isVisible());
  EXPECT_EQ(CurrentPage, 5);
  for (const char* item : {"menuListFPSubir", "menuListFPBajar", "menuListFPEliminar"}) {
    EXPECT_FALSE(ItemEnabled(item)) << item;
  }
  ListMenu().hide();
  QTest::keyClick(&List(), Qt::Key_Delete);
  EXPECT_EQ(List().count(), 5);

  Press(Qt::RightButton, RowPoint(1));
  ListMenu().hide();
  EXPECT_EQ(CurrentPage, 2);
  QTest::keyClick(&List(), Qt::Key_Delete);
  EXPECT_EQ(List().count(), 4);
  EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3, 4}));
}

TEST_F(SideListTest, ThePlusLabelOpensTheMenuOnceInItsGuardTime) {
  OpenPictures(4);
  Click(1);
  QTimer& guard = resources->tmrListActions();
  const QPoint at(5, 5);
  QTest::mousePress(window->cmdListActions, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(ListMenu().isVisible());
  // Level with the label, unless the screen's bottom pushes it up.
  const int label_y = window->cmdListActions->mapToGlobal(QPoint(0, 0)).y();
  const int lowest = window->screen()->availableGeometry().bottom() + 1 - ListMenu().height();
  EXPECT_EQ(ListMenu().pos().y(), std::min(label_y, lowest));
  EXPECT_TRUE(ItemEnabled("menuListFPSubir"));
  EXPECT_TRUE(ItemEnabled("menuListFPEliminar"));
  EXPECT_TRUE(guard.isActive());
  EXPECT_EQ(guard.interval(), 300);
  ListMenu().hide();

  // Held on for the second press: it opens nothing.
  guard.start(60'000);
  QTest::mousePress(window->cmdListActions, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_FALSE(ListMenu().isVisible());

  // Once the guard has run out, the label opens the menu again.
  guard.start(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !guard.isActive(); }, 5000));
  QTest::mousePress(window->cmdListActions, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(ListMenu().isVisible());
  ListMenu().hide();
}

// ---- Removing from the list ------------------------------------------------------------------

TEST_F(SideListTest, RemovingShowsThePageThatTookThePlaceAndKeepsOnePage) {
  struct Case {
    const char* name;
    int count;
    bool double_page;
    int page;
    std::vector<int> left;
    int shown;
  };
  const Case cases[] = {
      {"the last of five", 5, false, 5, {0, 1, 2, 3}, 4},
      {"page 2 of five", 5, false, 2, {0, 2, 3, 4}, 2},
      {"a pair of six", 6, true, 3, {0, 1, 4, 5}, 3},
      {"the only page", 1, false, 1, {0}, 1},
      {"a pair of two", 2, true, 1, {0, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemovePictures();
    OpenPictures(c.count, c.double_page, "0", c.page);
    QTest::keyClick(&List(), Qt::Key_Delete);
    EXPECT_EQ(Order(), c.left);
    EXPECT_EQ(CurrentPage, c.shown);
    EXPECT_EQ(List().count(), static_cast<int>(c.left.size()));
    EXPECT_TRUE(PathExists(files[0])) << "the pictures stay on disk";
    EXPECT_FALSE(window->m_bListBusy);
  }
}

TEST_F(SideListTest, RemovingTheShownLastPageByNumberShowsTheNewLastPage) {
  OpenPictures(5, false, "0", 5);
  ASSERT_EQ(CurrentPage, 5);
  Side().RemovePages(false, true, 5);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(CurrentPage, 4);
}

TEST_F(SideListTest, RemovingAPairTakesItsRowsOutInPlace) {
  OpenPictures(6, true, "0", 3);
  const ListChanges changes = CountListChanges([this] { QTest::keyClick(&List(), Qt::Key_Delete); });
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 4, 5}));
  EXPECT_EQ(changes.fills, 0);
  EXPECT_EQ(changes.inserted, 0);
  EXPECT_EQ(changes.removals, 1) << "the pair leaves in one step";
  ExpectRowsAsFilled();
}

// Pictures whose files went leave the list as the page change meets them:
// their rows are taken out, nothing is filled again, and what is left reads
// as a fill of the pages left (here with narrower numbers).
TEST_F(SideListTest, VanishedPicturesLeaveTheListInPlace) {
  OpenPictures(12);
  // Pages 1, 2 and 12 are in the cache since the opening; 3 to 11 vanish.
  for (int i = 2; i < 11; ++i) ASSERT_EQ(std::remove(files[static_cast<std::size_t>(i)].c_str()), 0);
  const ListChanges changes = CountListChanges([this] { opening->Viewer().GoToPage(3); });
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 11}));
  EXPECT_EQ(CurrentPage, 3);
  EXPECT_EQ(changes.fills, 0);
  EXPECT_EQ(changes.inserted, 0);
  EXPECT_EQ(changes.removals, 9);
  ExpectRowsAsFilled();
  EXPECT_EQ(List().item(0)->text(), "1: p01");
  EXPECT_EQ(List().item(2)->text(), "3: p12");
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
}

TEST_F(SideListTest, TheMenusRemoveTakesTheRowLastPressedAndCtrlDeleteNothing) {
  OpenPictures(6, true, "0");
  Press(Qt::RightButton, RowPoint(3));
  ListMenu().hide();
  ASSERT_EQ(SelectedRows(), (std::vector<int>{2, 3}));
  QTest::keyClick(&List(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(List().count(), 6);
  window->Item("menuListFPEliminar")->trigger();
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 4, 5}));
}

// After pages turned by the keyboard the list's current row is the page on
// view: the menu opened by the "+" label deletes that page's file, not the
// one of the row last clicked. In double page it is the pair's first page.
TEST_F(SideListTest, TheListMenuActsOnThePageOnViewAfterPagingByKeyboard) {
  struct Case {
    const char* name;
    bool double_page;
    int presses;  // PageDown
    int shown;
  };
  const Case cases[] = {
      {"single pages", false, 2, 3},
      {"pairs", true, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemovePictures();
    OpenPictures(6, c.double_page, "0");
    Click(0);
    ASSERT_EQ(List().currentRow(), 0);
    for (int press = 0; press < c.presses; ++press) QTest::keyClick(window, Qt::Key_PageDown);
    ASSERT_EQ(CurrentPage, c.shown);
    EXPECT_EQ(List().currentRow(), c.shown - 1);

    platform::ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    QTest::mousePress(window->cmdListActions, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(ListMenu().isVisible());
    QAction* remove = window->Item("menuListFPBorrarDelDisco");
    QTest::mouseClick(&ListMenu(), Qt::LeftButton, Qt::NoModifier, ListMenu().actionGeometry(remove).center());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, files[static_cast<std::size_t>(c.shown - 1)]);
    EXPECT_FALSE(PathExists(files[static_cast<std::size_t>(c.shown - 1)]));
    EXPECT_TRUE(PathExists(files[0]));
    EXPECT_EQ(List().count(), 5);
    resources->tmrListActions().stop();
  }
}

// ---- Deleting from the disk -------------------------------------------------------------------

TEST_F(SideListTest, ShiftDeleteAsksWithTheFullPathsAndDeletesThePair) {
  OpenPictures(6, true, "0", 3);
  platform::ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  QTest::keyClick(&List(), Qt::Key_Delete, Qt::ShiftModifier);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, files[2]);
  EXPECT_EQ(boxes.shown()[1].text, files[3]);
  EXPECT_EQ(boxes.shown()[0].title, "Delete file from disk");
  EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::YesNo);
  EXPECT_FALSE(PathExists(files[2]));
  EXPECT_FALSE(PathExists(files[3]));
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 4, 5}));
  for (int kept : {0, 1, 4, 5}) EXPECT_TRUE(PathExists(files[static_cast<std::size_t>(kept)]));
  EXPECT_EQ(CurrentPage, 3);
}

TEST_F(SideListTest, DeletingRemovesExactlyTheRowsWhoseFilesWent) {
  struct Case {
    const char* name;
    bool double_page;
    std::vector<MsgResult> answers;
    int fail_file;  // the file whose removal fails, or -1
    std::vector<int> left;
    std::vector<bool> present;  // files 2 and 3 afterwards
    std::size_t boxes;
  };
  const Case cases[] = {
      {"declined", false, {MsgResult::No}, -1, {0, 1, 2, 3, 4}, {true, true}, 1},
      {"deleted", false, {MsgResult::Yes}, -1, {0, 1, 3, 4}, {false, true}, 1},
      {"a failed delete is reported", false, {MsgResult::Yes}, 2, {0, 1, 2, 3, 4}, {true, true}, 2},
      {"the pair's second declined", true, {MsgResult::Yes, MsgResult::No}, -1, {0, 1, 3, 4}, {false, true}, 2},
      {"the pair's second fails", true, {MsgResult::Yes}, 3, {0, 1, 3, 4}, {false, true}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemovePictures();
    OpenPictures(5, c.double_page, "0", 3);
    // The list's current row is another than the one on screen (a page
    // change moves it to the shown page: it is put back by hand).
    Press(Qt::RightButton, RowPoint(0));
    ListMenu().hide();
    opening->Viewer().GoToPage(3);
    ASSERT_EQ(CurrentPage, 3);
    List().selectionModel()->setCurrentIndex(List().model()->index(0, 0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(List().currentRow(), 0);
    const std::string failing = c.fail_file >= 0 ? files[static_cast<std::size_t>(c.fail_file)] : "";
    platform::ScopedFsFault fault([&failing](platform::FsOp op, const std::string& path) {
      return op == platform::FsOp::Remove && path == failing ? EACCES : 0;
    });
    platform::ScopedMessageBoxAnswerer boxes(c.answers);
    QTest::keyClick(&List(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(boxes.shown().size(), c.boxes);
    if (c.fail_file >= 0 && !boxes.shown().empty()) {
      EXPECT_EQ(boxes.shown().back().icon, platform::MsgIcon::Critical);
      EXPECT_NE(boxes.shown().back().text.find(failing), std::string::npos);
    }
    EXPECT_EQ(Order(), c.left);
    EXPECT_EQ(PathExists(files[2]), c.present[0]);
    EXPECT_EQ(PathExists(files[3]), c.present[1]);
    EXPECT_TRUE(PathExists(files[0]));
    ExpectRowsAsFilled();
  }
}

TEST_F(SideListTest, DeletingIsRefusedForContainersAndRelativeEntries) {
  OpenPictures(4, false, "0", 2);
  std::vector<std::string> entries = pages.Items();
  entries[1] = "p02.png";  // a name without its folder
  pages.SetItems(entries);
  {
    platform::ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    QTest::keyClick(&List(), Qt::Key_Delete, Qt::ShiftModifier);
    Side().DeletePageFiles(false, true, 2);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(pages.Items(), entries);
    EXPECT_TRUE(PathExists(files[1]));
  }

  const std::string comic = docs.File("Four.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, {{"a.png", testing::PlainPngPage(40, 60, qRgb(255, 0, 0))},
                                       {"b.png", testing::PlainPngPage(40, 60, qRgb(0, 255, 0))}}));
  Open(comic);
  ASSERT_EQ(DocumentKind, kDocumentContainer);
  platform::ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  for (bool only_current : {true, false}) Side().DeletePageFiles(only_current, false, 0);
  Side().DeletePageFiles(false, true, 1);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(pages.Items(), (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_TRUE(PathExists(comic));
}

// ---- Renaming and adding pictures ----------------------------------------------------------------

TEST_F(SideListTest, RenamingAsksForTheShownPageAndFromTheKeyboardItsPartner) {
  OpenPictures(6, true, "0", 3);
  std::vector<std::pair<int, bool>> asked;
  CommandTable::Scope dialogs(window->Table());
  dialogs.Bind("RenameDialog", [&] { asked.push_back({Side().RenamePageIndex, Side().RenameAllPages}); });
  QTest::keyClick(&List(), Qt::Key_F2);
  EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{2, false}, {3, false}}));
  asked.clear();
  window->Item("menuListFPRenameImage")->trigger();
  EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{2, false}}));
  asked.clear();
  window->Item("menuListFPRenameImageAll")->trigger();
  EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{2, true}}));
}

TEST_F(SideListTest, AddingPicturesOpensThePickerOnlyForLoosePictures) {
  std::vector<bool> adding;
  QObject::connect(window->Item("MenuUnaImagen"), &QAction::triggered, window,
                   [&adding] { adding.push_back(GetLoosePictureState().AddingImagesToList); });
  platform::ScopedOpenFilesDialogAnswerer picker;
  OpenPictures(3);
  GetLoosePictureState().QueuedImagePath = "/queued.png";
  window->Item("menuListFPAddImage")->trigger();
  EXPECT_EQ(adding, (std::vector<bool>{true}));
  EXPECT_FALSE(GetLoosePictureState().AddingImagesToList);
  EXPECT_TRUE(GetLoosePictureState().QueuedImagePath.empty());

  const std::string comic = docs.File("One.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, {{"a.png", testing::PlainPngPage(40, 60, qRgb(255, 0, 0))}}));
  Open(comic);
  Side().AddPictures();
  EXPECT_EQ(adding.size(), 1u);
  EXPECT_EQ(picker.shown().size(), 1u);
}

TEST_F(SideListTest, TheRenameItemRenamesTheShownFileThroughTheRenameDialog) {
  OpenPictures(4, false, "0", 2);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<frmRenameFile*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "the rename dialog is open";
    dialog->txtNewName->setText("cover");
    QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  });
  window->Item("menuListFPRenameImage")->setEnabled(true);
  window->Item("menuListFPRenameImage")->trigger();
  // The file, the page list, the side list and the caption follow.
  EXPECT_TRUE(PathExists(docs.File("cover.png")));
  EXPECT_FALSE(PathExists(docs.File("p02.png")));
  EXPECT_EQ(pages.Items()[1], docs.File("cover.png"));
  EXPECT_NE(List().item(1)->text().toStdString().find("cover"), std::string::npos);
  EXPECT_NE(window->windowTitle().toStdString().find("cover"), std::string::npos);
}

}  // namespace
}  // namespace folivant
