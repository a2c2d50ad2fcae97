#include "mainwindow/main_window_keyboard.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/config_lines.h"
#include "tests/mainwindow/main_window_harness.h"

namespace folivant::testing {
namespace {

// The real window, shown offscreen, with the viewer's side replaced by
// counters: real key events go through the window's key preview.
class MainWindowKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.WriteConfiguration({{CfgScrollAttemptsToTurn, "2"}});
    window = &harness.Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    KeyboardViewerHooks hooks;
    hooks.document_kind = [this] { return document_kind; };
    hooks.page_count = [] { return 20; };
    hooks.go_to_page = [this](int page) { pages_shown.push_back(page); };
    window->scroll_unit = [this](Qt::Orientation orientation) {
      return orientation == Qt::Vertical ? vertical_unit : 0.0;
    };
    hooks.stop_folder_scan = [this] { ++scan_stops; };
    window->Keyboard().SetViewerHooks(hooks);
  }

  QAction* Item(const char* name) { return window->Item(name); }

  MainWindowHarness harness;
  frmMain* window = nullptr;
  int document_kind = 2;
  double vertical_unit = 0;
  int scan_stops = 0;
  std::vector<int> pages_shown;
};

TEST_F(MainWindowKeyboardTest, RowsMatchTheExactModifiersWhateverControlHasTheFocus) {
  QSignalSpy open_image(Item("MenuUnaImagen"), &QAction::triggered);
  QSignalSpy next(Item("MenuSiguiente"), &QAction::triggered);
  QSignalSpy zoom_in(Item("MenuAumentar"), &QAction::triggered);

  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(window->VScroll1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(open_image.count(), 2);
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(window, Qt::Key_A);
  EXPECT_EQ(open_image.count(), 2);

  // A disabled command consumes its key.
  Item("MenuSiguiente")->setEnabled(false);
  QTest::keyClick(window, Qt::Key_PageDown);
  EXPECT_EQ(next.count(), 0);
  Item("MenuSiguiente")->setEnabled(true);
  QTest::keyClick(window, Qt::Key_PageDown);
  QTest::keyClick(window, Qt::Key_F4);
  EXPECT_EQ(next.count(), 2);

  // The fixed plus key, with no modifier only.
  Item("MenuAumentar")->setEnabled(true);
  QTest::keyClick(window, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(zoom_in.count(), 1);

  // End goes to the last page only with a document.
  document_kind = -1;
  QTest::keyClick(window, Qt::Key_End);
  document_kind = 2;
  QTest::keyClick(window, Qt::Key_End);
  EXPECT_EQ(pages_shown, std::vector<int>{20});
}

TEST_F(MainWindowKeyboardTest, KeysAreConsumedBeforeTheFocusedControlActs) {
  QListWidget* list = window->List_FP;
  list->addItems({"1: a", "2: b", "3: c"});
  list->setCurrentRow(0);
  window->pct_FP->show();
  list->show();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(list->currentRow(), 0);

  // Delete runs nothing while the remove command is disabled, and the list
  // does not act on it either.
  // The key's command acts on the list's selection (a step of the command
  // table, recorded here).
  int removed = 0;
  CommandTable::Scope steps(window->Table());
  steps.Bind("RemoveSelectedPages", [&] { ++removed; });
  Item("menuListFPEliminar")->setEnabled(false);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(removed, 0);
  Item("menuListFPEliminar")->setEnabled(true);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(list->count(), 3);
}

TEST_F(MainWindowKeyboardTest, DialogsKeepTheirKeys) {
  QSignalSpy open_image(Item("MenuUnaImagen"), &QAction::triggered);
  QDialog dialog(window);
  auto* edit = new QLineEdit(&dialog);
  (new QVBoxLayout(&dialog))->addWidget(edit);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::keyClicks(edit, "dl");
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // selects all in the field
  QTest::keyClick(edit, Qt::Key_X);
  EXPECT_EQ(edit->text().toStdString(), "x");
  EXPECT_EQ(open_image.count(), 0);
}

TEST_F(MainWindowKeyboardTest, EscapeLeavesTheMagnifierAndStopsTheFolderScan) {
  QSignalSpy magnifier(window->Button("cmdModoZoom"), &QToolButton::clicked);
  window->m_bModoZoom = true;
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(magnifier.count(), 1);
  window->m_bModoZoom = false;
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(magnifier.count(), 1);
  EXPECT_EQ(scan_stops, 2);
}

TEST_F(MainWindowKeyboardTest, LoneAltInFullScreenOpensTheHiddenMenuBar) {
  QAction* first = Item("MenuArchivo");

  // Alt+Enter toggles full screen (in, here, hiding the menu bar) and does
  // not call the menu bar back.
  QSignalSpy full_screen(Item("MenuFullScreen"), &QAction::triggered);
  QTest::keyPress(window, Qt::Key_Alt);
  QTest::keyClick(window, Qt::Key_Return, Qt::AltModifier);
  QTest::keyRelease(window, Qt::Key_Alt);
  EXPECT_EQ(full_screen.count(), 1);
  ASSERT_TRUE(window->m_bFullScreen);
  EXPECT_FALSE(first->isVisible());

  QTest::keyPress(window, Qt::Key_Alt);
  QTest::keyRelease(window, Qt::Key_Alt);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(window->Menu("MenuArchivo")->isVisible());
  window->Menu("MenuArchivo")->close();

  // In a normal window a lone Alt does nothing here.
  window->SetFullScreen(false);
  first->setVisible(false);
  QTest::keyPress(window, Qt::Key_Alt);
  QTest::keyRelease(window, Qt::Key_Alt);
  EXPECT_FALSE(first->isVisible());
}

}  // namespace
}  // namespace folivant::testing
