// Captions and tooltips of the main window from the catalogue, with the
// shortcut labels of the commands.
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/shortcut_tables.h"
#include "mainwindow/main_window_texts.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/main_window_harness.h"

namespace folivant {
namespace {

using testing::MainWindowHarness;

// The lookup uses the language selected at the moment of the call, so the expected text moves with
// the window when a test switches language. The std::string result lets tests append a label with
// a plain +.
std::string T(const char* key) { return LanguageCatalogue().GetString(key); }

// Shortcut rows as a hand edit leaves them: row -> modifier and key index.
std::map<int, std::string> Rows(std::initializer_list<std::tuple<int, int, int>> rows) {
  std::map<int, std::string> lines;
  for (const auto& [row, modifier, key] : rows) {
    // A row takes two configuration lines, both stored as decimal text: {11, 2, 55} becomes "2" on
    // the modifier line and "55" on the key line of row 11. Rows that are not listed get no entry
    // in the map.
    lines[ShortcutModifierLine(row)] = std::to_string(modifier);
    lines[ShortcutKeyLine(row)] = std::to_string(key);
  }
  return lines;
}

// The selected language and DocumentKind are shared by the whole process, so they are put back
// both before and after a test. Without that, a test ending in another language or with a document
// kind set would change the captions the next one sees. The tests expect English under language 0.
class MainWindowTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    DocumentKind = kDocumentNone;
  }
  void TearDown() override {
    DocumentKind = kDocumentNone;
    LanguageCatalogue().SetLanguageSelected(0);
  }
  // Looks the button up by object name in the window of the fixture's own harness. Tests that
  // build a separate harness for each case read captions through that one instead.
  std::string Tip(const char* button) {
    return harness.window->Button(button)->toolTip().toStdString();
  }
  MainWindowHarness harness;
};

TEST_F(MainWindowTextsTest, MenuCaptionsAndTooltipsCarryTheShortcutLabels) {
  auto raw = Rows({{0, 1, 28},     // Ctrl+P
                   {9, 0, 51},     // End alone
                   {11, 2, 55},    // Shift+Space
                   {29, 0, 0},     // no shortcut
                   {30, 1, 14},    // Ctrl+B
                   {37, 0, 5},     // F5
                   {43, 3, 1},     // Alt+F1
                   {44, 1, 0},     // a modifier without a key: no label
                   {47, 2, 12}});  // Shift+F12
  // The extraction folder travels with the shortcut rows in the same map. It is given without a
  // final slash, and the caption checked below shows it as "/data/x/".
  raw[CfgDirectExtractFolder] = "/data/x";
  harness.WriteConfiguration({}, raw);
  harness.Open();

  EXPECT_EQ(T("FRM1_MENU_NEXTPAGE"), "Next image");
  EXPECT_EQ(harness.Caption("MenuSiguiente"), "Next image\tShift+Space");
  EXPECT_EQ(harness.Caption("MenuAnterior"), T("FRM1_MENU_PREVIOUSPAGE") + "\tEnd");
  EXPECT_EQ(harness.Caption("mnuPopupSiguiente"), T("FRM1POPUP_NEXTPAGE") + "\tShift+Space");
  EXPECT_EQ(harness.Caption("MenuArchivo"), T("FRM1_MENU_FILE"));
  EXPECT_EQ(harness.Caption("MenuAbrirPDF"), T("FRM1_MENU_OPENPDF"));  // no row: plain
  // A row without a key leaves the menu caption ending with the Tab.
  EXPECT_EQ(harness.Caption("mnuNormColor"), T("FRM1_MENU_NORMCOLOR") + "\t");
  // Row 44 has a modifier but key 0, which counts as no shortcut. Both rotate-all captions
  // therefore end in a bare Tab, and the counter-clockwise one gets no "(x2)" either.
  EXPECT_EQ(harness.Caption("menuGirarTodasiHorario"), T("FRM1_MENU_ROTATEALLCLOCKWISE") + "\t");
  EXPECT_EQ(harness.Caption("menuGirarTodasAntiHorario"),
            T("FRM1_MENU_ROTATEALLCOUNTERCLOCKWISE") + "\t");
  EXPECT_EQ(harness.Caption("menuVerLista"), T("FRM1_MENU_LISTFILES") + "\tCtrl+B");
  EXPECT_EQ(harness.Caption("menuListFPVerLista"), T("FRM1POPUP_HIDEIMAGELIST") + "\tCtrl+B");
  // The folder belongs to the caption text, so it stands before the Tab and the shortcut label
  // after it.
  EXPECT_EQ(harness.Caption("menuListFPExtraerDirect"),
            T("FRM1_MENU_EXTRACTTOFOLDER2") + " /data/x/\tShift+F12");

  // Tooltips: the label in parentheses, nothing without a key; the hint
  // follows on the four buttons that open a menu with the right button.
  const std::string hint = T("RIGHTCLICKTOCONFIGURE");
  // The hint begins with a full stop and a space because it is appended directly to the caption or
  // to the closing parenthesis of the label.
  EXPECT_EQ(hint, ". Rigth click to configure");
  EXPECT_EQ(Tip("cmdSig"), "Next image (Shift+Space)");
  EXPECT_EQ(Tip("cmdAnt"), T("FRM1_MENU_PREVIOUSPAGE") + " (End)");
  EXPECT_EQ(Tip("cmdDoublePage"), T("FRM1_MENU_DOUBLEPAGE") + " (Alt+F1)" + hint);
  EXPECT_EQ(Tip("cmdFilter"), T("FRM1_MENU_NORMCOLOR") + hint);
  EXPECT_EQ(Tip("cmdModoZoom"), T("FRM1_MENU_LUPA") + hint);
  EXPECT_EQ(Tip("CmdGuardarGirada"), T("FRM1_MENU_SAVETURNEDIMAGE") + hint);
  // Row 21 is not set above, so the expected label is worked out from the lines the store holds
  // instead of being written as a literal.
  EXPECT_EQ(Tip("cmdZoomMenos"), T("FRM1POPUP_ZOOMOUT") + ShortcutRowLabel(harness.store.ConfigLines, 21, true));
  // Play and pause both show F5, the key given to row 37.
  EXPECT_EQ(Tip("CmdWinampPlay"), T("FRM1_WINAMPPLAY") + " (F5)");
  EXPECT_EQ(Tip("CmdWinampPause"), T("FRM1_WINAMPPAUSE") + " (F5)");
  // With no label to show, this tooltip still keeps the space after its caption, unlike cmdTrans
  // below, which is the bare text.
  EXPECT_EQ(Tip("CmdWinampStop"), T("FRM1_WINAMPSTOP") + " ");
  EXPECT_EQ(Tip("cmdTrans"), T("FRM1_MENU_TRANSIMAGE"));
}

