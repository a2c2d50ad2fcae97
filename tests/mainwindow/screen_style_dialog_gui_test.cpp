// The screen style dialog through the real main window, offscreen: the
// style item opens it, every choice previews on the window at once, Cancel
// (or Esc) puts the seven lines and the look back, OK keeps them and marks
// them, the colour buttons go through the colour picker, the remembered
// backgrounds of Default and Custom, and the font panel.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/document_state.h"
#include "mainwindow/command_table.h"
#include "mainwindow/frm_main.h"
#include "platform/colour_dialog.h"
#include "settings/control_colours.h"
#include "settings/frm_main_screen_style.h"
#include "settings/menu_painter.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/main_window_harness.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;

// The number holds red in its lowest byte and blue in its third, so 0x6060FF gives red 255, green
// 96 and blue 96, and 0x0000FF is pure red. The configuration lines hold the same numbers as
// decimal text.
QColor Rgb(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Reads the palette and not grabbed pixels, so a picture lying on the page cannot change the
// answer.
QColor PageBack(const frmMain& window) { return window.pctImageVisible->palette().color(QPalette::Window); }

// The colour a menu paints its empty right-hand margin with.
QColor PaintedMenuBackground(QMenu& menu) {
  // The menu need not be on screen: polishing and sizing it first gives grab() a widget with its
  // final style and size.
  menu.ensurePolished();
  menu.adjustSize();
  const QImage image = menu.grab().toImage();
  return image.pixelColor(image.width() - 4, image.height() / 2);
}

// The lines that both OK and Cancel must leave marked; the tests walk this table to check the
// marks and, after Cancel, the text in the file.
constexpr int kStyleLines[] = {CfgBackColour,          CfgAutoBackColour,   CfgInterfaceStyle, CfgCustomMenuColour,
                               CfgCustomControlColour, CfgCustomTextColour, CfgCustomFontName};

class ScreenStyleDialogTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, because Configure works through its harness and window.
    RealOpeningTest::SetUp();
    Configure("0");
  }

  // The window in `style`, with the reader's colours, a red page and the
  // automatic background off unless `automatic` says otherwise.
  void Configure(const std::string& style, const std::string& automatic = "0") {
    // The lines are set straight in the store and then applied through UpdateCustomizedConf, so
    // the window and the store agree before a dialog opens. `style` must be numeric text, since
    // std::stoi reads it.
    ConfigLineArray& lines = harness.store.ConfigLines;
    lines[CfgInterfaceStyle] = style;
    lines[CfgCustomMenuColour] = std::to_string(0x336699);
    lines[CfgCustomControlColour] = std::to_string(0x996633);
    lines[CfgCustomTextColour] = std::to_string(0xEEEEEE);
    lines[CfgCustomFontName] = "DejaVu Serif";
    lines[CfgBackColour] = std::to_string(0x0000FF);
    lines[CfgAutoBackColour] = automatic;
    window->UpdateCustomizedConf(std::stoi(style), false);
    // Marks are cleared last, so a mark seen later in a test comes from the dialog and not from
    // this setup.
    harness.store.ClearChangeMarks();
  }

  // Chooses the style item and runs `act` on the dialog once it is up; the
  // act closes it.
  void RunDialog(const std::function<void(frmMainScreenStyle&)>& act) {
    // Click does not return while the modal dialog is up, so `act` has to run from inside the
    // dialog's own event loop. The timer looks every 5 ms for the active modal window and hands it
    // over when it is of the expected class.
    QTimer poll;
    poll.setInterval(5);
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    bool acted = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<frmMainScreenStyle*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        if (std::chrono::steady_clock::now() < give_up) return;
        // After 20 seconds the poll just stops; `acted` stays false and the expectation after
        // Click reports it.
        poll.stop();
        return;
      }
      // Stopped before `act` runs: an event loop nested inside `act` could otherwise fire the
      // timer again and start `act` a second time.
      poll.stop();
      acted = true;
      act(*dialog);
      // A dialog left open would keep Click from returning and hang the test, so it is recorded as
      // a failure and then cancelled. This also catches an `act` that a failed ASSERT cut short.
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        dialog->cmdCancelar_Click();
        // The second call is there because the font panel is a layer of its own inside the dialog,
        // and leaving it does not close the dialog.
        dialog->cmdCancelar_Click();
      }
    });
    poll.start();
    window->Table().Click("menuCustom");
    EXPECT_TRUE(acted) << "no dialog came up";
  }

  // Returns a copy, so a text saved before the dialog opens stays as it was while previews rewrite
  // the line.
  std::string Line(int line) const { return harness.store.Line(line); }

  // One full tick of the deferred writer: the marked lines reach the file.
  void WriteMarkedLines() {
    harness.writer->tmrReWriteCfg().setInterval(5000);
    // The tick is called directly instead of being waited for. ConfigDirty must be false
    // afterwards, otherwise marked lines are still waiting and the file cannot be compared yet.
    harness.writer->tmrReWriteCfg_Timer();
    EXPECT_FALSE(harness.store.ConfigDirty);
  }

};

