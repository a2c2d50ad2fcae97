// frmShortKeysCustom offscreen: the rows show the stored pairs (or their
// defaults), OK marks every row of a shared pair red and saves nothing, or
// writes and marks all 96 lines and re-texts the owner; a modifier without
// a key is cleared; Esc closes only while the rows match their lines, and
// Enter presses only a focused button.
#include "settings/frm_short_keys_custom.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shortcut_tables.h"
#include "text/language.h"

namespace folivant {

// An owner that counts its re-texting, as the main window's menus would be.
class RetextedOwner : public QWidget {
  Q_OBJECT
 public:
  int uploads = 0;
  // Q_INVOKABLE enters the method in the meta-object, so it can be called by name on an owner
  // known only as a QWidget. Renaming it here would break such a call at run time, not at compile
  // time.
  Q_INVOKABLE void Uploadlanguage() { ++uploads; }
};

namespace {

// These are positions in the two lists, not Qt key codes, and the same numbers are saved as text.
// The letters run on from A at 13, which puts F at 18 and G at 19; position 0 stands for no
// modifier or no key.
constexpr int kCtrl = 1, kShift = 2;
constexpr int kKeyA = 13, kKeyG = 19, kKeyF = 18;

class ShortKeysTest : public ::testing::Test {
 protected:
  // The defaults go in first and the marks are cleared after, so MarkedLines starts from 0 and
  // counts just what a dialog writes.
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    ApplyShortcutDefaults(store.ConfigLines, 0);
    store.ClearChangeMarks();
  }

  std::unique_ptr<frmShortKeysCustom> Open() {
    // The dialog works on the fixture's store and owner, so it must be destroyed before them. A
    // local in the test body meets this, because the fixture's members go later.
    auto dialog = std::make_unique<frmShortKeysCustom>(store, &owner);
    dialog->show();
    // Keys sent to QApplication::focusWidget() need an active window; without this wait there may
    // be no focus widget yet.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  static void Set(frmShortKeysCustom& dialog, int row, int modifier, int key) {
    dialog.Combo1[row]->setCurrentIndex(modifier);
    dialog.Combo2[row]->setCurrentIndex(key);
  }

  // Counts over the whole store, not just the shortcut lines, so a mark set on an unrelated line
  // changes the total too.
  int MarkedLines() const {
    int marked = 0;
    for (const bool changed : store.ConfigLineChanged) marked += changed ? 1 : 0;
    return marked;
  }

  static bool Red(const QComboBox* list) { return list->palette().color(QPalette::Button) == QColor(Qt::red); }

