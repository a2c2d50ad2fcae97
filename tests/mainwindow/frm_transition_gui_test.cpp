// frmTransition offscreen: the code <-> list index table, the lines it
// writes, the apply buttons' rules, OK and Cancel returning to the page of
// the opening, and Escape only while the lines hold their starting values.
#include "mainwindow/frm_transition.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/language.h"

namespace folivant {
namespace {

class FakeHost : public TransitionDialogHost {
 public:
  int DocumentKind() const override { return kind; }
  int CurrentPage() const override { return current; }
  int SecondPage() const override { return second; }
  int PageCount() const override { return count; }
  bool DoublePageChecked() const override { return double_page; }
  bool AlwaysOnTopChecked() const override { return false; }
  void PreviousPage() override {
    calls.push_back("previous with " + store->Line(CfgTransitionType));
    --current;
  }
  void NextPage() override {
    calls.push_back("next with " + store->Line(CfgTransitionType));
    ++current;
  }
  void GoToPage(int page) override {
    calls.push_back("go to " + std::to_string(page));
    current = page;
  }
  int kind = 0, current = 3, second = -1, count = 10;
  bool double_page = false;
  ConfigStore* store = nullptr;
  std::vector<std::string> calls;
};

class FrmTransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    Lines("5", "1", "4");
    host.store = &store;
  }

  void Lines(const char* type, const char* direction, const char* speed) {
    store.ConfigLines[CfgTransitionType] = type;
    store.ConfigLines[CfgTransitionDirection] = direction;
    store.ConfigLines[CfgTransitionSpeed] = speed;
    store.ConfigLineChanged = {};
    store.ConfigDirty = false;
  }

  std::vector<std::string> Current() const {
    return {store.Line(CfgTransitionType), store.Line(CfgTransitionDirection), store.Line(CfgTransitionSpeed)};
  }

  bool Marked() const {
    return store.ConfigLineChanged[CfgTransitionType] && store.ConfigLineChanged[CfgTransitionDirection] &&
           store.ConfigLineChanged[CfgTransitionSpeed] && store.ConfigDirty;
  }

  ConfigStore store;
  FakeHost host;
};

TEST(TransitionCodeTableTest, CodesAndIndexesBothWays) {
  const int code_of_index[13] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 12, 9};
  for (int index = 0; index <= 12; ++index) {
    EXPECT_EQ(TransitionCodeForIndex(index), code_of_index[index]) << index;
    EXPECT_EQ(TransitionIndexForCode(code_of_index[index]), index) << index;
  }
  EXPECT_EQ(TransitionIndexForCode(13), 0);
  EXPECT_EQ(TransitionCodeForIndex(-1), 0);
}

TEST_F(FrmTransitionTest, TheControlsShowTheLinesAndOkStoresTheChoice) {
  Lines("9", "0", "6");
  frmTransition dialog(host, store);
  EXPECT_EQ(dialog.Combo1->count(), 13);
  EXPECT_EQ(dialog.Combo1->currentIndex(), 12);
  EXPECT_EQ(dialog.Combo1->currentText(), "Random");
  EXPECT_EQ(dialog.Combo1->itemText(11), "Checkerboard");
  EXPECT_EQ(dialog.Combo1->itemText(8), dialog.Combo1->itemText(7) + " 2");
  EXPECT_EQ(dialog.Combo2->currentIndex(), 0);
  EXPECT_EQ(dialog.HScroll1->value(), 6);
  // OK without changes stores "9" again, marked for the next write.
  dialog.show();
  QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Current(), (std::vector<std::string>{"9", "0", "6"}));
  EXPECT_TRUE(Marked());
  EXPECT_TRUE(host.calls.empty()) << "still on the page of the opening";

  for (const auto& [index, code] : {std::pair{8, "10"}, std::pair{10, "8"}, std::pair{11, "12"}}) {
    frmTransition choose(host, store);
    choose.Combo1->setCurrentIndex(index);
    choose.Combo2->setCurrentIndex(1);
    choose.HScroll1->setValue(10);
    choose.show();
    QTest::mouseClick(choose.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(Current(), (std::vector<std::string>{code, "1", "10"})) << index;
  }
}