TEST_F(ScreenStyleDialogTest, ChoosingAStylePaintsTheWindowAndCancelPutsAllBack) {
  for (const bool by_escape : {false, true}) {
    SCOPED_TRACE(by_escape ? "Esc" : "Cancel");
    // Configured afresh in each round, so the Esc round does not start from what the Cancel round
    // left behind.
    Configure("2");
    const ConfigLineArray before = harness.store.ConfigLines;
    const QColor page_before = PageBack(*window);
    const QColor menu_before = PaintedMenuBackground(*window->Menu("MenuArchivo"));
    // Makes sure style 2 is really painted before the dialog opens. Without it, the comparison
    // after Cancel could pass on a menu that never took the style.
    ASSERT_EQ(menu_before, Rgb(0x6060FF));
    RunDialog([&](frmMainScreenStyle& dialog) {
      EXPECT_EQ(dialog.Combo1->currentIndex(), 2);
      EXPECT_EQ(dialog.Combo1->count(), 7);
      EXPECT_EQ(dialog.Combo1->itemText(1), "Bat");
      EXPECT_FALSE(dialog.Frame1->isEnabled());
      // The reader steps the list to Hulky: the window shows it at once.
      dialog.Combo1->setFocus();
      // A real key press from index 2 to 3, so the preview is tested along the path a reader takes
      // and not through setCurrentIndex.
      QTest::keyClick(dialog.Combo1, Qt::Key_Down);
      EXPECT_EQ(dialog.Combo1->currentIndex(), 3);
      EXPECT_EQ(window->MenuStyle(), 3);
      EXPECT_EQ(PaintedMenuBackground(*window->Menu("MenuArchivo")), Rgb(0xC0FFC0));
      EXPECT_EQ(PageBack(*window), Rgb(0x006000));
      // Button 0 carries the menu colour and button 2 the page background, so both must repeat the
      // values just read from the window.
      EXPECT_EQ(GetBackColor(*dialog.Command1[2]), 0x006000u);
      EXPECT_EQ(GetBackColor(*dialog.Command1[0]), 0xC0FFC0u);
      EXPECT_EQ(GetBackColor(*dialog.Command1[3]), 0x008000u);
      EXPECT_FALSE(dialog.Image1->pixmap().isNull()) << "the style's icon";
      if (by_escape) {
        QTest::keyClick(dialog.Combo1, Qt::Key_Escape);
      } else {
        QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
      }
    });
    EXPECT_EQ(window->MenuStyle(), 2);
    EXPECT_EQ(PageBack(*window), page_before);
    EXPECT_EQ(PaintedMenuBackground(*window->Menu("MenuArchivo")), menu_before);
    // The lines are marked and rewritten with the values they had.
    for (int line : kStyleLines) {
      EXPECT_TRUE(harness.store.ConfigLineChanged[line]) << line;
    }
    WriteMarkedLines();
    // Compared with the file and not with the store, so a line that was restored in memory but
    // written wrongly would show up here.
    const ConfigLineArray file_after = harness.FileLines();
    for (int line : kStyleLines) EXPECT_EQ(file_after[line], before[line]) << line;
  }
}

