// The context menu on the real main window, offscreen: a right press whose
// action is the context menu opens mnuPopup at the pointer with the states
// of its main-menu twins, an item chosen in it has run when the menu
// returns, and in an interface style the menu carries the style's colours
// and counts as shown only while it is open.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "app/config_lines.h"
#include "app/mouse_actions.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_page_mouse.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

// Given to the page mouse as its wait and added to the test clock by RightClick; the two must stay
// equal for a single tick to end the wait.
constexpr std::int64_t kWait = 550;

// What the open pop-up menu showed.
struct SeenMenu {
  std::string name;
  bool shown_as_item = false;  // mnuPopup's own entry visible meanwhile
  QColor background;
  std::map<std::string, std::pair<bool, bool>> items;  // enabled, checked
};

class ContextMenuTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    // The tables are global to the process, so they are saved here and put back in TearDown;
    // otherwise one test's mouse actions would reach the next.
    saved_tables = GetMouseActionTables();
    // Starts from empty tables, so a click does only what the test itself assigns.
    GetMouseActionTables() = {};
    // Both settings are written before the comic is opened, so that they already hold when its
    // first page is shown.
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    const std::string comic = docs.File("Three.cbz");
    const testing::PageFiles files =
        testing::NumberedPages(3, [&](int i) { return testing::PlainPngPage(300, 400, qRgb(60 * i, 200, 128)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    Open(comic);
    ASSERT_EQ(CurrentPage, 1);
    // From here the page mouse reads the time from the test's own counter, which moves only when a
    // test adds to it, so no real waiting is needed.
    Mouse().SetClock([this] { return now; }, kWait);
  }
  void TearDown() override {
    GetMouseActionTables() = saved_tables;
    RealOpeningTest::TearDown();
  }

  MainWindowPageMouse& Mouse() { return opening->Commands().PageMouse(); }

  // Once the pop-up menu is open: records it, then closes it with Escape,
  // or chooses `choose` in it with Return.
  void AnswerNextPopup(SeenMenu& seen, const char* choose = nullptr) {
    // Opening the menu blocks until it closes, so the answer has to be queued beforehand and runs
    // inside the menu's own event loop. The record is captured by reference and must outlive that
    // call.
    QTimer::singleShot(0, [this, &seen, choose] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // With no menu open the record stays empty, and the tests' check of the name then fails.
      if (menu == nullptr) return;
      seen.name = menu->objectName().toStdString();
      seen.shown_as_item = menu->menuAction()->isVisible();
      const QImage image = menu->grab().toImage();
      // Samples the background near the right edge at half height: in an image 200 wide and 100
      // high that is the pixel at 196, 50.
      seen.background = image.pixelColor(image.width() - 4, image.height() / 2);
      for (QAction* action : menu->actions()) {
        // Separators and unnamed entries have no name to be looked up by, so they are left out.
        if (!action->objectName().isEmpty() && !action->isSeparator()) {
          seen.items[action->objectName().toStdString()] = {action->isEnabled(), action->isChecked()};
        }
      }
      if (choose != nullptr) {
        // Return triggers the highlighted entry, so the wanted one is made active first.
        menu->setActiveAction(window->Item(choose));
        QTest::keyClick(menu, Qt::Key_Return);
      } else {
        QTest::keyClick(menu, Qt::Key_Escape);
      }
    });
  }

  // A right click on the page and the end of its wait.
  void RightClick() {
    QTest::mousePress(window->ImageVisible, Qt::RightButton, Qt::NoModifier, {20, 30});
    QTest::mouseRelease(window->ImageVisible, Qt::RightButton, Qt::NoModifier, {20, 30});
    // The press is acted on only once the wait has passed. The clock goes from 1000 to 1550 and
    // the tick, called by hand, finds the wait over and opens the menu.
    now += kWait;
    Mouse().Tick();
    QApplication::processEvents();
  }

  MouseActionTables saved_tables;
  std::int64_t now = 1000;
};

