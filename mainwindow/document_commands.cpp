// Which commands a document enables. The design disables every command that
// needs a document; once viewing starts they stay enabled for the run,
// except those that depend on the kind of document.
#include <QAction>
#include <QToolButton>

#include "mainwindow/frm_main.h"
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
  for (const char* name : kAlwaysEnabledItems) Item(name)->setEnabled(false);
  Button("cmdDoublePage")->setEnabled(false);
  Button("cmdDoublePagePairs")->setEnabled(false);
  Item("menuDoublePageChangePairs")->setEnabled(false);
  Item("menuBookMark")->setEnabled(false);
  for (const char* name : kContainerItems) Item(name)->setEnabled(false);
  for (const char* name : kLoosePictureItems) Item(name)->setEnabled(false);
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