TEST_F(ScreenStyleDialogTest, CustomColourFromThePickerIsKeptByOk) {
  // Stands in for the colour picker: it answers 0x123456 and records the colour each picker was
  // opened with.
  platform::ScopedColourDialogAnswerer picker(0x123456u);
  RunDialog([&](frmMainScreenStyle& dialog) {
    // Index 6 is Custom. Frame1 is enabled here, while the test above finds it disabled in style
    // 2.
    dialog.Combo1->setCurrentIndex(6);
    EXPECT_TRUE(dialog.Frame1->isEnabled());
    EXPECT_EQ(GetBackColor(*dialog.Command1[0]), 0x336699u);
    QTest::mouseClick(dialog.Command1[0], Qt::LeftButton);
    EXPECT_EQ(Line(CfgCustomMenuColour), std::to_string(0x123456));
    // A preview changes the store's text but leaves the mark off; the mark is what OK adds.
    EXPECT_FALSE(harness.store.ConfigLineChanged[CfgCustomMenuColour]) << "nothing is marked before OK";
    EXPECT_EQ(GetBackColor(*dialog.Command1[0]), 0x123456u);
    EXPECT_EQ(PaintedMenuBackground(*window->Menu("MenuArchivo")), Rgb(0x123456)) << "previewed at once";
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  });
  // An ASSERT, because the next line reads the first entry.
  ASSERT_EQ(picker.shown().size(), 1u);
  EXPECT_EQ(picker.shown()[0], 0x336699u) << "the picker starts at the button's colour";
  EXPECT_EQ(window->MenuStyle(), 6);
  for (int line : kStyleLines) EXPECT_TRUE(harness.store.ConfigLineChanged[line]) << line;
  WriteMarkedLines();
  // The file holds decimal text: 0x123456 is written as "1193046".
  EXPECT_EQ(harness.FileLines()[CfgCustomMenuColour], std::to_string(0x123456));
  EXPECT_EQ(harness.FileLines()[CfgInterfaceStyle], "6");
}

TEST_F(ScreenStyleDialogTest, CancelledPickerChangesNothing) {
  platform::ScopedColourDialogAnswerer picker(std::nullopt);
  RunDialog([&](frmMainScreenStyle& dialog) {
    dialog.Combo1->setCurrentIndex(6);
    // Buttons 0 to 3 open the colour picker. Button 4 is left out because it opens the font panel.
    for (int index : {0, 1, 2, 3}) QTest::mouseClick(dialog.Command1[index], Qt::LeftButton);
    EXPECT_EQ(Line(CfgCustomMenuColour), std::to_string(0x336699));
    EXPECT_EQ(Line(CfgCustomControlColour), std::to_string(0x996633));
    EXPECT_EQ(Line(CfgCustomTextColour), std::to_string(0xEEEEEE));
    EXPECT_EQ(Line(CfgBackColour), std::to_string(0x0000FF));
    dialog.cmdAceptar_Click();
  });
  // Four pickers for four clicks: the lines stayed the same because the picker was cancelled, not
  // because a button did nothing.
  EXPECT_EQ(picker.shown().size(), 4u);
}