TEST_F(ContextMenuTest, RightPressOpensTheMenuWithItsTwinsStates) {
  GetMouseActionTables().MouseClickActions[kMouseRight][0] = kActionContextMenu;
  window->Item("MenuVerAncho")->setChecked(true);
  window->Item("mnuSiempreEncima")->setChecked(true);
  window->Item("menuVerLista")->setChecked(true);
  // States the opening must overwrite.
  window->Item("mnuPopupSiguiente")->setEnabled(false);
  // The context items are set against what the menu should show: this one is enabled although page
  // 1 has no previous page. A state left over from before the opening would therefore fail below.
  window->Item("MnuPopupAnterior")->setEnabled(true);
  window->Item("MnuPopupVerAmbos")->setChecked(true);
  window->Item("mnuPopupVerLista")->setEnabled(false);

  SeenMenu seen;
  AnswerNextPopup(seen);
  RightClick();

  // Stops the test when no menu was seen, since the lookups below throw on a missing key.
  ASSERT_EQ(seen.name, "mnuPopup");
  const std::pair<bool, bool> on_off{true, false};
  EXPECT_EQ(seen.items.at("mnuPopupSiguiente"), on_off) << "page 1 of 3 has a next page";
  EXPECT_EQ(seen.items.at("MnuPopupAnterior").first, false) << "but no previous one";
  EXPECT_EQ(seen.items.at("MnuPopupVerAncho"), (std::pair<bool, bool>{true, true}));
  EXPECT_EQ(seen.items.at("MnuPopupVerAmbos").second, false);
  EXPECT_EQ(seen.items.at("mnuPopupSiempreEncima").second, true);
  EXPECT_EQ(seen.items.at("mnuPopupVerLista"), (std::pair<bool, bool>{true, true}));
  // Compared with the main item as it stands now, so the test does not fix which state that should
  // be.
  EXPECT_EQ(seen.items.at("mnuPopupAumentar").first, window->Item("MenuAumentar")->isEnabled());
  EXPECT_FALSE(seen.shown_as_item) << "the default style opens the menu as it is";
  EXPECT_EQ(CurrentPage, 1) << "Escape chose nothing";
}

TEST_F(ContextMenuTest, FullScreenTurnsThePageListItemOff) {
  window->Item("menuVerLista")->setChecked(true);
  // Sets only the flag, without taking the window through a real switch to full screen.
  window->m_bFullScreen = true;
  SeenMenu seen;
  AnswerNextPopup(seen);
  window->ShowContextMenu();
  // Cleared before the checks, because a failed ASSERT leaves the test at once and would carry the
  // flag into TearDown.
  window->m_bFullScreen = false;
  ASSERT_EQ(seen.name, "mnuPopup");
  // The main item is marked, yet its twin must show neither enabled nor checked in full screen.
  EXPECT_EQ(seen.items.at("mnuPopupVerLista"), (std::pair<bool, bool>{false, false}));
  EXPECT_TRUE(window->Item("menuVerLista")->isChecked()) << "the main menu's item keeps its mark";
}

TEST_F(ContextMenuTest, ChosenItemHasRunWhenTheMenuReturns) {
  // The setting must not be on already, or finding "1" afterwards would prove nothing.
  ASSERT_NE(harness.store.Line(CfgRotateAllDirection), "1");
  SeenMenu seen;
  AnswerNextPopup(seen, "mnuPopupRotateAll");
  window->ShowContextMenu();
  ASSERT_EQ(seen.name, "mnuPopup");
  // Read straight after the call with no events processed in between, so a command that was merely
  // queued would not have run yet.
  EXPECT_EQ(harness.store.Line(CfgRotateAllDirection), "1");
  EXPECT_TRUE(window->Item("menuGirarTodasiHorario")->isChecked());
}

TEST_F(ContextMenuTest, InAStyleTheMenuHasItsColoursAndIsShownOnlyWhileOpen) {
  window->UpdateCustomizedConf(2, false);
  SeenMenu seen;
  AnswerNextPopup(seen);
  window->ShowContextMenu();
  ASSERT_EQ(seen.name, "mnuPopup");
  // This state was recorded while the menu was open; the last check of the test reads it again
  // after closing, when it must be hidden.
  EXPECT_TRUE(seen.shown_as_item);
  EXPECT_EQ(seen.background, QColor(0xFF, 0x60, 0x60));
  EXPECT_FALSE(window->Item("mnuPopup")->isVisible());
}

TEST_F(ContextMenuTest, StyleColoursThePageThroughThePageView) {
  window->UpdateCustomizedConf(5, true);
  MainWindowPageView& view = opening->ViewerSide().PageDisplay();
  for (BackColourPart part : {BackColourPart::frmMain, BackColourPart::pctImageVisible, BackColourPart::ImageVisible,
                              BackColourPart::pctLupa, BackColourPart::ImageLupa}) {
    EXPECT_EQ(view.BackColour(part), 0x800000u) << static_cast<int>(part);
  }
  // The mask keeps the low 24 bits, so a value of 0xFF800000 would match as well.
  EXPECT_EQ(window->ImageVisible->BackColour() & 0xFFFFFFu, 0x800000u);
}

}  // namespace
}  // namespace folivant
