// Which commands a document enables. The design disables every command that
// needs a document; once viewing starts they stay enabled for the run,
// except those that depend on the kind of document.
#include <QAction>
#include <QToolButton>

#include <string_view>

#include "mainwindow/frm_main.h"
#include "mainwindow/menu_table.h"
#include "mainwindow/run_state.h"

namespace folivant {
namespace {

// Enabled for every kind of document.
constexpr const char* kAlwaysEnabledItems[] = {
    "menuDoublePage",    "menuSelecIntervaloAutoShow", "MenuSiguiente",
    "MenuAumentar",      "MenuReducir",                "MenuPagina",
    "MenuVerAncho",      "MenuVista100",               "MenuVerAlto",
    "menuVerAmbos",      "menuAutoShow",               "mnuBloquearBarra",
    "menuCrearComprimido", "menuImprimir",             "mnuCopiarPortapapeles",
    "mnuPopupCopyClipboard", "menuGirarHorario",       "menuGirarAntihorario",
    "menuExtraerACarpeta", "MenuFullScreen",           "mnuLupaActivate",
    "mnuPreviews",
};

// Only while a container is shown.
constexpr const char* kContainerItems[] = {"mnuNextCBFile", "mnuPrevCBFile", "mnuPopUpNextCb",
                                           "mnuPopUpPrevCb"};

// Only while loose pictures are shown.
constexpr const char* kLoosePictureItems[] = {"menuListFPAddImage", "menuListFPRenameImage",
                                              "menuListFPRenameImageAll",
                                              "menuListFPBorrarDelDisco"};

// Whether the window's design enables the menu item `name`.
bool EnabledInDesign(std::string_view name) {
  for (const MenuEntry& entry : MenuTable()) {
    if (entry.name == name) return (entry.design & kDesignDisabled) == 0;
  }
  return false;
}

}  // namespace

void frmMain::EnableDocumentCommands() {
  for (const char* name : kAlwaysEnabledItems) Item(name)->setEnabled(true);
  Button("cmdDoublePage")->setEnabled(true);
  const bool pairs = Item("menuDoublePage")->isChecked();
  Button("cmdDoublePagePairs")->setEnabled(pairs);
  Item("menuDoublePageChangePairs")->setEnabled(pairs);
  Item("menuBookMark")->setEnabled(DocumentKind != kDocumentImages);
  for (const char* name : kContainerItems) {
    Item(name)->setEnabled(DocumentKind == kDocumentContainer);
  }
  for (const char* name : kLoosePictureItems) {
    Item(name)->setEnabled(DocumentKind == kDocumentImages);
  }
}

void frmMain::DisableDocumentCommands() {
  // Each item as the window's design has it, as at a start with no
  // document: most are off, a few (the slide-show interval, double page)
  // stay on. The previous page, which the page changes enable, is off.
  for (const char* name : kAlwaysEnabledItems) Item(name)->setEnabled(EnabledInDesign(name));
  Item("MenuAnterior")->setEnabled(EnabledInDesign("MenuAnterior"));
  Button("cmdAnt")->setEnabled(false);
  Button("cmdDoublePage")->setEnabled(false);
  Button("cmdDoublePagePairs")->setEnabled(false);
  for (const char* name : {"menuDoublePageChangePairs", "menuBookMark"}) Item(name)->setEnabled(EnabledInDesign(name));
  for (const char* name : kContainerItems) Item(name)->setEnabled(EnabledInDesign(name));
  for (const char* name : kLoosePictureItems) Item(name)->setEnabled(EnabledInDesign(name));
}

void frmMain::UpdateDoublePageDependants() {
  const bool on = Item("menuDoublePage")->isChecked();
  Button("cmdDoublePagePairs")->setEnabled(on);
  for (const char* name : {"menuDoublePageChangePairs", "MenuMangaDoublePage",
                           "menudoublepagseparation", "menuDoublePageH", "menuDoublePageV",
                           "mnuDoublePageNativas"}) {
    Item(name)->setEnabled(on);
  }
}

}  // namespace folivant
