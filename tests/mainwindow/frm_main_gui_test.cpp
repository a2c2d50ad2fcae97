// The main window's controls, menu tree, design state and the commands a
// document enables, offscreen with real widgets.
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "tests/mainwindow/main_window_harness.h"

namespace folivant {
namespace {

using testing::MainWindowHarness;

// The window is opened inside each test, not in SetUp, so a test can set up state first. The
// language selection and DocumentKind are shared state that outlives a test, so SetUp puts both at
// a known value before any window exists; the harness is a member and is therefore new for every
// test.
class FrmMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    DocumentKind = kDocumentNone;
    // An empty list of overrides. It is written before Open so that the window starts from this
    // configuration and not from one an earlier test left.
    harness.WriteConfiguration({});
  }
  // Runs before the harness member is destroyed, so the document kind is back to none by then and
  // the next test does not inherit it.
  void TearDown() override { DocumentKind = kDocumentNone; }
  MainWindowHarness harness;
};

// findChild matches both the object name and the requested type, so a control with the right name
// but the wrong class fails here too.
TEST_F(FrmMainTest, ControlsCarryTheirNames) {
  frmMain& window = harness.Open();
  for (const char* name :
       {"pctTryMe", "lblTryMe", "ImgTryMe", "pct_FP", "List_FP", "cmdListActions", "VScroll1",
        "HScroll1", "pctWinamp", "imgWinamp", "LblWinamptitulo", "frmControles", "Shape1",
        "pctLupa", "ImageLupa", "cmdHaveFocus", "pctImageVisible", "ImageVisible", "ImageTrans",
        "ImageTransB", "ImageTransC", "pctNumeroImagen", "lblNumeroImagen"}) {
    EXPECT_NE(window.findChild<QWidget*>(name), nullptr) << name;
  }
  // Timers are not widgets, so the widget search above could not find them.
  for (const char* name : {"tmrTryme", "timerVerImagEncoladas"}) {
    EXPECT_NE(window.findChild<QTimer*>(name), nullptr) << name;
  }
  for (const char* name :
       {"cmdSig", "cmdAnt", "cmdAuto", "cmdFullScreen", "cmdPreviews", "cmdDoublePage",
        "cmdDoublePagePairs", "cmdAjustarAmbos", "cmdAjustar", "cmd100", "cmdZoomMas",
        "cmdZoomMenos", "cmdModoZoom", "cmdFilter", "cmdTrans", "cmdGirarHorario",
        "CmdGuardarGirada"}) {
    QToolButton* button = window.findChild<QToolButton*>(name);
    // An assertion, because the next line dereferences the pointer. findChild searches at every
    // depth, so only the parent check shows that the button sits directly in this bar.
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->parentWidget(), window.frmControles) << name;
  }
  for (const char* name : {"CmdWinampPlay", "CmdWinampPause", "CmdWinampStop", "CmdWinampRev",
                           "CmdWinampFw", "CmdWinampVolumeDown", "CmdWinampVolumeUp"}) {
    QToolButton* button = window.findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->parentWidget(), window.pctWinamp) << name;
  }
  EXPECT_EQ(window.List_FP->selectionMode(), QAbstractItemView::MultiSelection);
  EXPECT_EQ(window.cmdListActions->text(), "+");
  EXPECT_EQ(window.VScroll1->maximum(), 48);
  EXPECT_EQ(window.HScroll1->pageStep(), 20);
  EXPECT_FALSE(window.VScroll1->isEnabled());
  // The interval is set in advance, but opening the window must not start the timer.
  EXPECT_EQ(window.timerVerImagEncoladas->interval(), 200);
  EXPECT_FALSE(window.timerVerImagEncoladas->isActive());
}

// Comparing the whole list checks order and number at once: an extra, missing or moved menu fails.
TEST_F(FrmMainTest, MenuBarHoldsTheSixTopMenusInOrder) {
  frmMain& window = harness.Open();
  QStringList names;
  for (QAction* action : window.menuBar()->actions()) names << action->objectName();
  EXPECT_EQ(names, (QStringList{"MenuArchivo", "MenuAcciones", "menuVer", "MenuConfig",
                                "MenuInfo", "mnuNewVersion"}));
  // QWidget::actions() also returns hidden actions, which is why this menu counts among the six
  // above while it is neither visible nor enabled.
  EXPECT_FALSE(window.Item("mnuNewVersion")->isVisible());
  EXPECT_FALSE(window.Item("mnuNewVersion")->isEnabled());
  // The two pop-up menus belong to the window, not to the bar.
  EXPECT_NE(window.findChild<QMenu*>("mnuPopup"), nullptr);
  EXPECT_NE(window.findChild<QMenu*>("MenuListFPPopUp"), nullptr);
  // Submenus are found as menus and as actions of the same name.
  EXPECT_EQ(window.findChild<QMenu*>("menuLupaZ")->menuAction(), window.Item("menuLupaZ"));
  // A member of an indexed group has its index in its object name: Item("MenuReciente", 9) and the
  // name "MenuReciente(9)" must lead to the same action.
  EXPECT_EQ(window.findChild<QAction*>("MenuReciente(9)"), window.Item("MenuReciente", 9));
  EXPECT_EQ(window.Item("MenuSetBookmark", 8)->parent(), window.Menu("menuBookMark"));
  EXPECT_EQ(window.Item("mnuPopUpSaveQi", 2)->parent(), window.Menu("mnuPopUpSaveQ"));
}