  RetextedOwner owner;
  ConfigStore store;
};

TEST_F(ShortKeysTest, AnEmptyConfigurationShowsTheDefaultPairs) {
  // Throws away the defaults that SetUp wrote, so the pairs checked below have to come from the
  // dialog's own fallback for empty lines.
  store = ConfigStore{};
  auto dialog = Open();
  EXPECT_EQ(dialog->Combo1[0]->currentText(), "Ctrl");
  EXPECT_EQ(dialog->Combo2[0]->currentText(), "A");
  EXPECT_EQ(dialog->Combo2[10]->currentText(), "PagUp");
  EXPECT_EQ(dialog->Combo1[19]->currentText(), "Alt");
  EXPECT_EQ(dialog->Combo2[19]->currentText(), "Enter");
  EXPECT_EQ(dialog->Combo2[44]->currentIndex(), 0);
  EXPECT_EQ(dialog->Combo1[46]->currentText(), "Ctrl");
  EXPECT_EQ(dialog->Combo2[46]->currentText(), "L");
  // Row 3 exists but is hidden and takes no focus. It still has its two lines, which OK writes
  // along with those of the visible rows.
  EXPECT_FALSE(dialog->Combo1[3]->isVisible());
  EXPECT_FALSE(dialog->Label1[3]->isVisible());
  EXPECT_EQ(dialog->Combo1[3]->focusPolicy(), Qt::NoFocus);
  // 56 keys and 4 modifiers make 55 and 3 the highest valid positions, the limits passed to
  // ShownShortcutIndex further down.
  EXPECT_EQ(dialog->Combo2[0]->count(), 56);
  EXPECT_EQ(dialog->Combo1[0]->count(), 4);
  EXPECT_EQ(dialog->Label1[10]->text().toStdString(), LanguageCatalogue().GetString("FRM1_MENU_PREVIOUSPAGE") + " (" +
                                                         LanguageCatalogue().GetString("ALTERNATIVE") + ")");
  EXPECT_EQ(dialog->Label1[35]->text().toStdString(), "Winamp/WMP " + LanguageCatalogue().GetString("FRM1_WINAMPPREVIOUS"));
  EXPECT_EQ(dialog->windowTitle().toStdString(), LanguageCatalogue().GetString("FRM7_TITLE"));
  EXPECT_EQ(QApplication::focusWidget(), dialog->cmdAceptar) << "OK comes first in the tab order";
}

TEST_F(ShortKeysTest, SharedPairsTurnRedAndNothingIsSavedUntilTheyDiffer) {
  auto dialog = Open();
  Set(*dialog, 5, kCtrl, kKeyA);  // row 0 holds Ctrl+A already
  Set(*dialog, 9, kCtrl, kKeyA);  // three rows share it
  Set(*dialog, 12, kShift, kKeyA);  // another modifier is no conflict
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  for (const int row : {0, 5, 9}) {
    EXPECT_TRUE(dialog->RowMarked(row)) << row;
    EXPECT_TRUE(Red(dialog->Combo1[row]) && Red(dialog->Combo2[row])) << row;
  }
  EXPECT_FALSE(dialog->RowMarked(12));
  EXPECT_FALSE(Red(dialog->Combo2[12]));
  // Rows that clash with nothing, such as row 12, are held back as well: the check covers the
  // whole table before the first line is written.
  EXPECT_EQ(MarkedLines(), 0);
  EXPECT_FALSE(store.ConfigDirty);
  EXPECT_EQ(owner.uploads, 0);

  // Changing a list leaves the red; the next OK clears it and saves.
  Set(*dialog, 5, kCtrl, kKeyG);
  EXPECT_TRUE(Red(dialog->Combo2[5]));
  Set(*dialog, 9, 0, 9);  // F9 clashes with nothing once row 22 moves
  // Row 22 gives up F9 by going to 0, 0. Rows without a key take no part in the comparison, so
  // this adds no new clash with other empty rows.
  Set(*dialog, 22, 0, 0);
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Closing only hides the dialog; the unique_ptr keeps the object, so its result and colours can
  // still be read here.
  EXPECT_FALSE(Red(dialog->Combo2[5]));
  // A line holds the list position as decimal text: Ctrl is "1" and G is "19".
  EXPECT_EQ(store.Line(CfgShortcutModifier5), "1");
  EXPECT_EQ(store.Line(CfgShortcutKey5), "19");
  EXPECT_EQ(store.Line(ShortcutKeyLine(12)), std::to_string(kKeyA));
  EXPECT_EQ(store.Line(ShortcutModifierLine(12)), std::to_string(kShift));
  // 48 rows with two lines each make 96; rows that were not touched are written and marked too.
  EXPECT_EQ(MarkedLines(), 96);
  EXPECT_TRUE(store.ConfigDirty);
  EXPECT_EQ(owner.uploads, 1);
}

TEST_F(ShortKeysTest, OkWithoutChangesRewritesAll96LinesAndLeavesTheOthers) {
  // These two lines lie directly after the last modifier line, 251, and the last key line, 256. A
  // loop running one row too far would overwrite them.
  store.ConfigLines[252] = "x";
  store.ConfigLines[257] = "y";
  auto dialog = Open();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter presses the focused OK
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(MarkedLines(), 96);
  for (int row = 0; row < kShortcutDialogRows; ++row) {
    EXPECT_TRUE(store.ConfigLineChanged[ShortcutModifierLine(row)]) << row;
    EXPECT_TRUE(store.ConfigLineChanged[ShortcutKeyLine(row)]) << row;
  }
  // The last row pins the end of both blocks. Modifiers and keys are not stored in pairs, so a
  // row's two lines have to be looked up separately.
  EXPECT_EQ(ShortcutModifierLine(47), 251);
  EXPECT_EQ(ShortcutKeyLine(47), 256);
  for (const int untouched : {252, 253, 254, 257, 258, 259}) EXPECT_FALSE(store.ConfigLineChanged[untouched]);
  EXPECT_EQ(store.Line(252), "x");
  EXPECT_EQ(store.Line(257), "y");
  EXPECT_EQ(owner.uploads, 1);
}

TEST_F(ShortKeysTest, AModifierWithoutAKeyIsClearedEvenWhenOkStops) {
  auto dialog = Open();
  Set(*dialog, 44, kShift, 0);
  Set(*dialog, 43, kCtrl, 0);  // two rows without a key never clash
  // Ctrl+A belongs to row 0, so this clash is what makes the first OK stop.
  Set(*dialog, 5, kCtrl, kKeyA);
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  // The modifier is already cleared although the dialog stayed open, so the clearing does not
  // depend on the save going through.
  EXPECT_EQ(dialog->Combo1[44]->currentIndex(), 0);
  EXPECT_EQ(dialog->Combo1[43]->currentIndex(), 0);
  EXPECT_FALSE(dialog->RowMarked(43));
  // Ctrl+F is row 5's default pair, which removes the clash and lets the second OK save.
  Set(*dialog, 5, kCtrl, kKeyF);
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(store.Line(ShortcutModifierLine(44)), "0");
  EXPECT_EQ(store.Line(ShortcutKeyLine(44)), "0");
  EXPECT_EQ(store.Line(ShortcutKeyLine(43)), "0");
}

TEST_F(ShortKeysTest, EscClosesOnlyWhileEveryRowMatchesItsLines) {
  {
    // The inner block destroys the first dialog before the second opens, so the two never compete
    // for the active window.
    auto dialog = Open();
    QTest::keyClick(dialog->Combo2[7], Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
  }
  auto dialog = Open();
  const int key = dialog->Combo2[7]->currentIndex();
  dialog->Combo2[7]->setCurrentIndex(key + 1);
  QTest::keyClick(dialog->cmdAceptar, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  // Enter in a list neither saves nor closes.
  dialog->Combo2[7]->setFocus();
  QTest::keyClick(dialog->Combo2[7], Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  // Putting the old position back is enough for Esc to close again: the rows are compared by
  // value, and having been changed once does not count.
  dialog->Combo2[7]->setCurrentIndex(key);
  QTest::keyClick(dialog->cmdAceptar, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(MarkedLines(), 0);
}

TEST_F(ShortKeysTest, CancelWritesNothing) {
  auto dialog = Open();
  Set(*dialog, 0, kShift, kKeyG);
  // Unlike Esc, Cancel closes even though row 0 now differs from its lines.
  QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(MarkedLines(), 0);
  EXPECT_EQ(store.Line(CfgShortcutKey0), std::to_string(kKeyA));
  EXPECT_EQ(owner.uploads, 0);
}

TEST_F(ShortKeysTest, LinesOutsideTheListsShowTheRowsDefaults) {
  // The limits differ by list: "4" is past the last modifier, 3, so row 5 shows its default 1, yet
  // it is a valid key position and is shown as 4. "56" is one past the last key and fails for
  // both.
  const char* junk[] = {"", "-1", "99999999999", "abc", "1,5", "56", "4"};
  for (const char* text : junk) {
    SCOPED_TRACE(text);
    store.ConfigLines[CfgShortcutModifier5] = text;
    store.ConfigLines[CfgShortcutKey5] = text;
    store.ConfigLines[ShortcutModifierLine(46)] = text;
    // Ten thousand digits fit no integer type, so the key must fall back to row 46's default, L,
    // without an exception.
    store.ConfigLines[ShortcutKeyLine(46)] = std::string(10000, '7');
    store.ClearChangeMarks();
    auto dialog = Open();
    const int modifier = ShownShortcutIndex(text, 3, 1);
    const int key = ShownShortcutIndex(text, 55, kKeyF);
    EXPECT_EQ(dialog->Combo1[5]->currentIndex(), modifier);
    EXPECT_EQ(dialog->Combo2[5]->currentIndex(), key);
    EXPECT_EQ(dialog->Combo2[46]->currentText(), "L");
    // Esc compares with what the lines stand for: nothing changed, it closes.
    QTest::keyClick(dialog->cmdAceptar, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
  }
  // Blanks around the number are skipped, and 12 lies within 0 to 55, so it is used and not the
  // fallback 9.
  EXPECT_EQ(ShownShortcutIndex(" 12 ", 55, 9), 12);
}

TEST_F(ShortKeysTest, TheShowFunctionRunsTheDialogModally) {
  // Must be queued before ShowShortcutDialog, which blocks in its own event loop; that loop runs
  // the lambda, and the click on OK there lets the call return.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<frmShortKeysCustom*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->Combo2[2]->setCurrentIndex(kKeyG);
    QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  });
  ShowShortcutDialog(owner, store);
  EXPECT_EQ(store.Line(CfgShortcutKey2), std::to_string(kKeyG));
}

}  // namespace
}  // namespace folivant

#include "frm_short_keys_custom_gui_test.moc"
