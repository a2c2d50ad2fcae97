// frmNivelSalto offscreen with real keys and clicks: the controls show the
// four lines, the level's percentage follows the scroll bar, OK writes all
// four lines marked (changed or not), Cancel and Esc write nothing, and the
// key list shows the three shortcut rows.
#include "settings/frm_line_jump.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shortcut_tables.h"
#include "tests/settings/scroll_bar_clicks.h"
#include "text/language.h"

namespace folivant {
namespace {

// A click on a box's tick square, which the box takes whatever its width.
void ClickBox(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2)); }

// The tests look up expected texts through the same catalogue as the dialog, so they check which
// key a control uses and not the wording.
QString Catalogue(const char* key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

// Gives each test a store with level 10, image basis, no soft jump and manga order. Dialogs write
// straight into this store, so the tests compare its four lines and its marks before and after.
class LineJumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    Lines("10", "1", "0", "1");
  }

  // Levels, basis, soft jump, manga order; nothing marked.
  void Lines(const char* level, const char* base, const char* soft, const char* manga) {
    store.ConfigLines[CfgLineJumpLevel] = level;
    store.ConfigLines[CfgLineJumpBase] = base;
    store.ConfigLines[CfgSoftLineJump] = soft;
    store.ConfigLines[CfgMangaDirection] = manga;
    // Must come after the assignments, so that a mark found later was set by the dialog.
    store.ClearChangeMarks();
  }

  std::vector<std::string> Current() const {
    return {store.Line(CfgLineJumpLevel), store.Line(CfgLineJumpBase), store.Line(CfgSoftLineJump),
            store.Line(CfgMangaDirection)};
  }

  // Counts marks in the whole store. A result of 4 together with marks on the four known lines
  // therefore means that no other line was touched.
  int MarkedLines() const {
    int marked = 0;
    for (const bool changed : store.ConfigLineChanged) marked += changed ? 1 : 0;
    return marked;
  }

  std::unique_ptr<frmNivelSalto> Open() {
    auto dialog = std::make_unique<frmNivelSalto>(store, &owner);
    dialog->show();
    // An active window is needed for the tests that send Return or Escape to the focused widget.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  QWidget owner;
  ConfigStore store;
};

TEST_F(LineJumpTest, TheControlsShowTheLines) {
  // Each level step is worth 5 percent: 1 gives "5%", 10 gives "50%" and 20 gives "100%". A basis
  // line of "1" selects Option1[1], the image, and "0" selects Option1[0], the window.
  struct Case {
    const char* lines[4];
    int level;
    const char* percent;
    bool image_basis, soft, manga;
  };
  const Case cases[] = {
      {{"10", "1", "0", "1"}, 10, "50%", true, false, true},
      {{"1", "0", "1", "0"}, 1, "5%", false, true, false},
      {{"20", "0", "1", "1"}, 20, "100%", false, true, true},
  };
  for (const Case& c : cases) {
    Lines(c.lines[0], c.lines[1], c.lines[2], c.lines[3]);
    // Never shown: the constructor alone must fill the controls. As a local it is destroyed before
    // its parent, owner.
    frmNivelSalto dialog(store, &owner);
    EXPECT_EQ(dialog.HScrollNivelSalto->value(), c.level);
    EXPECT_EQ(dialog.lbl2->text(), c.percent);
    EXPECT_EQ(dialog.Option1[1]->isChecked(), c.image_basis) << c.level;
    EXPECT_EQ(dialog.Option1[0]->isChecked(), !c.image_basis) << c.level;
    EXPECT_EQ(dialog.chkSuave->isChecked(), c.soft) << c.level;
    EXPECT_EQ(dialog.chkManga->isChecked(), c.manga) << c.level;
    // Opening the dialog only reads, so no line may be marked yet.
    EXPECT_EQ(MarkedLines(), 0);
  }
}

TEST_F(LineJumpTest, TheTextsAndTheKeyList) {
  // Row 46 with a key, row 26 with another, row 27 without any.
  store.ConfigLines[CfgShortcutModifier46] = "1";
  store.ConfigLines[CfgShortcutKey46] = "12";
  store.ConfigLines[CfgShortcutModifier26] = "0";
  store.ConfigLines[CfgShortcutKey26] = "3";
  store.ConfigLines[CfgShortcutModifier27] = "2";
  // Key "0" means that the row has no key, even though its modifier is set to "2".
  store.ConfigLines[CfgShortcutKey27] = "0";
  frmNivelSalto dialog(store, &owner);
  // The third row is the alternative to the second. This suffix follows its description and its
  // key text alike.
  const QString alternative = " (" + Catalogue("ALTERNATIVE") + ")";
  EXPECT_EQ(dialog.windowTitle(), Catalogue("FRM1_MENUSALTOLINEA"));
  EXPECT_EQ(dialog.lbl1->text(), Catalogue("FRM1_MENU_VERTICALJUMP") + ":");
  EXPECT_EQ(dialog.chkSuave->text(), Catalogue("FRM1_MENUSALTOSUAVE"));
  EXPECT_EQ(dialog.chkManga->text(), Catalogue("FRM1_MENU_MANGA"));
  EXPECT_EQ(dialog.Option1[0]->text(), Catalogue("FRM_MENUNIVELSALTO_WINDOW"));
  EXPECT_EQ(dialog.Option1[1]->text(), Catalogue("FRM_MENUNIVELSALTO_IMAGE"));
  EXPECT_EQ(dialog.fraTeclas->title(), " " + Catalogue("FRM7_TITLE") + " ");
  EXPECT_EQ(dialog.lblHt3[0]->text(), Catalogue("FRM1_MENUSALTOLINEASETTINGS"));
  EXPECT_EQ(dialog.lblHt3[1]->text(), Catalogue("FRM1_MENUSALTOLINEA"));
  EXPECT_EQ(dialog.lblHt3[2]->text(), Catalogue("FRM1_MENUSALTOLINEA") + alternative);
  const QString row46 = QString::fromStdString(GetShortcutText("1", "12", false));
  const QString row26 = QString::fromStdString(GetShortcutText("0", "3", false));
  // Without these checks, two empty or equal texts would let the label comparisons pass even with
  // the rows swapped.
  ASSERT_FALSE(row46.isEmpty());
  ASSERT_FALSE(row26.isEmpty());
  EXPECT_NE(row46, row26);
  EXPECT_EQ(dialog.lblHt1[0]->text(), row46);
  EXPECT_EQ(dialog.lblHt1[1]->text(), row26);
  EXPECT_EQ(dialog.lblHt1[2]->text(), alternative) << "a row without a key shows no key";
  // Controls that belong to an array carry their index in the object name, as in "Option1(0)". A
  // lookup by name depends on this spelling.
  for (const char* name : {"lbl1", "HScrollNivelSalto", "lbl2", "Option1(0)", "Option1(1)", "chkSuave", "chkManga",
                           "lblHt1(0)", "lblHt1(2)", "lblHt3(1)", "cmdAceptar", "cmdCancelar"}) {
    EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
  }
  // A shortcut changed meanwhile shows at the next opening.
  store.ConfigLines[CfgShortcutKey27] = "5";
  // A second dialog reads the rows afresh. Modifier "2" was set earlier and now has key "5" beside
  // it, so the key text appears in front of the suffix.
  frmNivelSalto again(store, &owner);
  EXPECT_EQ(again.lblHt1[2]->text(), QString::fromStdString(GetShortcutText("2", "5", false)) + alternative);
}