// EnableDocumentCommands is not called here, so these are the states that Open alone leaves.
TEST_F(FrmMainTest, BeforeAnyDocumentTheDocumentCommandsAreDisabled) {
  frmMain& window = harness.Open();
  for (const char* name :
       {"MenuSiguiente", "MenuAnterior", "MenuPagina", "mnuPreviews", "mnuNextCBFile",
        "mnuPrevCBFile", "menuAutoShow", "MenuFullScreen", "menuCrearComprimido",
        "menuExtraerACarpeta", "mnuCopiarPortapapeles", "menuImprimir", "menuBookMark",
        "menuVerAmbos", "MenuVerAncho", "MenuVerAlto", "MenuVista100", "MenuAumentar",
        "MenuReducir", "menuGirarHorario", "menuGirarAntihorario", "menuGuardarGirada",
        "mnuLupaActivate", "menuDoublePageChangePairs", "mnuPopupCopyClipboard",
        "mnuPopUpNextCb", "mnuPopUpPrevCb", "menuListFPAddImage", "menuListFPRenameImage",
        "menuListFPBorrarDelDisco"}) {
    EXPECT_FALSE(harness.Enabled(name)) << name;
  }
  // isVisibleTo asks whether the control would show if the window did. isVisible would be false
  // for every child of a hidden window and prove nothing.
  EXPECT_FALSE(window.frmControles->isVisibleTo(&window));
  EXPECT_FALSE(window.pct_FP->isVisibleTo(&window));
  EXPECT_FALSE(window.Button("cmdDoublePage")->isEnabled());
  // Commands that need no document.
  for (const char* name : {"MenuUnaImagen", "MenuAbrirComprimido", "menuSearch", "MenuSalir",
                           "mnuSiempreEncima", "MenuTeclasRapidas", "MenuAcerca"}) {
    EXPECT_TRUE(harness.Enabled(name)) << name;
  }
  EXPECT_TRUE(harness.Checked("menuVerAmbos"));  // the design's fit mode
}

// Each row gives the expected state of the three groups that differ by kind. For kDocumentPdf,
// menuBookMark is enabled, while the mnuNextCBFile group and the menuListFPAddImage group stay
// disabled. The long list in the loop must be enabled for all three kinds.
TEST_F(FrmMainTest, EnableRulesFollowTheKindOfDocument) {
  struct Case {
    int kind;
    bool bookmark;
    bool containers;
    bool loose;
  } cases[] = {
      {kDocumentImages, false, false, true},
      {kDocumentContainer, true, true, false},
      {kDocumentPdf, true, false, false},
  };
  for (const Case& c : cases) {
    // A new window for each kind, so that a command enabled for the previous kind cannot pass for
    // this one.
    MainWindowHarness run;
    run.WriteConfiguration({});
    frmMain& window = run.Open();
    // No document is really opened. The call below takes no argument, so the kind has to be in
    // place before it.
    DocumentKind = c.kind;
    window.EnableDocumentCommands();
    SCOPED_TRACE(c.kind);
    for (const char* name :
         {"menuDoublePage", "menuSelecIntervaloAutoShow", "MenuSiguiente", "MenuAumentar",
          "MenuReducir", "MenuPagina", "MenuVerAncho", "MenuVista100", "MenuVerAlto",
          "menuVerAmbos", "menuAutoShow", "mnuBloquearBarra", "menuCrearComprimido",
          "menuImprimir", "mnuCopiarPortapapeles", "mnuPopupCopyClipboard", "menuGirarHorario",
          "menuGirarAntihorario", "menuExtraerACarpeta", "MenuFullScreen", "mnuLupaActivate",
          "mnuPreviews"}) {
      EXPECT_TRUE(run.Enabled(name)) << name;
    }
    EXPECT_TRUE(window.Button("cmdDoublePage")->isEnabled());
    EXPECT_EQ(run.Enabled("menuBookMark"), c.bookmark);
    for (const char* name : {"mnuNextCBFile", "mnuPrevCBFile", "mnuPopUpNextCb", "mnuPopUpPrevCb"}) {
      EXPECT_EQ(run.Enabled(name), c.containers) << name;
    }
    for (const char* name : {"menuListFPAddImage", "menuListFPRenameImage",
                             "menuListFPRenameImageAll", "menuListFPBorrarDelDisco"}) {
      EXPECT_EQ(run.Enabled(name), c.loose) << name;
    }
    // Not enabled by a document: previous page follows the page shown.
    EXPECT_FALSE(run.Enabled("MenuAnterior"));
    EXPECT_FALSE(run.Enabled("menuGuardarGirada"));
  }
}