TEST_F(FrmTransitionTest, TheCheckerboardEntryFollowsTheInterfaceLanguage) {
  LanguageCatalogue().SetLanguageSelected(1);
  frmTransition spanish(host, store);
  EXPECT_EQ(spanish.Combo1->itemText(11), "Cuadros Aleatorios");
  LanguageCatalogue().SetLanguageSelected(0);
}

TEST_F(FrmTransitionTest, ApplyButtonsFollowThePagesShown) {
  struct Case {
    int kind, current, second, count;
    bool double_page, previous, next;
  };
  const Case cases[] = {
      {-1, 3, -1, 10, false, false, false},  // nothing open
      {0, 1, -1, 10, false, false, true},    // page 1
      {0, 10, -1, 10, false, true, false},   // last page
      {0, 9, 10, 10, true, true, false},     // the last pair in a two-page view
      {0, 9, 10, 10, false, true, true},     // a second page without the two-page item counts not
  };
  for (const Case& c : cases) {
    host.kind = c.kind;
    host.current = c.current;
    host.second = c.second;
    host.count = c.count;
    host.double_page = c.double_page;
    frmTransition dialog(host, store);
    EXPECT_EQ(dialog.cmdApplyPrev->isEnabled(), c.previous) << c.current;
    EXPECT_EQ(dialog.cmdApplyNext->isEnabled(), c.next) << c.current;
  }
}

TEST_F(FrmTransitionTest, ApplyTwiceThenCancelRestoresTheLinesAndThePage) {
  frmTransition dialog(host, store);
  dialog.show();
  dialog.Combo1->setCurrentIndex(10);
  QTest::mouseClick(dialog.cmdApplyNext, Qt::LeftButton);
  // The tried values are in the lines, not marked.
  EXPECT_EQ(Current(), (std::vector<std::string>{"8", "1", "4"}));
  EXPECT_FALSE(store.ConfigDirty);
  EXPECT_TRUE(dialog.cmdAceptar->isEnabled());
  EXPECT_TRUE(dialog.cmdCancelar->isEnabled());
  dialog.Combo1->setCurrentIndex(3);
  QTest::mouseClick(dialog.cmdApplyNext, Qt::LeftButton);
  EXPECT_EQ(host.current, 5);
  QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Current(), (std::vector<std::string>{"5", "1", "4"}));
  EXPECT_TRUE(Marked());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"next with 8", "next with 3", "go to 3"}));
  EXPECT_EQ(host.current, 3);
}

TEST_F(FrmTransitionTest, OkAfterApplyingKeepsTheChoiceAndReturns) {
  frmTransition dialog(host, store);
  dialog.show();
  dialog.Combo1->setCurrentIndex(12);
  QTest::mouseClick(dialog.cmdApplyPrev, Qt::LeftButton);
  QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  EXPECT_EQ(Current(), (std::vector<std::string>{"9", "1", "4"}));
  EXPECT_TRUE(Marked());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"previous with 9", "go to 3"}));
}

TEST_F(FrmTransitionTest, EscapeCancelsOnlyWhileTheLinesHoldTheirStartingValues) {
  {
    frmTransition dialog(host, store);
    dialog.show();
    dialog.Combo1->setCurrentIndex(2);
    QTest::mouseClick(dialog.cmdApplyNext, Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "tried values differ from the start";
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter has no default action";
    // Trying the starting values again lets Escape close it.
    dialog.Combo1->setCurrentIndex(5);
    QTest::mouseClick(dialog.cmdApplyPrev, Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Current(), (std::vector<std::string>{"5", "1", "4"}));
  }
  // Untouched, Escape is Cancel, whatever the controls show.
  frmTransition dialog(host, store);
  dialog.show();
  dialog.Combo1->setCurrentIndex(7);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Current(), (std::vector<std::string>{"5", "1", "4"}));
}

}  // namespace
}  // namespace folivant
