// The interface styles on the real main window, offscreen: each style's
// colours reach the control bar, the side panel and list, the media strip,
// the page-number badge, the page background and the menus (checked on
// the painted menu), the lines are stored, and style 0 gives the window
// its system look back.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "mainwindow/frm_main.h"
#include "settings/control_colours.h"
#include "settings/interface_theme.h"
#include "settings/resources_window.h"
#include "mainwindow/main_window_commands.h"
#include "tests/mainwindow/main_window_harness.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

// Colours here are numbers with red in the low byte and blue in the third, the order in which the
// configuration lines hold them. Rgb(0x0000FF) is therefore pure red, and 0x336699 gives red 0x99,
// green 0x66 and blue 0x33.
QColor Rgb(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The palette read is the effective one, with what the widget inherits from its parents, so a
// match proves that the colour reaches the widget, not that it was set on it.
QColor Role(const QWidget* widget, QPalette::ColorRole role) { return widget->palette().color(role); }

// The colour a menu paints its empty right-hand margin with.
QColor PaintedMenuBackground(QMenu& menu) {
  // A menu that has never been shown is neither polished nor sized. Doing both first lets grab()
  // paint it as it would look on the screen, without popping it up.
  menu.ensurePolished();
  menu.adjustSize();
  const QImage image = menu.grab().toImage();
  return image.pixelColor(image.width() - 4, image.height() / 2);
}

// Each test starts from a new window in style 0, whose stored page colour is red and whose
// automatic background is off.
class InterfaceStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // DocumentKind is a global that outlives the test, and an open document can change what a
    // style does to the page, so it is reset both here and in TearDown.
    DocumentKind = kDocumentNone;
    // The three custom colours differ from each other and from the red page, so that the row for
    // style 6 shows which line reached which widget.
    harness.WriteConfiguration({{CfgCustomMenuColour, std::to_string(0x336699)},
                                {CfgCustomControlColour, std::to_string(0x996633)},
                                {CfgCustomTextColour, std::to_string(0xEEEEEE)},
                                {CfgCustomFontName, "DejaVu Serif"},
                                {CfgBackColour, std::to_string(0x0000FF)},
                                {CfgAutoBackColour, "0"}});
    resources = std::make_unique<frmResources>(harness.store);
    harness.resources = resources.get();
    window = &harness.Open();
  }
  void TearDown() override {
    // The window goes first, by hand: members are destroyed in reverse order, so the resources
    // would otherwise die while the harness still held a window opened with them.
    harness.window.reset();
    DocumentKind = kDocumentNone;
  }

  testing::MainWindowHarness harness;
  std::unique_ptr<frmResources> resources;
  // Owned by the harness; it dangles once TearDown has reset the harness's window.
  frmMain* window = nullptr;
};

