// Uploadlanguage: every caption and tooltip of the main window from the
// text catalogue, with the labels of the keyboard shortcuts.
#include "mainwindow/main_window_texts.h"

#include <QAction>
#include <QToolButton>
#include <array>

#include "app/last_page_memory.h"
#include "app/shortcut_tables.h"
#include "app/value_helpers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/keyboard_dispatch.h"
#include "mainwindow/run_state.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "text/language.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetLastFolderName;

namespace {

// Says how compose() in Uploadlanguage joins a rule's catalogue text with its shortcut label and
// the hint. Menu, Tooltip and TooltipHint read the rule's row, so a rule with one of them needs a
// real row; Plain, Hint and TrailingBlank leave the row alone and may carry kNoRow. A new value
// needs its own case in compose(), or its rules show the bare text.
enum class Form {
  Plain,         // the text alone
  Menu,          // text, Tab, label of the row
  Tooltip,       // text, label of the row in parentheses
  TooltipHint,   // text, label in parentheses, hint
  Hint,          // text, hint
  TrailingBlank  // text and one blank
};

// One line of the two tables below. The table decides how the name is looked up: kMenuRules goes
// through Item() and sets a caption, kButtonRules goes through Button() and sets a tooltip. The
// strings are literals held by pointer, so a rule owns nothing and the tables can be constexpr.
// The same key may serve several rules, as when a menu item, its context-menu twin and a button
// share one text.
struct TextRule {
  const char* name;
  const char* key;
  int row;  // shortcut row, -1 for none
  Form form;
};

// The marker cannot be 0, because row 0 is a real shortcut row, used by menuListFPAddImage and by
// the open-picture item. It must not reach ShortcutRowLabel, which turns the row into
// configuration line numbers without testing it.
constexpr int kNoRow = -1;

// Menu items and submenus, in menu order. Items whose caption is put
// together differently (the open-picture item, the EXIF item, the margin
// items, the copies of the context menu, the quick extraction) are handled
// after this table.
constexpr TextRule kMenuRules[] = {
    {"MenuArchivo", "FRM1_MENU_FILE", kNoRow, Form::Plain},
    {"MenuAcciones", "FRM1_MENU_ACTION", kNoRow, Form::Plain},
    {"menuVer", "FRM1_MENU_SIZE", kNoRow, Form::Plain},
    {"MenuConfig", "FRM1_MENU_MENUCONFIG", kNoRow, Form::Plain},
    {"MenuInfo", "FRM1_MENU_HELP", kNoRow, Form::Plain},
    {"mnuNewVersion", "FRM1_MENU_NEWVERSION", kNoRow, Form::Plain},
    // File
    {"MenuListaArchivos", "FRM1_MENU_OPENFILES", 1, Form::Menu},
    {"MenuDirectorio", "FRM1_MENU_OPENDIRECTORY", 2, Form::Menu},
    {"MenuAbrirPDF", "FRM1_MENU_OPENPDF", kNoRow, Form::Plain},
    {"MenuAbrirComprimido", "FRM1_MENU_OPENCOMPRESSEDFILE", 4, Form::Menu},
    {"menuSearch", "FRM1_MENU_SEARCH", 5, Form::Menu},
    {"menuCrearComprimido", "FRM1_MENU_CREATECOMPRESSEDFILE", 6, Form::Menu},
    {"menuExtraerACarpeta", "FRM1_MENU_EXTRACTTOFOLDER", 7, Form::Menu},
    {"mnuCopiarPortapapeles", "FRM1_MENU_COPYTOCLIPBOARD", 8, Form::Menu},
    {"menuImprimir", "FRM1_MENU_PRINT", kNoRow, Form::Plain},
    {"menuBookMark", "FRM1_SETBOOKMARKS", kNoRow, Form::Plain},
    {"menuGBookmark", "FRM1_GETBOOKMARKS", kNoRow, Form::Plain},
    {"menuBorrarBookmarks", "FRM1_CLEANALLBOOKMARKS", kNoRow, Form::Plain},
    {"MenuRecientes", "FRM1_MENU_RECENTFILES", kNoRow, Form::Plain},
    {"menuBorrarRecientes", "FRM1_MENU_CLEARRECENTFILES", kNoRow, Form::Plain},
    {"mnuDoNotSaveRecent", "FRM1_MENU_DONOTSAVERECENTS", kNoRow, Form::Plain},
    {"mnuContinuarUltVisionado", "FRM1_MENURECUPERARULTVISIONADO", kNoRow, Form::Plain},
    {"mnuGuardarPosicion", "FRMMAIN_GUARDARPOSICIONCB", kNoRow, Form::Plain},
    {"MenuSalir", "FRM1_MENU_EXIT", kNoRow, Form::Plain},
    // Actions
    {"MenuSiguiente", "FRM1_MENU_NEXTPAGE", 11, Form::Menu},
    {"MenuAnterior", "FRM1_MENU_PREVIOUSPAGE", 9, Form::Menu},
    {"MenuPagina", "FRM1_MENU_SELECTPAGE", kNoRow, Form::Plain},
    {"mnuPreviews", "FRM1_MENUPREVIEWS", 20, Form::Menu},
    {"mnuNextCBFile", "FRM1_MENUNEXTCBFILE", 17, Form::Menu},
    {"mnuPrevCBFile", "FRM1_MENUPREVCBFILE", 16, Form::Menu},
    {"menuAutoShowMain", "FRM1_MENU_AUTOTURNPAGES", kNoRow, Form::Plain},
    {"menuAutoShow", "MSGBOXSTARTPRESENTATION", 15, Form::Menu},
    {"menuAutoShowByLine", "FRM1_MENU_AUTOTURNPAGESBYLINE", kNoRow, Form::Plain},
    {"menuSelecIntervaloAutoShow", "FRM1_MENU_SELECTINTERVALTIME", kNoRow, Form::Plain},
    // Image
    {"MenuFullScreenIndice", "FRM1_MENU_FULLSCREENINDICE", kNoRow, Form::Plain},
    {"MenuFullScreen", "FRM1_MENU_FULLSCREEN", 18, Form::Menu},
    {"mnuInitFullScreen", "FRM1_MENUINITFULLSCREEN", kNoRow, Form::Plain},
    {"MenuFullScreenMultiMonitor", "FRMMAIN_FULLSCREENMULTIMONITOR", kNoRow, Form::Plain},
    {"menuVerNumeroPag", "FRM1_MENU_PAGENUMBERFULLSCREEN", kNoRow, Form::Plain},
    {"menuVerNumeroPagAuto", "FRM1_MENUWINAMPAUTOHIDE", kNoRow, Form::Plain},
    {"menuVerNumeroPagYes", "FRM1_MENUWINAMPVISIBLE", kNoRow, Form::Plain},
    {"menuVerNumeroPagNo", "FRM1_MENUWINAMPNONE", kNoRow, Form::Plain},
    {"mnuSiempreEncima", "FRM1_MENU_ALWAYSONTOP", kNoRow, Form::Plain},
    {"mnuNormColorIndex", "FRM1_MENU_FILTERGENERIC", kNoRow, Form::Plain},
    {"mnuNormColor", "FRM1_MENU_NORMCOLOR", 29, Form::Menu},
    {"mnuConfNorm", "FRM1_MENU_NORMCOLORCONF", 28, Form::Menu},
    {"menuDoublePageIndex", "FRM1_MENU_DOUBLEPAGE", kNoRow, Form::Plain},
    {"menuDoublePage", "FRM1_MENU_DOUBLEPAGE2", 43, Form::Menu},
    {"menuDoublePageChangePairs", "FRM1_MENU_DOUBLEPAGEPAIRS", 45, Form::Menu},
    {"mnuDoublePageNativas", "FRM1_MENU_DOUBLEPAGENATIVES", kNoRow, Form::Plain},
    {"menuDoublePageH", "FRM1_MENU_DOUBLEPAGEORIENTH", kNoRow, Form::Plain},
    {"menuDoublePageV", "FRM1_MENU_DOUBLEPAGEORIENTV", kNoRow, Form::Plain},
    {"MenuMangaDoublePage", "FRM1_MENU_MANGADOUBLEPAGE", kNoRow, Form::Plain},
    {"menudoublepagseparation", "FRM1_MENU_DOUBLEPAGSEP", kNoRow, Form::Plain},
    {"menuLupa", "FRM1_MENU_LUPA", kNoRow, Form::Plain},
    {"mnuLupaActivate", "FRM1_MENU_LUPAACTIVATE", kNoRow, Form::Plain},
    {"menuLupaZ", "FRM1_MENU_LUPAZ", kNoRow, Form::Plain},
    {"menuLupaZoom1", "FRM1_MENU_LUPAZ1", kNoRow, Form::Plain},
    {"menuLupaZoom2", "FRM1_MENU_LUPAZ2", kNoRow, Form::Plain},
    {"menuLupaZoom3", "FRM1_MENU_LUPAZ3", kNoRow, Form::Plain},
    {"menuLupaSize", "FRM1_MENU_LUPASIZE", kNoRow, Form::Plain},
    {"menuLupaSize1", "FRM1_MENU_LUPASIZE1", kNoRow, Form::Plain},
    {"menuLupaSize2", "FRM1_MENU_LUPASIZE2", kNoRow, Form::Plain},
    {"menuLupaSize3", "FRM1_MENU_LUPASIZE3", kNoRow, Form::Plain},
    {"mnuTrans", "FRM1_MENU_TRANSIMAGE", kNoRow, Form::Plain},
    {"menuVerAmbos", "FRM1_MENU_FITWIDTHANDHEIGHT", 25, Form::Menu},
    {"MenuVerAncho", "FRM1_MENU_FITWIDTH", 24, Form::Menu},
    {"MenuVerAlto", "FRM1_MENU_FITHEIGHT", kNoRow, Form::Plain},
    {"MenuVista100", "FRM1_MENU_ZOOM100", 23, Form::Menu},
    {"MenuAumentar", "FRM1_MENU_ZOOMIN", 22, Form::Menu},
    {"MenuReducir", "FRM1_MENU_ZOOMOUT", 21, Form::Menu},
    {"menuPermitirDeformarAlAjustar", "FRM1_NODEFORMARAJUSTAR", kNoRow, Form::Plain},
    {"menuPermitirAmpliarAlAjustar", "FRM1_AMPLIARALAJUSTAR", kNoRow, Form::Plain},
    {"menuCentrarZoom", "FRM1_MENU_CENTERZOOM", kNoRow, Form::Plain},
    {"menuNoCentrarZoom", "FRM1_MENU_NOCENTERZOOM", kNoRow, Form::Plain},
    {"menuHCentrarZoom", "FRM1_MENU_HCENTERZOOM", kNoRow, Form::Plain},
    {"menuVCentrarZoom", "FRM1_MENU_VCENTERZOOM", kNoRow, Form::Plain},
    {"menuHVCentrarZoom", "FRM1_MENU_HVCENTERZOOM", kNoRow, Form::Plain},
    {"menuRotateIndex", "FRM1_MENU_ROTATEINDEX", kNoRow, Form::Plain},
    {"menuGirarHorario", "FRM1_MENU_ROTATECLOCKWISE", 41, Form::Menu},
    {"menuGirarAntihorario", "FRM1_MENU_ROTATECOUNTERCLOCKWISE", 42, Form::Menu},
    {"menuGirarTodasiHorario", "FRM1_MENU_ROTATEALLCLOCKWISE", 44, Form::Menu},
    {"menuGuardarGirada", "FRM1_MENU_SAVETURNEDIMAGE", kNoRow, Form::Plain},
    {"mnuAutoSaveRotated", "FRMMAIN_AUTOSAVEROTATED", kNoRow, Form::Plain},
    {"mnuPopUpSaveQ", "FRM1_MENU_JPEGQUALITY", kNoRow, Form::Plain},
    {"mnuPopUpSaveQi(0)", "FRM1_MENU_JPEGQUALITY1", kNoRow, Form::Plain},
    {"mnuPopUpSaveQi(1)", "FRM1_MENU_JPEGQUALITY2", kNoRow, Form::Plain},
    {"mnuPopUpSaveQi(2)", "FRM1_MENU_JPEGQUALITY3", kNoRow, Form::Plain},
    // Configuration
    {"mnuIdioma", "FRM1_MENU_LANGUAGE", kNoRow, Form::Plain},
    {"mnuShowFileInfo", "FRM1_MENUSHOWFILEINFO", kNoRow, Form::Plain},
    {"menuVerLista", "FRM1_MENU_LISTFILES", 30, Form::Menu},
    {"menuCustom", "FRM1_MENU_CUSTOM", kNoRow, Form::Plain},
    {"menuCambiarColorMain", "FRMMAIN_CUSTOMCOLOUR2", kNoRow, Form::Plain},
    {"menuCambiarColor", "FRM1_MENU_CHANGEBACKCOLOR", kNoRow, Form::Plain},
    {"menuCambiarColorAutomatic", "FRM1_MENU_LUPAZ1", kNoRow, Form::Plain},
    {"mnuBarra", "FRMMAIN_MENUCONTROLBAR", kNoRow, Form::Plain},
    {"mnuBloquearBarra", "FRM1_MENU_LOCKBAR", kNoRow, Form::Plain},
    {"mnuBloquearBarraSoloFullScreen", "FRM1_MENU_LOCKBAR_ONLYFULLSCREEN", kNoRow, Form::Plain},
    {"mnuBarraIzq", "FRMMAIN_MENUCONTROLBARLEFT", kNoRow, Form::Plain},
    {"mnuBarraDcha", "FRMMAIN_MENUCONTROLBARRIGHT", kNoRow, Form::Plain},
    {"mnuBarraArriba", "FRMMAIN_MENUCONTROLBARUP", kNoRow, Form::Plain},
    {"MenuTeclasRapidas", "FRM1_MENU_SHORTKEYS", kNoRow, Form::Plain},
    {"MenuMouseConfig", "FRMMOUSECONFIG_CAPTION", kNoRow, Form::Plain},
    {"mnuSaltoDeLinea", "FRM1_MENUSALTOLINEA", 46, Form::Menu},
    {"mnuDesplazamientoSuave", "FRMMAIN_DESPLAZAMIENTOSUAVE", kNoRow, Form::Plain},
    {"mnuWinamp", "FRM1_MENUWINAMP", kNoRow, Form::Plain},
    {"mnuWinampNone", "FRM1_MENUWINAMPNONE", kNoRow, Form::Plain},
    {"mnuWinampAutohide", "FRM1_MENUWINAMPAUTOHIDE", kNoRow, Form::Plain},
    {"mnuWinampAutohideEvents", "FRM1_MENUWINAMPAUTOHIDEEVENTS", kNoRow, Form::Plain},
    {"mnuWinampVisible", "FRM1_MENUWINAMPVISIBLE", kNoRow, Form::Plain},
    {"menuAsociarArchivos", "FRM1_MENU_ASSOCIATE", kNoRow, Form::Plain},
    {"menuAsociarcb", "FRM1_MENU_ASSOCIATECBRCBZ", kNoRow, Form::Plain},
    {"menuAsociarImagenes", "FRM1_MENU_ASSOCIATEIMAGES", kNoRow, Form::Plain},
    {"menuAsociarTodo", "FRM1_MENU_ASSOCIATEALL", kNoRow, Form::Plain},
    // Information
    {"menuStatistics", "FRM1_MENU_STATISTICS", kNoRow, Form::Plain},
    {"menuRelatedPackages", "FRMPACK", kNoRow, Form::Plain},
    {"MenuAcerca", "FRM1_MENU_ABOUT", kNoRow, Form::Plain},
    // Context menu
    {"mnuPopupCopyClipboard", "FRM1_MENU_COPYTOCLIPBOARD", kNoRow, Form::Plain},
    {"mnuPopUpBarra", "FRMMAIN_MENUCONTROLBAR", kNoRow, Form::Plain},
    {"mnuPopupBloquearBarra", "FRM1_MENU_LOCKBAR", kNoRow, Form::Plain},
    {"mnupopupBloquearBarraSoloFullScreen", "FRM1_MENU_LOCKBAR_ONLYFULLSCREEN", kNoRow,
     Form::Plain},
    {"mnuPopupBarraIzq", "FRMMAIN_MENUCONTROLBARLEFT", kNoRow, Form::Plain},
    {"mnuPopupBarraDcha", "FRMMAIN_MENUCONTROLBARRIGHT", kNoRow, Form::Plain},
    {"mnuPopupBarraArriba", "FRMMAIN_MENUCONTROLBARUP", kNoRow, Form::Plain},
    {"mnuPopupCambiarColorMain", "FRMMAIN_CUSTOMCOLOUR2", kNoRow, Form::Plain},
    {"mnuPopupCambiarColor", "FRM1_MENU_CHANGEBACKCOLOR", kNoRow, Form::Plain},
    {"mnuPopupCambiarColorAutomatic", "FRM1_MENU_LUPAZ1", kNoRow, Form::Plain},
    {"mnuPopupVerLista", "FRM1_MENU_LISTFILES", 30, Form::Menu},
    {"mnuPopupFullScreen", "FRM1_MENU_FULLSCREEN", 18, Form::Menu},
    {"mnuPopupSiempreEncima", "FRM1POPUP_ALWAYSONTOP", kNoRow, Form::Plain},
    {"MnuPopupVerAmbos", "FRM1_MENU_FITWIDTHANDHEIGHT", 25, Form::Menu},
    {"MnuPopupVerAncho", "FRM1_MENU_FITWIDTH", 24, Form::Menu},
    {"MnuPopupVerAlto", "FRM1_MENU_FITHEIGHT", kNoRow, Form::Plain},
    {"MnuPopupVista100", "FRM1_MENU_ZOOM100", 23, Form::Menu},
    {"mnuPopupAumentar", "FRM1_MENU_ZOOMIN", 22, Form::Menu},
    {"mnuPopupReducir", "FRM1_MENU_ZOOMOUT", 21, Form::Menu},
    {"mnuPopupSiguiente", "FRM1POPUP_NEXTPAGE", 11, Form::Menu},
    {"MnuPopupAnterior", "FRM1POPUP_PREVIOUSPAGE", 9, Form::Menu},
    // Page-list menu
    {"menuListFPExtraer", "FRM1_MENU_EXTRACTTOFOLDER", 7, Form::Menu},
    {"menuListFPEliminar", "FRM1POPUP_REMOVEITEM", 34, Form::Menu},
    {"menuListFPBorrarDelDisco", "FRM1_MENULISTDELETEFILE", 33, Form::Menu},
    {"menuListFPRenameImage", "FRM1_MENULISTFPRENAME", 31, Form::Menu},
    {"menuListFPRenameImageAll", "FRM1_MENULISTFPRENAMEALL", kNoRow, Form::Plain},
    {"menuListFPAddImage", "FRM1_MENULISTFPADDIMAGE", 0, Form::Menu},
    {"menuListFPSubir", "FRM1POPUP_PREVPOSITIONITEM", kNoRow, Form::Plain},
    {"menuListFPBajar", "FRM1POPUP_NEXTPOSITIONITEM", kNoRow, Form::Plain},
    {"menuListFPVerLista", "FRM1POPUP_HIDEIMAGELIST", 30, Form::Menu},
};

// Tooltips of the toolbar and the media strip.
constexpr TextRule kButtonRules[] = {
    {"cmdSig", "FRM1_MENU_NEXTPAGE", 11, Form::Tooltip},
    {"cmdAnt", "FRM1_MENU_PREVIOUSPAGE", 9, Form::Tooltip},
    {"cmdAuto", "FRM1_MENU_AUTOTURNPAGES", 15, Form::Tooltip},
    {"cmdFullScreen", "FRM1_MENU_FULLSCREEN", 18, Form::Tooltip},
    {"cmdPreviews", "FRM1_MENUPREVIEWS", 20, Form::Tooltip},
    {"cmdDoublePage", "FRM1_MENU_DOUBLEPAGE", 43, Form::TooltipHint},
    {"cmdDoublePagePairs", "FRM1_MENU_DOUBLEPAGEPAIRS", 45, Form::Tooltip},
    {"cmdAjustarAmbos", "FRM1_MENU_FITWIDTHANDHEIGHT", 25, Form::Tooltip},
    {"cmdAjustar", "FRM1_MENU_FITWIDTH", 24, Form::Tooltip},
    {"cmd100", "FRM1_MENU_ZOOM100", 23, Form::Tooltip},
    {"cmdZoomMas", "FRM1_MENU_ZOOMIN", 22, Form::Tooltip},
    {"cmdZoomMenos", "FRM1POPUP_ZOOMOUT", 21, Form::Tooltip},
    {"cmdModoZoom", "FRM1_MENU_LUPA", kNoRow, Form::Hint},
    {"cmdFilter", "FRM1_MENU_NORMCOLOR", 29, Form::TooltipHint},
    {"cmdTrans", "FRM1_MENU_TRANSIMAGE", kNoRow, Form::Plain},
    {"cmdGirarHorario", "TURNIMAGETOOLTIPBOX", 41, Form::Tooltip},
    {"CmdGuardarGirada", "FRM1_MENU_SAVETURNEDIMAGE", kNoRow, Form::Hint},
    {"CmdWinampPlay", "FRM1_WINAMPPLAY", 37, Form::Tooltip},
    {"CmdWinampPause", "FRM1_WINAMPPAUSE", 37, Form::Tooltip},
    {"CmdWinampStop", "FRM1_WINAMPSTOP", kNoRow, Form::TrailingBlank},
    {"CmdWinampRev", "FRM1_WINAMPPREVIOUS", 35, Form::Tooltip},
    {"CmdWinampFw", "FRM1_WINAMPNEXT", 36, Form::Tooltip},
    {"CmdWinampVolumeUp", "FRM1_WINAMPVOLUMEUP", kNoRow, Form::Plain},
    {"CmdWinampVolumeDown", "FRM1_WINAMPVOLUMEDOWN", kNoRow, Form::Plain},
};

// Context-menu items that show the whole caption of a main-menu item.
constexpr std::array<std::pair<const char*, const char*>, 4> kCopiedCaptions = {{
    {"mnuPopupRotateAll", "menuGirarTodasiHorario"},
    {"mnuPopupRotateAllCounter", "menuGirarTodasAntiHorario"},
    {"mnuPopUpNextCb", "mnuNextCBFile"},
    {"mnuPopUpPrevCb", "mnuPrevCBFile"},
}};

// Counts the characters of a UTF-8 text, not its bytes, so that a folder name with accents is not
// treated as longer than it looks. The text is not checked for being valid UTF-8; an empty one
// gives 0.
std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // In UTF-8 the bytes after the first one of a character have the form 10xxxxxx, and masking
    // with 0xC0 leaves 0x80 for exactly those. For "é", stored as C3 A9, C3 gives C0 and is
    // counted, while A9 gives 80 and is skipped, which makes one character.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

// A row's shortcut is stored in two configuration lines, one for the modifier and one for the key,
// and both are read afresh on each call. A changed shortcut therefore shows up only when the
// caption is built again. The row is not range-checked here. With `bracketed` the label brings its
// own leading blank and parentheses, so tooltips append it directly to their text.
std::string ShortcutRowLabel(const ConfigLineArray& lines, int row, bool bracketed) {
  return GetShortcutText(lines[ShortcutModifierLine(row)], lines[ShortcutKeyLine(row)], bracketed);
}

// The limit is counted in characters: a folder of 14 is shown whole, one of 15 is already cut down
// to its last name. "/mnt/books" has 10 and becomes " /mnt/books/"; "/home/ana/comics" has 16 and
// becomes " /comics/".
std::string DirectExtractFolderPart(std::string_view folder) {
  std::string shown;
  if (CountCharacters(folder) < 15) {
    shown = std::string(folder);
  } else {
    // The leading "/" stands in for the dropped parent folders. The last name can itself be long,
    // so it is shortened as well.
    shown = "/" + ShortenText(GetLastFolderName(AddTrailingBackslash(folder)), 15);
  }
  // The leading blank separates the folder from the catalogue text, since CaptionDirectExtractItem
  // joins the two with nothing between them.
  return AddTrailingBackslash(" " + shown);
}

// The caption depends on DocumentKind as well as on the language, so it has to be set again when
// the kind of open document changes, not only from Uploadlanguage. That is why this item is not a
// row of kMenuRules.
void frmMain::CaptionOpenImageItem() {
  const ConfigLineArray& lines = context_.store->ConfigLines;
  // With loose pictures open the item takes the same text as menuListFPAddImage in the page-list
  // menu, and both show the label of row 0.
  const char* key =
      DocumentKind == kDocumentImages ? "FRM1_MENULISTFPADDIMAGE" : "FRM1_MENU_OPENIMAGE";
  QAction* item = Item("MenuUnaImagen");
  // The item is hidden while its text changes and shown again afterwards. It therefore ends up
  // visible whatever its state was before the call.
  item->setVisible(false);
  item->setText(platform::ShownText(context_.catalogue->GetString(key) + "\t" + ShortcutRowLabel(lines, 0, false)));
  item->setVisible(true);
}

// The caption is built from four parts: catalogue text, folder part, Tab, and the label of row 47.
// It must be built again after a change of the language, of the CfgDirectExtractFolder line or of
// that row's shortcut. With the folder "/mnt/books" the text is followed by " /mnt/books/", then
// the Tab and the label.
void frmMain::CaptionDirectExtractItem() {
  const ConfigLineArray& lines = context_.store->ConfigLines;
  Item("menuListFPExtraerDirect")
      ->setText(platform::ShownText(context_.catalogue->GetString("FRM1_MENU_EXTRACTTOFOLDER2") +
                                    DirectExtractFolderPart(lines[CfgDirectExtractFolder]) + "\t" +
                                    ShortcutRowLabel(lines, 47, false)));
}

// Two menu items share the one shortcut of row 32, and only the item that the key would act on at
// this moment shows the label. The choice depends on both check marks, the open document and the
// CfgReduceMarginsVariant line, so this has to run again whenever one of them changes, or the
// label stays on the wrong item.
void frmMain::UpdateMenuReduceMargin() {
  const ConfigLineArray& lines = context_.store->ConfigLines;
  QAction* all = Item("mnuReduceMargin");
  QAction* only_comics = Item("mnuReduceMarginOnlyCb");
  // The extension is looked at only when a container is open; for other kinds of document the test
  // stops at the first half and the answer is false.
  const bool comic_open = DocumentKind == kDocumentContainer && HasComicExtension(PageListTag());
  // The item that the margin shortcut would click.
  QAction* target = Item(ReduceMarginKeyItem(all->isChecked(), only_comics->isChecked(), comic_open,
                                             lines[CfgReduceMarginsVariant]));
  // The label is empty when row 32 has no key. The chosen item's caption then still ends with the
  // Tab, as with the other menu captions.
  const std::string label = ShortcutRowLabel(lines, 32, false);
  const std::string all_text = context_.catalogue->GetString("FRMMAIN_REDUCEMARGINS");
  const std::string comics_text = context_.catalogue->GetString("FRMMAIN_REDUCEMARGINS2");
  // The comparison is between action pointers. The item that is not the target gets its bare text,
  // without a Tab, which also wipes a label it showed after an earlier call.
  all->setText(platform::ShownText(target == all ? all_text + "\t" + label : all_text));
  only_comics->setText(platform::ShownText(target == only_comics ? comics_text + "\t" + label : comics_text));
}

// Can be run again at any time, for instance after a change of language or shortcuts, because each
// text is set whole and never appended to what is shown. The order matters in two places: captions
// that are copied come after their sources, and the font and interface style are applied once the
// texts are in place.
void frmMain::Uploadlanguage() {
  const CLanguage& catalogue = *context_.catalogue;
  const ConfigLineArray& lines = context_.store->ConfigLines;
  // Read once here and shared by the rules with the forms TooltipHint and Hint. It is appended as
  // it is, without a blank, because the catalogue text brings its own separator. Where it is
  // empty, TooltipHint gives the same result as Tooltip.
  const std::string hint = catalogue.GetString("RIGHTCLICKTOCONFIGURE");

  // Builds the text of one rule. For the text "Next image" and a row set to Ctrl+N, Menu gives
  // "Next image", a Tab and "Ctrl+N", while Tooltip gives "Next image (Ctrl+N)". The return type
  // is deduced, so every branch must return a std::string; a bare literal in one of them would not
  // compile. It captures by reference and is used only within this call.
  auto compose = [&](const TextRule& rule) {
    const std::string text = catalogue.GetString(rule.key);
    switch (rule.form) {
      case Form::Plain:
        return text;
      case Form::Menu:
        // Qt's menus draw what follows a Tab in the shortcut column. It is display text only and
        // binds no key.
        return text + "\t" + ShortcutRowLabel(lines, rule.row, false);
      case Form::Tooltip:
        return text + ShortcutRowLabel(lines, rule.row, true);
      case Form::TooltipHint:
        return text + ShortcutRowLabel(lines, rule.row, true) + hint;
      case Form::Hint:
        return text + hint;
      case Form::TrailingBlank:
        return text + " ";
    }
    // Not reached for the values of Form, which all return from the switch. It gives the function
    // a result on every path.
    return text;
  };

  // 1. Captions and tooltips.
  CaptionOpenImageItem();
  // Only the visibility is set here; the item's caption comes from its row in kMenuRules.
  Item("MenuFullScreenMultiMonitor")->setVisible(true);
  // The result of Item() is used without a null test, so each name in the table must belong to an
  // existing menu item. The same holds for Button() and kButtonRules further down.
  for (const TextRule& rule : kMenuRules) Item(rule.name)->setText(platform::ShownText(compose(rule)));

  // Row 44 also labels menuGirarTodasiHorario, the clockwise command. The counterclockwise item
  // marks the shared key with "(x2)", so a label "Ctrl+R" reads "Ctrl+R(x2)" here. Without a key
  // the mark is left out too, since it would otherwise stand alone behind the Tab.
  const std::string rotate_label = ShortcutRowLabel(lines, 44, false);
  Item("menuGirarTodasAntiHorario")
      ->setText(platform::ShownText(catalogue.GetString("FRM1_MENU_ROTATEALLCOUNTERCLOCKWISE") + "\t" + rotate_label +
                                    (rotate_label.empty() ? "" : "(x2)")));

  QAction* exif = Item("mnuUseEXIF");
  // Kept in a variable because it serves twice: as the caption and, in its raw form, for the
  // comparison with the catalogue's not-found text.
  const std::string exif_text = catalogue.GetString("FRMMAIN_USEEXIFORIENTATION");
  exif->setText(platform::ShownText(exif_text));
  // Only some languages have this command's text; where it is missing the
  // item is hidden, and shown again after a switch to a language with it.
  exif->setVisible(exif_text != CLanguage::GetNotFoundString());

  UpdateMenuReduceMargin();
  CaptionDirectExtractItem();
  // Must come after the table loop and after the counterclockwise caption above, because it copies
  // whatever the source items show at this point. The copied text already contains the Tab and
  // label and has been through ShownText, so it is passed on unchanged.
  for (const auto& [copy, source] : kCopiedCaptions) Item(copy)->setText(Item(source)->text());

  for (const TextRule& rule : kButtonRules) Button(rule.name)->setToolTip(platform::ShownText(compose(rule)));

  // 2. The owner-drawn menu styles are measured again by the menu painter
  //    when a style other than the system's is in force; the window draws
  //    its menus through Qt's style, which picks up new captions itself.

  // 3-5. Common form font, then the interface style once more.
  ApplyCommonFormFont();
  // When the style line holds no number, style 0 is used.
  UpdateCustomizedConf(static_cast<int>(ParseLong(lines[CfgInterfaceStyle]).value_or(0)), false);
}

}  // namespace folivant
