// frmMouseConfig offscreen: the lists show the tables, the move-image item
// spreads to both halves, the side box switches the layout and shifts back
// exactly, OK stores the tables and writes all 24 lines, and Cancel or Esc
// leave tables and lines alone.
#include "settings/frm_mouse_config.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/form_controls.h"
#include "settings/mouse_action_items.h"
#include "text/language.h"

namespace folivant {
namespace {

// The 20 action lines and the four others.
constexpr int kActionLines[] = {29, 30, 31, 39, 40, 41, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285};
// Together with the 20 action lines these make up the 24 that OK writes. They have a list of their
// own because they do not come from the action tables.
constexpr int kOtherLines[] = {CfgMouseByScreenHalf, CfgWheelJump, CfgWheelChangesPage, CfgScrollAttemptsToTurn};

// Holds the two places where mouse settings live: the text lines in the store and the action
// tables built from them. The dialog shows its action lists from the tables, and OK has to update
// both.
class MouseConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    ConfigLineArray& lines = store.ConfigLines;
    // "x" is no number, which forces the table builder to fall back on the defaults.
    for (const int line : kActionLines) lines[line] = "x";
    lines[CfgMouseByScreenHalf] = "0";
    lines[CfgWheelChangesPage] = "1";
    lines[CfgWheelJump] = "2";
    lines[CfgScrollAttemptsToTurn] = "4";
    BuildMouseActionTables(lines, tables);  // every line takes its button's default
    // Comes last, so that marks counted later are the dialog's own.
    store.ClearChangeMarks();
  }