// Only the configured double page line differs between the two runs: "0" must leave both the menu
// item and the button disabled, "1" must enable both.
TEST_F(FrmMainTest, ChangePairsFollowsDoublePageWhenADocumentStarts) {
  for (const char* double_page : {"0", "1"}) {
    MainWindowHarness run;
    run.WriteConfiguration({{CfgDoublePage, double_page}});
    frmMain& window = run.Open();
    DocumentKind = kDocumentContainer;
    window.EnableDocumentCommands();
    // Made a std::string first, because == on two char pointers would compare addresses, not text.
    const bool on = std::string(double_page) == "1";
    EXPECT_EQ(run.Enabled("menuDoublePageChangePairs"), on);
    EXPECT_EQ(window.Button("cmdDoublePagePairs")->isEnabled(), on);
  }
}

TEST_F(FrmMainTest, RadioGroupsKeepExactlyOneChecked) {
  frmMain& window = harness.Open();
  // Checked before any click as well, since the starting state must already have one item checked
  // in each group.
  testing::ExpectExclusiveGroupsHoldOne(window);
  window.Item("menuLupaZoom3")->trigger();
  window.Item("menuHVCentrarZoom")->trigger();
  // Triggering a checkable action normally toggles it, so outside an exclusive group the second
  // trigger would uncheck it.
  window.Item("menuHVCentrarZoom")->trigger();  // a second click keeps it
  window.Item("mnuBarraArriba")->trigger();
  window.Item("mnuPopUpSaveQi", 0)->trigger();
  testing::ExpectExclusiveGroupsHoldOne(window);
  EXPECT_TRUE(harness.Checked("menuLupaZoom3"));
  EXPECT_FALSE(harness.Checked("menuLupaZoom2"));
  EXPECT_TRUE(harness.Checked("menuHVCentrarZoom"));
  EXPECT_TRUE(window.Item("mnuPopUpSaveQi", 0)->isChecked());
  // At most one fit mode; a free zoom leaves none.
  window.Item("menuVerAmbos")->setEnabled(true);
  window.Item("MenuVerAncho")->setEnabled(true);
  // trigger() does nothing on a disabled action, and both fit items are disabled until a document
  // opens, hence the enabling by hand above.
  window.Item("MenuVerAncho")->trigger();
  EXPECT_TRUE(harness.Checked("MenuVerAncho"));
  EXPECT_FALSE(harness.Checked("menuVerAmbos"));
  // Unchecked by code, not by a trigger, and nothing may check it again in response. With
  // menuVerAmbos already cleared, neither of the two is then checked.
  window.Item("MenuVerAncho")->setChecked(false);
  EXPECT_FALSE(harness.Checked("MenuVerAncho"));
}

TEST_F(FrmMainTest, LanguageItemsKeepTheirOwnNames) {
  frmMain& window = harness.Open();
  const std::pair<const char*, const char*> items[] = {
      {"mnuCheco", "Cestina"},     {"mnuAleman", "Deutsch"},
      {"mnuIngles", "English"},    {"mnuespañol", "Español"},
      {"mnuFrances", "Français"},  {"mnuItaliano", "Italiano"},
      {"mnuHolandes", "Nederlands"}, {"mnuportugues", "Português Brasileiro"},
      {"mnuSerbio", "Srpski"},
  };
  // The language changes while the window stays open, so order and captions are read after a live
  // switch. The table above is in menu order: entry i is compared with action i.
  for (int language : {0, 1, 5, 8}) {
    LanguageCatalogue().SetLanguageSelected(language);
    QStringList order;
    for (QAction* action : window.Menu("mnuIdioma")->actions()) order << action->objectName();
    EXPECT_EQ(order.size(), 9);
    for (std::size_t i = 0; i < std::size(items); ++i) {
      EXPECT_EQ(order[static_cast<int>(i)].toStdString(), items[i].first);
      EXPECT_EQ(harness.Caption(items[i].first), items[i].second);
    }
    EXPECT_EQ(harness.Caption("menuZoomIndex"), "Zoom");
  }
  // TearDown does not restore the language, and the selection outlives this window.
  LanguageCatalogue().SetLanguageSelected(0);
}

}  // namespace
}  // namespace folivant