TEST_F(LineJumpTest, ThePercentageFollowsTheScrollBar) {
  auto dialog = Open();
  // One step up from level 10 gives 11, and 11 times 5 is 55.
  testing::ClickScrollBarPart(*dialog->HScrollNivelSalto, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(dialog->lbl2->text(), "55%");
  // A page step is also a single level, so this goes from 11 back to 10. A larger page step would
  // show a lower percentage.
  testing::ClickScrollBarPart(*dialog->HScrollNivelSalto, QStyle::SC_ScrollBarSubPage);
  EXPECT_EQ(dialog->lbl2->text(), "50%") << "a large step is one level too";
  dialog->HScrollNivelSalto->setSliderPosition(1);  // the thumb dragged to the start
  EXPECT_EQ(dialog->lbl2->text(), "5%");
  dialog->HScrollNivelSalto->setSliderPosition(20);
  EXPECT_EQ(dialog->lbl2->text(), "100%");
}

TEST_F(LineJumpTest, OkWithoutChangesStillMarksAllFourLines) {
  // Nothing is touched before OK, so the marks cannot depend on a comparison with the old values.
  auto dialog = Open();
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Current(), (std::vector<std::string>{"10", "1", "0", "1"}));
  EXPECT_EQ(MarkedLines(), 4);
  for (const int line : {CfgLineJumpLevel, CfgLineJumpBase, CfgSoftLineJump, CfgMangaDirection}) {
    EXPECT_TRUE(store.ConfigLineChanged[line]) << line;
  }
  EXPECT_TRUE(store.ConfigDirty);
}

TEST_F(LineJumpTest, OkWritesTheChoicesAndEnterIsOk) {
  auto dialog = Open();
  // Five steps down take the level from 10 to 5. The three clicks below change the basis from 1 to
  // 0, soft jump from 0 to 1 and manga from 1 to 0, so each of the four lines ends up different
  // from its start.
  for (int i = 0; i < 5; ++i) testing::ClickScrollBarPart(*dialog->HScrollNivelSalto, QStyle::SC_ScrollBarSubLine);
  ClickBox(dialog->Option1[0]);
  ClickBox(dialog->chkSuave);
  ClickBox(dialog->chkManga);
  // Enter on the focused check box runs OK.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  // The accepted result shows that Return ran OK and did not merely toggle the check box or close
  // the window.
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Current(), (std::vector<std::string>{"5", "0", "1", "0"}));
  EXPECT_EQ(MarkedLines(), 4);
}

TEST_F(LineJumpTest, CancelAndEscapeWriteNothing) {
  // Both ways out run against the same store. The second pass starts from untouched lines only if
  // the first one wrote nothing.
  for (const bool escape : {false, true}) {
    auto dialog = Open();
    // The level and the manga box are changed first, so that there is something to discard.
    dialog->HScrollNivelSalto->setSliderPosition(3);
    ClickBox(dialog->chkManga);
    if (escape) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
    }
    EXPECT_FALSE(dialog->isVisible()) << escape;
    EXPECT_EQ(Current(), (std::vector<std::string>{"10", "1", "0", "1"}));
    EXPECT_EQ(MarkedLines(), 0);
    EXPECT_FALSE(store.ConfigDirty);
  }
}

TEST_F(LineJumpTest, TheEntryRunsTheDialogModally) {
  // The entry function blocks until the dialog closes, so the clicks are queued beforehand and run
  // inside its event loop.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<frmNivelSalto*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // ClickBox works out its point from the box's height, so the window has to be on screen and
    // laid out before the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ClickBox(dialog->chkSuave);
    // OK must close the dialog here, otherwise ShowLineJumpDialog would never return to the check
    // below.
    QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  });
  ShowLineJumpDialog(owner, store);
  EXPECT_EQ(store.Line(CfgSoftLineJump), "1");
}

}  // namespace
}  // namespace folivant