// Default and Custom remember their backgrounds within one showing; the
// fixed styles bring their own.
TEST_F(ScreenStyleDialogTest, DefaultAndCustomRememberTheirBackgrounds) {
  // Opened in style 3, so neither Default (0) nor Custom (6) is the style of the load and both
  // start without a choice made in this showing.
  Configure("3");
  // Read back after Configure and not written as a constant, so the test holds whether or not
  // applying style 3 alters the line.
  const std::string back_at_load = Line(CfgBackColour);
  platform::ScopedColourDialogAnswerer picker(0x00AA00u);
  RunDialog([&](frmMainScreenStyle& dialog) {
    dialog.Combo1->setCurrentIndex(0);
    EXPECT_EQ(Line(CfgBackColour), "0") << "not opened in Default: black";
    EXPECT_EQ(PageBack(*window), Rgb(0));
    dialog.Combo1->setCurrentIndex(6);
    EXPECT_EQ(Line(CfgBackColour), back_at_load) << "the page of the load";
    EXPECT_EQ(PageBack(*window), Rgb(std::stoul(back_at_load)));
    dialog.Combo1->setCurrentIndex(0);
    // The colour is picked while Default is chosen. Style 5 then shows its own 0x800000, and the
    // return to Default must bring 0x00AA00 back, not black and not the colour of style 5.
    QTest::mouseClick(dialog.Command1[2], Qt::LeftButton);
    EXPECT_EQ(PageBack(*window), Rgb(0x00AA00));
    dialog.Combo1->setCurrentIndex(5);
    EXPECT_EQ(PageBack(*window), Rgb(0x800000));
    dialog.Combo1->setCurrentIndex(0);
    EXPECT_EQ(Line(CfgBackColour), std::to_string(0x00AA00));
    EXPECT_EQ(PageBack(*window), Rgb(0x00AA00));
    dialog.cmdCancelar_Click();
  });
  EXPECT_EQ(Line(CfgBackColour), back_at_load);
  EXPECT_EQ(window->MenuStyle(), 3);
}

TEST_F(ScreenStyleDialogTest, AutomaticBackgroundBoxAndTheMenuMarks) {
  // "5" is neither "0" nor "1": the box reads it as ticked and the dialog turns the line into "1".
  // Cancel must therefore restore the saved text, since a tick alone could not give "5" back.
  Configure("1", "5");
  RunDialog([&](frmMainScreenStyle& dialog) {
    EXPECT_TRUE(dialog.chkColorAuto->isChecked());
    EXPECT_EQ(Line(CfgAutoBackColour), "1");
    dialog.cmdCancelar_Click();
  });
  EXPECT_EQ(Line(CfgAutoBackColour), "5") << "Cancel puts the former text back";

  // Both items are ticked by hand, so that OK has something to untick. The line still holds "5",
  // so the box opens ticked and one click clears it.
  window->Item("menuCambiarColorAutomatic")->setChecked(true);
  window->Item("mnuPopupCambiarColorAutomatic")->setChecked(true);
  RunDialog([&](frmMainScreenStyle& dialog) {
    dialog.chkColorAuto->click();
    EXPECT_FALSE(dialog.chkColorAuto->isChecked());
    EXPECT_EQ(Line(CfgAutoBackColour), "0");
    // Unticked: line 22 takes the back-colour button's colour.
    EXPECT_EQ(Line(CfgBackColour), std::to_string(GetBackColor(*dialog.Command1[2])));
    dialog.cmdAceptar_Click();
  });
  EXPECT_FALSE(harness.Checked("menuCambiarColorAutomatic"));
  EXPECT_FALSE(harness.Checked("mnuPopupCambiarColorAutomatic"));
}