// One window passes through all six styles in turn, so a colour left over from the style before
// fails the test just as a missing one does.
TEST_F(InterfaceStyleTest, EachStyleColoursTheWindowAsItsTableSays) {
  struct Row {
    int style;
    std::uint32_t list_back;  // also the menus' background
    std::uint32_t list_text;
    std::uint32_t page_back;
    std::uint32_t bar_back;
    const char* font;
  };
  const Row rows[] = {
      {1, 0x000000, 0x00FFFF, 0x000000, 0x000000, "Book Antiqua"},
      {2, 0x6060FF, 0xFF0000, 0xDD2020, 0x6060FF, "Comic Sans MS"},
      {3, 0xC0FFC0, 0x008000, 0x006000, 0xC0FFC0, "Impact"},
      {4, 0xFF80FF, 0x800080, 0x800080, 0xFF80FF, "Garamond"},
      {5, 0xFF9090, 0x800000, 0x800000, 0xFF9090, "Verdana"},
      // The reader's colours and font; its page background is line 22's.
      {6, 0x336699, 0xEEEEEE, 0x0000FF, 0x996633, "DejaVu Serif"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("style " + std::to_string(row.style));
    // Each style starts from a red page; the custom one keeps it.
    harness.store.ConfigLines[CfgBackColour] = std::to_string(0x0000FF);
    // The line above was written directly. Clearing the marks after it means that those checked
    // below can come only from UpdateCustomizedConf.
    harness.store.ClearChangeMarks();
    // True asks for the style's own page background as well; with false the page keeps the colour
    // of its stored line.
    window->UpdateCustomizedConf(row.style, true);

    EXPECT_EQ(window->MenuStyle(), row.style);
    EXPECT_EQ(Role(window->frmControles, QPalette::Window), Rgb(row.bar_back));
    EXPECT_EQ(GetBackColor(*window->frmControles), row.bar_back);
    // The side panel is then recoloured with the toolbar's buttons.
    EXPECT_EQ(GetBackColor(*window->pct_FP), ToolbarButtonColour(row.bar_back));
    EXPECT_EQ(Role(window->List_FP, QPalette::Base), Rgb(row.list_back));
    EXPECT_EQ(Role(window->List_FP, QPalette::Text), Rgb(row.list_text));
    EXPECT_EQ(window->List_FP->font().family().toStdString(), row.font);
    EXPECT_EQ(Role(window->pctWinamp, QPalette::Window), Rgb(row.list_back));
    EXPECT_EQ(Role(window->pctNumeroImagen, QPalette::Window), Rgb(row.list_back));
    for (QLabel* label : {window->LblWinamptitulo, window->imgWinamp, window->lblNumeroImagen}) {
      EXPECT_EQ(Role(label, QPalette::WindowText), Rgb(row.list_text)) << label->objectName().toStdString();
    }
    EXPECT_EQ(window->LblWinamptitulo->font().family().toStdString(), row.font);
    EXPECT_EQ(window->lblNumeroImagen->font().family().toStdString(), row.font);

    // The window, the picture's holder, pctLupa and the picture itself all have to take the page
    // colour, or patches of the old one would show.
    EXPECT_EQ(Role(window, QPalette::Window), Rgb(row.page_back));
    EXPECT_EQ(Role(window->pctImageVisible, QPalette::Window), Rgb(row.page_back));
    EXPECT_EQ(Role(window->pctLupa, QPalette::Window), Rgb(row.page_back));
    // The mask drops the top byte, which is no part of the colour, so that only the 24 colour bits
    // are compared with the table.
    EXPECT_EQ(window->ImageVisible->BackColour() & 0xFFFFFFu, row.page_back);

    EXPECT_EQ(harness.store.Line(CfgBackColour), std::to_string(row.page_back));
    EXPECT_EQ(harness.store.Line(CfgInterfaceStyle), std::to_string(row.style));
    // The mark tells of a write, not of a new value: style 6 stores the 255 that the line already
    // held, and the mark is expected all the same.
    EXPECT_TRUE(harness.store.ConfigLineChanged[CfgBackColour]);
    EXPECT_TRUE(harness.store.ConfigLineChanged[CfgInterfaceStyle]);
    EXPECT_TRUE(harness.store.ConfigDirty);

    // The menus as they are painted, the pop-up ones included.
    for (const char* menu : {"MenuArchivo", "menuZoomIndex", "mnuPopup", "MenuListFPPopUp"}) {
      EXPECT_EQ(PaintedMenuBackground(*window->Menu(menu)), Rgb(row.list_back)) << menu;
    }
    EXPECT_FALSE(window->Item("mnuPopup")->isVisible());
    EXPECT_FALSE(window->Item("MenuListFPPopUp")->isVisible());
  }
}

// The three calls show that the page is painted from the stored line. False leaves the red, true
// stores and paints 0x006000, and a later false finds that green in the line and keeps it.
TEST_F(InterfaceStyleTest, PageKeepsItsLineUnlessTheStyleBringsItsBackground) {
  window->UpdateCustomizedConf(3, false);
  EXPECT_EQ(Role(window->pctImageVisible, QPalette::Window), Rgb(0x0000FF));
  EXPECT_EQ(harness.store.Line(CfgBackColour), std::to_string(0x0000FF));
  EXPECT_EQ(Role(window->frmControles, QPalette::Window), Rgb(0xC0FFC0)) << "the rest of the style applies";

  window->UpdateCustomizedConf(3, true);
  EXPECT_EQ(Role(window->pctImageVisible, QPalette::Window), Rgb(0x006000));
  EXPECT_EQ(harness.store.Line(CfgBackColour), std::to_string(0x006000));
  // Applying it again (as the dialog does on a later change) keeps it.
  window->UpdateCustomizedConf(3, false);
  EXPECT_EQ(Role(window->pctImageVisible, QPalette::Window), Rgb(0x006000));
  EXPECT_EQ(harness.store.Line(CfgBackColour), std::to_string(0x006000));
}

TEST_F(InterfaceStyleTest, AutomaticBackgroundOverAnOpenDocumentIsLeftAlone) {
  harness.store.ConfigLines[CfgAutoBackColour] = "1";
  // Only the global is set and no document is loaded: DocumentKind together with the automatic
  // background line is enough to protect the page colour.
  DocumentKind = kDocumentContainer;
  const QColor page = Role(window->pctImageVisible, QPalette::Window);
  const std::uint32_t shown = window->ImageVisible->BackColour();
  harness.store.ClearChangeMarks();
  window->UpdateCustomizedConf(2, true);
  EXPECT_EQ(Role(window->pctImageVisible, QPalette::Window), page);
  EXPECT_EQ(window->ImageVisible->BackColour(), shown);
  // The page's line is neither rewritten nor marked, while the style number is stored and the
  // control bar still takes the style's colour.
  EXPECT_EQ(harness.store.Line(CfgBackColour), std::to_string(0x0000FF));
  EXPECT_FALSE(harness.store.ConfigLineChanged[CfgBackColour]);
  EXPECT_EQ(harness.store.Line(CfgInterfaceStyle), "2");
  EXPECT_EQ(Role(window->frmControles, QPalette::Window), Rgb(0x6060FF));

  // With no document the page takes the colour even then.
  DocumentKind = kDocumentNone;
  window->UpdateCustomizedConf(2, true);
  EXPECT_EQ(Role(window->pctImageVisible, QPalette::Window), Rgb(0xDD2020));
}

// The system look depends on the desktop, so it is recorded from the window before any style is
// applied and compared afterwards, instead of being written out as numbers.
TEST_F(InterfaceStyleTest, StyleZeroGivesTheSystemLookBack) {
  // The window as it loaded in style 0.
  const QColor bar = Role(window->frmControles, QPalette::Window);
  const QColor panel = Role(window->pct_FP, QPalette::Window);
  const QColor list_back = Role(window->List_FP, QPalette::Base);
  const QColor list_text = Role(window->List_FP, QPalette::Text);
  const QFont list_font = window->List_FP->font();
  const QColor menu_bar = Role(window->menuBar(), QPalette::Window);
  const QColor menu = PaintedMenuBackground(*window->Menu("MenuArchivo"));

  window->UpdateCustomizedConf(1, true);
  // Without this check the test would also pass on a window that no style ever reached.
  ASSERT_NE(Role(window->List_FP, QPalette::Base), list_back);
  window->UpdateCustomizedConf(0, false);

  EXPECT_EQ(window->MenuStyle(), 0);
  // QApplication::palette() gives the application's default for that kind of widget and ignores a
  // palette set on the widget itself, so it still tells the desktop's colours here.
  const QPalette desktop = QApplication::palette(window->frmControles);
  EXPECT_EQ(bar, desktop.color(QPalette::Button)) << "loaded with the button face";
  EXPECT_EQ(Role(window->frmControles, QPalette::Window), bar);
  EXPECT_EQ(Role(window->pct_FP, QPalette::Window), panel);
  EXPECT_EQ(Role(window->List_FP, QPalette::Base), list_back);
  EXPECT_EQ(Role(window->List_FP, QPalette::Text), list_text);
  EXPECT_EQ(window->List_FP->font(), list_font);
  // Asked separately, since equality with list_font would also hold if the font had been bold or
  // italic from the start.
  EXPECT_FALSE(window->List_FP->font().bold());
  EXPECT_FALSE(window->List_FP->font().italic());
  EXPECT_EQ(Role(window->menuBar(), QPalette::Window), menu_bar);
  EXPECT_EQ(PaintedMenuBackground(*window->Menu("MenuArchivo")), menu);
  // The sheet has to be gone altogether: one left behind would go on overriding the palette,
  // whatever colours it held.
  EXPECT_TRUE(window->menuBar()->styleSheet().isEmpty());
  EXPECT_TRUE(window->Menu("mnuPopup")->styleSheet().isEmpty());
  EXPECT_EQ(harness.store.Line(CfgInterfaceStyle), "0");
  // The page keeps style 1's black, which line 22 now holds; the menu bar
  // does not take it over from the window.
  EXPECT_EQ(Role(window->pctImageVisible, QPalette::Window), Rgb(0x000000));
  EXPECT_EQ(Role(window->menuBar(), QPalette::Window),
            QApplication::palette(window->menuBar()).color(QPalette::Window));
}

TEST_F(InterfaceStyleTest, LanguageSwitchAppliesTheStoredStyleAgain) {
  window->UpdateCustomizedConf(2, true);
  // No style is passed here, so the one applied has to come from the stored lines.
  window->Uploadlanguage();
  EXPECT_EQ(window->MenuStyle(), 2);
  EXPECT_EQ(window->List_FP->font().family().toStdString(), "Comic Sans MS");
  EXPECT_EQ(Role(window->List_FP, QPalette::Base), Rgb(0x6060FF));
  EXPECT_EQ(PaintedMenuBackground(*window->Menu("MenuArchivo")), Rgb(0x6060FF));
  EXPECT_EQ(Role(window->pctImageVisible, QPalette::Window), Rgb(0xDD2020)) << "line 22 took the style's page";
}

TEST_F(InterfaceStyleTest, StyleOutsideTheTableIsTheSystemLook) {
  window->UpdateCustomizedConf(4, true);
  // The styles run from 0 to 6. For 9 the window falls back to 0 and stores "0", and starting from
  // style 4 gives the fallback something to undo.
  window->UpdateCustomizedConf(9, false);
  EXPECT_EQ(window->MenuStyle(), 0);
  EXPECT_TRUE(window->menuBar()->styleSheet().isEmpty());
  EXPECT_EQ(harness.store.Line(CfgInterfaceStyle), "0");
  EXPECT_EQ(Role(window->frmControles, QPalette::Window),
            QApplication::palette(window->frmControles).color(QPalette::Button));
}

// The page's vertical scroll bar, shown with its slider at the top of a
// long track, drawn as the window draws it.
QImage DrawnScrollBar(QScrollBar& bar) {
  bar.setEnabled(true);
  // A page step of 50 over a range of 1000 makes the slider about a twentieth of the track. At a
  // height of 240 it stays near the top, well clear of the rows 120 and 180 sampled below.
  bar.setRange(0, 1000);
  bar.setPageStep(50);
  bar.setValue(0);
  bar.resize(bar.sizeHint().width(), 240);
  bar.show();
  return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(InterfaceStyleTest, StylesColourTheTrackOfThePageScrollBars) {
  struct Row {
    int style;
    std::uint32_t bar_back;
  };
  const Row rows[] = {{1, 0x000000}, {2, 0x6060FF}, {3, 0xC0FFC0}, {4, 0xFF80FF}, {5, 0xFF9090}, {6, 0x996633}};
  auto* bar = window->findChild<QScrollBar*>("VScroll1");
  ASSERT_NE(bar, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE("style " + std::to_string(row.style));
    window->UpdateCustomizedConf(row.style, false);
    const QImage image = DrawnScrollBar(*bar);
    // The track below the slider, across its middle, has the control bar's colour.
    for (int y : {image.height() / 2, image.height() * 3 / 4}) {
      // The colours are compared by name so that a failure prints them as readable hex values.
      EXPECT_EQ(image.pixelColor(image.width() / 2, y).name().toStdString(), Rgb(row.bar_back).name().toStdString())
          << "y " << y;
    }
  }
  // Style 0 draws the scroll bar as the desktop draws one.
  window->UpdateCustomizedConf(0, false);
  // Given the same parent, this bar inherits the same palette and style sheets, so a difference in
  // the drawing can come only from settings left on the window's own bar.
  QScrollBar desktop(Qt::Vertical, bar->parentWidget());
  EXPECT_EQ(DrawnScrollBar(*bar), DrawnScrollBar(desktop));
}

// The first and last columns of `rect` in `image` that hold `colour`.
std::pair<int, int> ColumnsWith(const QImage& image, const QRect& rect, const QColor& colour) {
  // Both stay -1 when no pixel has exactly this colour. One hit is enough for a column, so the
  // inner loop stops there, and the last column with a hit ends up in `last`.
  int first = -1, last = -1;
  for (int x = rect.left(); x <= rect.right(); ++x) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      if (image.pixelColor(x, y) == colour) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

TEST_F(InterfaceStyleTest, PressedMenuBarTitleShowsItsWholeCaption) {
  window->UpdateCustomizedConf(1, false);
  // The menu bar has to be laid out and visible before its title has a geometry and can be
  // clicked.
  window->show();
  QMenuBar* bar = window->menuBar();
  QMenu* config = window->Menu("MenuConfig");
  ASSERT_NE(config, nullptr);
  ASSERT_FALSE(config->title().isEmpty());
  const QRect item = bar->actionGeometry(config->menuAction());
  ASSERT_TRUE(item.isValid());

  // Bat: yellow text on the bar, the selected text colour when pressed.
  const auto [first, last] = ColumnsWith(bar->grab().toImage(), item, QColor(255, 255, 0));
  // When no yellow is found, first is -1, which is left of any title, so the test ends here.
  ASSERT_GE(first, item.left());
  // At least two columns must be free on the right, just what the shift of the pressed text takes
  // up.
  EXPECT_LT(last, item.right() - 1) << "room on the right for the pressed text";

  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, item.center());
  ASSERT_TRUE(config->isVisible()) << "the menu opened";
  // The pressed caption has another colour than the plain one, so a title not drawn as pressed
  // gives -1 for both ends. The picture is taken before the menu is hidden, while the title is
  // still pressed.
  const auto [pressed_first, pressed_last] = ColumnsWith(bar->grab().toImage(), item, QColor(128, 255, 255));
  config->hide();
  // The whole caption, moved 2 pixels right.
  EXPECT_EQ(pressed_first, first + 2);
  EXPECT_EQ(pressed_last, last + 2);
  EXPECT_LE(pressed_last, item.right());
}

using StyleDialogTest = testing::RealOpeningTest;

TEST_F(StyleDialogTest, StyleItemOpensTheDialogOverTheWindowWithThePointerShown) {
  // A minute is far longer than the test takes, so a timer found inactive below was stopped and
  // did not run out.
  resources->TimerCursorNull().start(60'000);
  window->ImageVisible->setCursor(Qt::BlankCursor);
  int shown = 0;
  CommandTable::Scope dialogs(window->Table());
  // The bound function takes the dialog's place, so nothing waits for an answer, and its checks
  // see the state at the moment the dialog would open.
  dialogs.Bind("StyleDialog", [&] {
    ++shown;
    EXPECT_FALSE(resources->TimerCursorNull().isActive());
    EXPECT_EQ(window->ImageVisible->cursor().shape(), Qt::ArrowCursor);
  });
  window->Item("menuCustom")->trigger();
  // The checks inside the function count only if it ran, so its single run is checked as well.
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace folivant