TEST_F(MainWindowTextsTest, RotateAllCounterClockwiseAddsTimesTwoAfterALabel) {
  // Row 44 serves both directions: the clockwise item shows the label as it is, and the
  // counter-clockwise item shows the same label followed by "(x2)".
  harness.WriteConfiguration({}, Rows({{44, 1, 39}}));  // Ctrl+0
  harness.Open();
  EXPECT_EQ(harness.Caption("menuGirarTodasiHorario"),
            T("FRM1_MENU_ROTATEALLCLOCKWISE") + "\tCtrl+0");
  EXPECT_EQ(harness.Caption("menuGirarTodasAntiHorario"),
            T("FRM1_MENU_ROTATEALLCOUNTERCLOCKWISE") + "\tCtrl+0(x2)");
  // The context menu shows the whole captions of its twins.
  EXPECT_EQ(harness.Caption("mnuPopupRotateAll"), harness.Caption("menuGirarTodasiHorario"));
  EXPECT_EQ(harness.Caption("mnuPopupRotateAllCounter"),
            harness.Caption("menuGirarTodasAntiHorario"));
  EXPECT_EQ(harness.Caption("mnuPopUpNextCb"), harness.Caption("mnuNextCBFile"));
  EXPECT_EQ(harness.Caption("mnuPopUpPrevCb"), harness.Caption("mnuPrevCBFile"));
}

TEST_F(MainWindowTextsTest, OpenPictureItemFollowsTheKindOfDocument) {
  harness.WriteConfiguration({}, Rows({{0, 1, 28}}));
  frmMain& window = harness.Open();
  EXPECT_EQ(harness.Caption("MenuUnaImagen"), T("FRM1_MENU_OPENIMAGE") + "\tCtrl+P");
  DocumentKind = kDocumentImages;
  // The caption is checked after an explicit call, since the test sets the document kind directly.
  // With loose pictures open the item takes the "add image" text but keeps the Ctrl+P of row 0.
  window.Uploadlanguage();
  EXPECT_EQ(harness.Caption("MenuUnaImagen"), T("FRM1_MENULISTFPADDIMAGE") + "\tCtrl+P");
  EXPECT_EQ(harness.Caption("MenuUnaImagen"), harness.Caption("menuListFPAddImage"));
  EXPECT_TRUE(window.Item("MenuUnaImagen")->isVisible());
  DocumentKind = kDocumentContainer;
  // This call is enough to bring the one item up to date without a full Uploadlanguage. A
  // container counts like no document here, so the "open image" text returns.
  window.CaptionOpenImageItem();
  EXPECT_EQ(harness.Caption("MenuUnaImagen"), T("FRM1_MENU_OPENIMAGE") + "\tCtrl+P");
}