TEST_F(ScreenStyleDialogTest, FontPanelListsEachFontOnceAndSetsTheCustomFont) {
  const QStringList families = QFontDatabase::families();
  // Two families are needed: the configured DejaVu Serif and a different one to change to.
  ASSERT_GE(families.size(), 2);
  const QString other = families.front() == "DejaVu Serif" ? families.back() : families.front();
  RunDialog([&](frmMainScreenStyle& dialog) {
    dialog.Combo1->setCurrentIndex(6);
    EXPECT_EQ(dialog.Command1[4]->text(), "DejaVu Serif");
    // Opened twice, because a list filled again without being emptied would show its duplicates
    // only on the second opening.
    for (int round = 0; round < 2; ++round) {
      QTest::mouseClick(dialog.Command1[4], Qt::LeftButton);
      ASSERT_TRUE(dialog.FontPanelShown());
      EXPECT_TRUE(dialog.cmdAceptar->isEnabled());
      EXPECT_TRUE(dialog.cmdCancelar->isEnabled());
      EXPECT_FALSE(dialog.Combo1->isEnabled());
      // The set drops repeated names, so equal sizes mean that no font is listed twice.
      std::set<QString> listed;
      for (int i = 0; i < dialog.ListFont->count(); ++i) listed.insert(dialog.ListFont->item(i)->text());
      EXPECT_EQ(static_cast<int>(listed.size()), dialog.ListFont->count()) << "each font once";
      EXPECT_EQ(dialog.ListFont->count(), families.size());
      ASSERT_NE(dialog.ListFont->currentItem(), nullptr);
      EXPECT_EQ(dialog.ListFont->currentItem()->text(), "DejaVu Serif");
      // Esc only leaves the panel.
      QTest::keyClick(dialog.ListFont, Qt::Key_Escape);
      EXPECT_FALSE(dialog.FontPanelShown());
      EXPECT_TRUE(dialog.isVisible());
    }
    QTest::mouseClick(dialog.Command1[4], Qt::LeftButton);
    dialog.ListFont->setCurrentItem(dialog.ListFont->findItems(other, Qt::MatchExactly).value(0));
    EXPECT_EQ(dialog.lblFont->font().family(), other);
    // With the panel open, OK takes the font and closes only the panel. The dialog stays up, and
    // its own Cancel below must still undo the font.
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
    EXPECT_FALSE(dialog.FontPanelShown());
    EXPECT_EQ(Line(CfgCustomFontName), other.toStdString());
    EXPECT_EQ(window->List_FP->font().family(), other) << "applied at once";
    dialog.cmdCancelar_Click();
  });
  EXPECT_EQ(Line(CfgCustomFontName), "DejaVu Serif");
}

// One mechanism draws the menus: the window's painter while a style is on,
// the desktop's own drawing in style 0.
TEST_F(ScreenStyleDialogTest, MenusAreDrawnByTheWindowsPainterWhileAStyleIsOn) {
  window->UpdateCustomizedConf(1, false);
  // Found by object name among the window's children. The same painter stays alive in style 0,
  // where its type becomes 0 and the menus go back to the application's style.
  auto* painter = window->findChild<MenuPainter*>("MenuPainter");
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(painter->m_iType(), 1);
  EXPECT_EQ(window->menuBar()->style(), painter);
  for (const char* menu : {"MenuArchivo", "mnuPopup", "MenuListFPPopUp"}) {
    EXPECT_EQ(window->Menu(menu)->style(), painter) << menu;
    // A style sheet would be a second way of colouring the menu beside the painter.
    EXPECT_TRUE(window->Menu(menu)->styleSheet().isEmpty()) << menu;
  }
  window->UpdateCustomizedConf(0, false);
  EXPECT_EQ(painter->m_iType(), 0);
  EXPECT_EQ(window->menuBar()->style(), QApplication::style());
  EXPECT_EQ(window->Menu("MenuArchivo")->style(), QApplication::style());
}

TEST(FontButtonCaption, ShortensNamesOverThirteenCharacters) {
  EXPECT_EQ(FontButtonCaption("Thirteen char"), "Thirteen char");
  // Thirteen characters fit; with fourteen, the first ten are kept and three dots added, which
  // makes thirteen again.
  EXPECT_EQ(FontButtonCaption("Fourteen chars"), "Fourteen c...");
  EXPECT_EQ(FontButtonCaption(""), "");
  // Æ and ø take two bytes each in UTF-8, so a cut counted in bytes would fall before the end of
  // "Ærøskøbing", which has ten characters.
  EXPECT_EQ(FontButtonCaption("Ærøskøbing Sans X"), "Ærøskøbing...") << "counted in characters";
}

}  // namespace
}  // namespace folivant