  std::unique_ptr<frmMouseConfig> Open() {
    // The dialog works on the fixture's own store and tables, which is why the tests can read the
    // results there after it closes.
    auto dialog = std::make_unique<frmMouseConfig>(store, tables, &owner);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  int MarkedLines() const {
    int marked = 0;
    for (const bool changed : store.ConfigLineChanged) marked += changed ? 1 : 0;
    return marked;
  }

  QWidget owner;
  ConfigStore store;
  MouseActionTables tables;
};

TEST_F(MouseConfigTest, TheListsShowTheTablesAndOkWritesAll24Lines) {
  tables.MouseClickActions[kMouseLeft][0] = kActionRotateClockwise;
  tables.MouseDoubleClickActions[kMouseMiddle][1] = kActionRotateClockwise;
  auto dialog = Open();
  // The same action sits at item 15 in a full list and at item 14 in a short one, because the
  // short lists leave out the move-image item. Indexes therefore cannot be carried from one kind
  // of list to the other.
  EXPECT_EQ(dialog->lists[kListLeft][0]->currentIndex(), 15);
  EXPECT_EQ(dialog->lists[kListMiddleDouble][1]->currentIndex(), 14);
  EXPECT_EQ(dialog->lists[kListLeft][0]->count(), kFullActionItems);
  EXPECT_EQ(dialog->lists[kListLeftDouble][0]->count(), kShortActionItems);
  // The wheel line counts from 1 and the list from 0, so the stored "2" selects item 1.
  EXPECT_EQ(dialog->cmbWheel->currentIndex(), 1);
  EXPECT_EQ(dialog->cmbAttemps->currentText(), "4");
  EXPECT_TRUE(dialog->chkWheel->isChecked());

  // These edits cover a double-click list, a second-half list, both number lists and the wheel
  // box, so each kind of control has a change to store.
  dialog->lists[kListButton4Double][0]->setCurrentIndex(16);  // "nothing"
  dialog->lists[kListButton5][1]->setCurrentIndex(14);        // rotate clockwise
  dialog->cmbWheel->setCurrentIndex(2);
  dialog->cmbAttemps->setCurrentIndex(18);
  dialog->chkWheel->setChecked(false);
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  // The 20 action lines and the 4 others are marked whether or not they changed; the two loops
  // below show that the count is made up of exactly these.
  EXPECT_EQ(MarkedLines(), 24);
  for (const int line : kActionLines) EXPECT_TRUE(store.ConfigLineChanged[line]) << line;
  for (const int line : kOtherLines) EXPECT_TRUE(store.ConfigLineChanged[line]) << line;
  EXPECT_TRUE(store.ConfigDirty);
  // The numbering shifts by one between names: kListButton4 belongs to kMouseExtra5 and the
  // Button5 lines, kListButton5 to kMouseExtra6 and the Button6 lines. The line holds the action's
  // value 8, not the list index 16.
  EXPECT_EQ(store.Line(CfgDoubleClickButton5), "8");
  EXPECT_EQ(tables.MouseDoubleClickActions[kMouseExtra5][0], kActionNothing);
  EXPECT_EQ(store.Line(CfgClickButton6RightHalf), "15");
  EXPECT_EQ(tables.MouseClickActions[kMouseExtra6][1], kActionRotateClockwise);
  EXPECT_EQ(store.Line(CfgClickLeftButton), "15");
  EXPECT_EQ(store.Line(CfgWheelJump), "3");
  // Item 18 is stored as 19, since the items count from 1.
  EXPECT_EQ(store.Line(CfgScrollAttemptsToTurn), "19");
  EXPECT_EQ(store.Line(CfgWheelChangesPage), "0");
  EXPECT_EQ(store.Line(CfgMouseByScreenHalf), "0");
}

TEST_F(MouseConfigTest, MovingTheImageSpreadsToBothHalves) {
  auto dialog = Open();
  QComboBox* left0 = dialog->lists[kListLeft][0];
  QComboBox* left1 = dialog->lists[kListLeft][1];
  // Both halves start from item 0, so a later move-image choice can only have come from the
  // spreading.
  left0->setCurrentIndex(0);
  left1->setCurrentIndex(0);
  left0->setCurrentIndex(kMoveImageItem);
  EXPECT_EQ(left1->currentIndex(), kMoveImageItem) << "even while the right half is hidden";
  // Leaves the halves different, with item 4 on side 0 and move-image on side 1. The tick further
  // down has to resolve this.
  left0->setCurrentIndex(4);
  EXPECT_EQ(left1->currentIndex(), kMoveImageItem) << "another choice stays on its side";
  // On side 1 it spreads only while the halves are apart.
  dialog->lists[kListRight][0]->setCurrentIndex(0);
  // The side box is still clear, so this choice on side 1 must not reach side 0 yet.
  dialog->lists[kListRight][1]->setCurrentIndex(kMoveImageItem);
  EXPECT_EQ(dialog->lists[kListRight][0]->currentIndex(), 0);
  // From here on side 1 counts. Its move-image choices are copied to side 0 at once, for the right
  // button and also for the left one, whose item 4 is replaced.
  dialog->Check1->setChecked(true);
  EXPECT_EQ(dialog->lists[kListRight][0]->currentIndex(), kMoveImageItem) << "ticking spreads side 1's choice";
  dialog->lists[kListMiddle][1]->setCurrentIndex(kMoveImageItem);
  EXPECT_EQ(dialog->lists[kListMiddle][0]->currentIndex(), kMoveImageItem);
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  // Ticking spread the left button's side-1 choice back to side 0 too.
  EXPECT_EQ(store.Line(CfgClickLeftButton), "3");
  EXPECT_EQ(store.Line(CfgClickLeftButtonRightHalf), "3");
  EXPECT_EQ(store.Line(CfgClickRightButton), "3");
  EXPECT_EQ(store.Line(CfgClickMiddleButtonRightHalf), "3");
  EXPECT_EQ(store.Line(CfgMouseByScreenHalf), "1");
}

TEST_F(MouseConfigTest, TheSideBoxWidensTheWindowAndShiftsBackExactly) {
  store.ConfigLines[CfgMouseByScreenHalf] = "1";
  {
    // The inner block destroys this dialog before the second one opens with the box clear.
    auto dialog = Open();
    EXPECT_EQ(dialog->width(), FormPixels(11595, true));
    EXPECT_TRUE(dialog->Frame2->isVisible());
    EXPECT_EQ(dialog->Frame3->title().toStdString(), " " + LanguageCatalogue().GetString("FRMMOUSECONFIG_LEFTSIDE") + " ");
  }
  store.ConfigLines[CfgMouseByScreenHalf] = "0";
  auto dialog = Open();
  EXPECT_EQ(dialog->width(), FormPixels(5910, true));
  EXPECT_FALSE(dialog->Frame2->isVisible());
  EXPECT_TRUE(dialog->Frame3->title().isEmpty());
  // Positions are taken before the first click, to be compared after the box has been ticked and
  // cleared again.
  const QPoint window = dialog->pos();
  const QPoint ok = dialog->cmdAceptar->pos();
  const QPoint cancel = dialog->cmdCancelar->pos();
  QTest::mouseClick(dialog->Check1, Qt::LeftButton, Qt::NoModifier, QPoint(6, dialog->Check1->height() / 2));
  ASSERT_TRUE(dialog->Check1->isChecked());
  EXPECT_EQ(dialog->width(), FormPixels(11595, true));
  EXPECT_TRUE(dialog->Frame2->isVisible());
  EXPECT_GT(dialog->cmdAceptar->x(), ok.x());
  // The window moves left as it grows wider, while the buttons move right within it.
  EXPECT_LT(dialog->pos().x(), window.x());
  QTest::mouseClick(dialog->Check1, Qt::LeftButton, Qt::NoModifier, QPoint(6, dialog->Check1->height() / 2));
  // An exact match, not a close one: widening and narrowing must cancel out without a rounding
  // error, or the window would creep with each pair of clicks.
  EXPECT_EQ(dialog->pos(), window);
  EXPECT_EQ(dialog->cmdAceptar->pos(), ok);
  EXPECT_EQ(dialog->cmdCancelar->pos(), cancel);
  EXPECT_FALSE(dialog->Frame2->isVisible());
}

// OK and Cancel stand centred under the window in either layout, whichever
// layout it opened with: at 1560 and 3120 twips narrow, 2842.5 twips
// further right wide (4402 and 5962, halves to even), and always inside it.
TEST_F(MouseConfigTest, TheButtonsFollowTheLayoutWhicheverItOpenedWith) {
  const auto expect_buttons = [](frmMouseConfig& dialog, bool wide) {
    SCOPED_TRACE(wide ? "wide" : "narrow");
    // The layouts differ by 11595 - 5910 = 5685 twips. Half of that is the 2842.5 by which the
    // buttons move to stay centred.
    EXPECT_EQ(dialog.width(), FormPixels(wide ? 11595 : 5910, true));
    EXPECT_EQ(dialog.cmdAceptar->x(), FormPixels(wide ? 4402 : 1560, true));
    EXPECT_EQ(dialog.cmdCancelar->x(), FormPixels(wide ? 5962 : 3120, true));
    EXPECT_EQ(dialog.cmdAceptar->y(), FormPixels(7320, false));
    for (QPushButton* button : {dialog.cmdAceptar, dialog.cmdCancelar}) {
      // geometry() is relative to the button's parent, so this comparison takes the buttons to be
      // direct children of the dialog.
      EXPECT_TRUE(dialog.rect().contains(button->geometry())) << button->objectName().toStdString();
    }
  };
  const auto click_box = [](frmMouseConfig& dialog) {
    // Clicks near the left edge at half height, where the tick square is, instead of in the middle
    // of the box.
    QTest::mouseClick(dialog.Check1, Qt::LeftButton, Qt::NoModifier, QPoint(6, dialog.Check1->height() / 2));
  };
  // Covers both starting layouts, because a shift worked out only from the layout at load would
  // misplace the buttons in one of them.
  for (const bool ticked_at_load : {true, false}) {
    SCOPED_TRACE(ticked_at_load ? "ticked at load, then cleared" : "clear at load, then ticked");
    store.ConfigLines[CfgMouseByScreenHalf] = ticked_at_load ? "1" : "0";
    auto dialog = Open();
    expect_buttons(*dialog, ticked_at_load);
    click_box(*dialog);
    ASSERT_EQ(dialog->Check1->isChecked(), !ticked_at_load);
    expect_buttons(*dialog, !ticked_at_load);
    click_box(*dialog);
    expect_buttons(*dialog, ticked_at_load);
    // OK stores the box as it was left.
    QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // Two clicks bring the box back to its state at load, so the stored value equals the one the
    // dialog opened with.
    EXPECT_EQ(store.Line(CfgMouseByScreenHalf), ticked_at_load ? "1" : "0");
  }
}

TEST_F(MouseConfigTest, CancelAndEscLeaveTablesAndLines) {
  // Full copies of tables and lines, so the comparisons below also catch a change to an entry that
  // this test never touches.
  const MouseActionTables before = tables;
  const ConfigLineArray lines = store.ConfigLines;
  for (const bool escape : {false, true}) {
    auto dialog = Open();
    dialog->lists[kListLeft][0]->setCurrentIndex(kMoveImageItem);
    dialog->lists[kListRightDouble][1]->setCurrentIndex(3);
    // Ticking also spreads move-image choices between the lists, and those copies must stay inside
    // the dialog as well.
    dialog->Check1->setChecked(true);
    if (escape) {
      QTest::keyClick(dialog->lists[kListLeft][0], Qt::Key_Escape);
    } else {
      QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
    }
    EXPECT_FALSE(dialog->isVisible()) << escape;
    EXPECT_EQ(tables.MouseClickActions, before.MouseClickActions);
    EXPECT_EQ(tables.MouseDoubleClickActions, before.MouseDoubleClickActions);
    EXPECT_EQ(store.ConfigLines, lines);
    EXPECT_EQ(MarkedLines(), 0);
  }
}

TEST_F(MouseConfigTest, ValuesNoListCanShowSelectNothingAndStoreNothingNew) {
  tables.MouseDoubleClickActions[kMouseLeft][0] = kActionDragImage;  // a short list lacks it
  // 99 and -4 lie outside the known actions, one above and one below. Neither may select an item.
  tables.MouseClickActions[kMouseExtra5][1] = 99;
  tables.MouseClickActions[kMouseRight][0] = -4;
  store.ConfigLines[CfgWheelJump] = "7";
  store.ConfigLines[CfgScrollAttemptsToTurn] = "abc";
  store.ConfigLines[CfgWheelChangesPage] = std::string(10000, '1');
  auto dialog = Open();
  // Index -1 means that nothing is selected, so OK has no item to translate into an action.
  EXPECT_EQ(dialog->lists[kListLeftDouble][0]->currentIndex(), -1);
  EXPECT_EQ(dialog->lists[kListButton4][1]->currentIndex(), -1);
  EXPECT_EQ(dialog->lists[kListRight][0]->currentIndex(), -1);
  // The number lists fall back on a default instead of an empty selection: item 0 for the wheel
  // and "4" for the attempts.
  EXPECT_EQ(dialog->cmbWheel->currentIndex(), 0);
  EXPECT_EQ(dialog->cmbAttemps->currentText(), "4");
  EXPECT_FALSE(dialog->chkWheel->isChecked());
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  // A list without a selection keeps its table entry, and the line is written from that entry. So
  // 3 and even 99 survive OK, while the wheel, attempts and page-turn lines receive their
  // defaults.
  EXPECT_EQ(tables.MouseDoubleClickActions[kMouseLeft][0], kActionDragImage);
  EXPECT_EQ(store.Line(CfgDoubleClickLeftButton), "3");
  EXPECT_EQ(store.Line(CfgClickButton5RightHalf), "99");
  EXPECT_EQ(store.Line(CfgWheelJump), "1");
  EXPECT_EQ(store.Line(CfgScrollAttemptsToTurn), "4");
  EXPECT_EQ(store.Line(CfgWheelChangesPage), "0");
}

TEST_F(MouseConfigTest, TheShowFunctionRunsTheDialogModally) {
  // Runs inside the modal loop that ShowMouseDialog starts, so it has to be queued before that
  // call.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<frmMouseConfig*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Item 17 of this full list is "nothing", stored as 8. In the short lists the same action is
    // item 16.
    dialog->lists[kListMiddle][0]->setCurrentIndex(17);
    QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  });
  ShowMouseDialog(owner, store, tables);
  EXPECT_EQ(store.Line(CfgClickMiddleButton), "8");
}

}  // namespace
}  // namespace folivant