TEST_F(MainWindowTextsTest, TheMarginShortcutGoesToTheItemItWouldClick) {
  // No document is open in these cases, so the label is expected on the "all documents" item each
  // time. The test after this one opens a container and covers the choice of the other item.
  struct Case {
    const char* margins;
    const char* variant;
    bool labelled_all;
  } cases[] = {
      {"0", "1", true},   // neither checked, nothing open: all documents
      {"0", "2", true},   // the variant counts only with a comic open
      {"1", "1", true},   // "all" checked: the shortcut switches it off
      {"2", "2", true},   // "comics only" checked, no comic open: all documents
  };
  for (const Case& c : cases) {
    // A new harness for each case lets the window open with that case's configuration, with
    // nothing carried over from the one before.
    MainWindowHarness run;
    run.WriteConfiguration({{CfgReduceMargins, c.margins}, {CfgReduceMarginsVariant, c.variant}},
                           Rows({{32, 1, 16}}));
    run.Open();
    const std::string all = T("FRMMAIN_REDUCEMARGINS");
    const std::string comics = T("FRMMAIN_REDUCEMARGINS2");
    // The two captions are checked as a pair, so the test fails if the label appears on both items
    // or on neither.
    EXPECT_EQ(run.Caption("mnuReduceMargin"), c.labelled_all ? all + "\tCtrl+D" : all)
        << c.margins << c.variant;
    EXPECT_EQ(run.Caption("mnuReduceMarginOnlyCb"), c.labelled_all ? comics : comics + "\tCtrl+D")
        << c.margins << c.variant;
  }
}

TEST_F(MainWindowTextsTest, WithAComicOpenTheMarginShortcutCanGoToComicsOnly) {
  // A checked item decides before the variant does: margins "2" with variant "1" still labels
  // "comics only", and margins "1" with variant "2" still labels "all". The variant matters only
  // with margins "0". The paths also show that the extension is matched in either case (.CBR) and
  // that .zip does not count as a comic.
  struct Case {
    const char* margins;
    const char* variant;
    const char* container;
    bool labelled_all;
  } cases[] = {
      {"0", "2", "/c/Saga.cbz", false},  // neither checked, variant "comics only"
      {"0", "1", "/c/Saga.cbz", true},
      {"2", "1", "/c/Saga.CBR", false},  // "comics only" checked: switches it off
      {"1", "2", "/c/Saga.cb7", true},   // "all" checked: always that item
      {"0", "2", "/c/Saga.zip", true},   // not a comic container
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.margins) + c.variant + c.container);
    MainWindowHarness run;
    run.WriteConfiguration({{CfgReduceMargins, c.margins}, {CfgReduceMarginsVariant, c.variant}},
                           Rows({{32, 1, 16}}));
    frmResources resources(run.store);
    // The resources window is handed over before Open so that the main window is opened with it.
    run.resources = &resources;
    frmMain& window = run.Open();
    // An open comic is made of two facts: the container path in the tag of the file list and the
    // container kind. Both are set after opening, so UpdateMenuReduceMargin has to be called to
    // place the label again.
    resources.ListFilesToLoad().SetTag(c.container);
    DocumentKind = kDocumentContainer;
    window.UpdateMenuReduceMargin();
    const std::string all = T("FRMMAIN_REDUCEMARGINS");
    const std::string comics = T("FRMMAIN_REDUCEMARGINS2");
    EXPECT_EQ(run.Caption("mnuReduceMargin"), c.labelled_all ? all + "\tCtrl+D" : all);
    EXPECT_EQ(run.Caption("mnuReduceMarginOnlyCb"), c.labelled_all ? comics : comics + "\tCtrl+D");
  }
}

TEST_F(MainWindowTextsTest, ChangedShortcutShowsAfterTheNextCall) {
  harness.WriteConfiguration({}, Rows({{11, 2, 55}}));
  frmMain& window = harness.Open();
  // Changing the store's lines does not touch captions already shown. Shift+Space (2, 55) stays on
  // the menu until Uploadlanguage reads the lines again and finds Ctrl+N (1, 26).
  harness.store.ChangeLine(ShortcutModifierLine(11), "1");
  harness.store.ChangeLine(ShortcutKeyLine(11), "26");
  EXPECT_EQ(harness.Caption("MenuSiguiente"), "Next image\tShift+Space");
  window.Uploadlanguage();
  EXPECT_EQ(harness.Caption("MenuSiguiente"), "Next image\tCtrl+N");
  EXPECT_EQ(harness.Caption("mnuPopupSiguiente"), T("FRM1POPUP_NEXTPAGE") + "\tCtrl+N");
  EXPECT_EQ(Tip("cmdSig"), "Next image (Ctrl+N)");
}

TEST_F(MainWindowTextsTest, CallsAreRepeatableAndChangeNoState) {
  // Two options start switched on, so a repeated call that reset them would show up in the
  // snapshot.
  harness.WriteConfiguration({{CfgDoublePage, "1"}, {CfgColourImprovement, "1"}});
  frmMain& window = harness.Open();
  // Items are recorded in the order findChildren returns them. The comparison therefore also fails
  // if a second call adds, removes or reorders actions or buttons.
  auto snapshot = [&] {
    std::vector<std::string> state;
    for (QAction* action : window.findChildren<QAction*>()) {
      state.push_back(action->objectName().toStdString() + "|" + action->text().toStdString() +
                      "|" + std::to_string(action->isChecked()) +
                      std::to_string(action->isEnabled()) + std::to_string(action->isVisible()));
    }
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
      state.push_back(button->objectName().toStdString() + "|" + button->toolTip().toStdString());
    }
    return state;
  };
  const auto before = snapshot();
  window.Uploadlanguage();
  EXPECT_EQ(snapshot(), before);
}

// In every language each caption and tooltip comes from the catalogue: no
// missing-text marker is left showing, the EXIF item is shown only where
// its text exists, and the hint is empty where the language has none.
TEST_F(MainWindowTextsTest, EveryLanguageTextsEveryControl) {
  harness.WriteConfiguration({});
  frmMain& window = harness.Open();
  for (int language = 0; language <= 8; ++language) {
    // Nothing in the loop calls Uploadlanguage: the window has to follow the catalogue's change of
    // language by itself.
    LanguageCatalogue().SetLanguageSelected(language);
    SCOPED_TRACE(language);
    for (QAction* action : window.findChildren<QAction*>()) {
      // Hidden items are passed over, which is what allows the EXIF item to go without a text in
      // the languages that lack one.
      if (action->isSeparator() || !action->isVisible()) continue;
      const std::string name = action->objectName().toStdString();
      // rfind with position 0 is a prefix test. It leaves out the numbered recent-file and
      // bookmark entries.
      if (name.rfind("MenuReciente(", 0) == 0 || name.rfind("MenuSetBookmark(", 0) == 0) continue;
      EXPECT_EQ(action->text().toStdString().find("*Error*"), std::string::npos) << name;
      EXPECT_FALSE(action->text().isEmpty()) << name;
      // A text equal to the object name means that no caption was ever set over the placeholder.
      EXPECT_NE(action->text(), action->objectName()) << name << " kept its placeholder";
    }
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
      const QWidget* holder = button->parentWidget();
      const QWidget* bar = window.frmControles;
      const QWidget* strip = window.pctWinamp;
      // Only buttons placed directly on the control bar or on the player strip are required to
      // have a tooltip.
      if (holder != bar && holder != strip) continue;
      EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
      EXPECT_EQ(button->toolTip().toStdString().find("*Error*"), std::string::npos);
    }
    EXPECT_EQ(window.Item("mnuUseEXIF")->isVisible(), language <= 1);
    EXPECT_EQ(harness.Caption("mnuIdioma"), T("FRM1_MENU_LANGUAGE"));
    // From language 2 on the hint is empty, so the tooltip is the caption alone.
    if (language >= 2) {
      EXPECT_EQ(Tip("cmdModoZoom"), T("FRM1_MENU_LUPA"));
    }
  }
  // Back in English the EXIF item shows again.
  LanguageCatalogue().SetLanguageSelected(0);
  EXPECT_TRUE(window.Item("mnuUseEXIF")->isVisible());
  EXPECT_EQ(harness.Caption("mnuUseEXIF"), T("FRMMAIN_USEEXIFORIENTATION"));
}

}  // namespace
}  // namespace folivant
