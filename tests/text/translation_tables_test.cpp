// Checks of the French, German, Czech, Serbian (Latin letters) and Dutch text
// tables: each file read as the program compiles it, held against the rules
// its texts must keep (key list and order, exact texts the windows rely on,
// blanks at the ends, CR LF line breaks, the character repertoire, repeated
// and empty rows, the keys left out), and then loaded through the catalogue.
//
// The checker returns a list of problems instead of asserting, so that the
// last test can show it catches a dropped row, a lost blank or a changed
// text in every one of the five tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/text/catalogue_keys.h"
#include "text/built_in_text_tables.h"
#include "text/language.h"
#include "text/text_table_file.h"

namespace folivant {
namespace {

// Keys the program asks for that the shared row list does not hold. The five
// tables answer them too, in rows appended after the list in the order of
// the English table.
constexpr std::string_view kAppendedRows[] = {"FRM1_MENU_VIEW",
                                              "FRM1POPUP_ZOOM100",
                                              "FRM1POPUP_FITWIDTH",
                                              "FRM1POPUP_ZOOMIN",
                                              "FRM1POPUP_FITWIDTHANDHEIGHT",
                                              "FRMMSGBOX_NOMOREFILES",
                                              "FRMMSGBOX_FILEALREADYEXISTS",
                                              "FRMMAIN_SHOWFILEDATE",
                                              "MSGBOX_DELETEFILE",
                                              "MSGBOX_DELETEFILEASK",
                                              "MSGBOX_REPLACEFILE",
                                              "MSGBOX_REPLACEFILEASK",
                                              "MSGBOX_ERRORDELETINGFILE",
                                              "MSGBOX_ERRORRENAMINGFILE",
                                              "MSGBOX_ERRORMOVINGFILE",
                                              "MSGBOX_ERRORCOPYINGFILE",
                                              "MSGBOX_CANNOTDELETE",
                                              "MSGBOX_CANNOTRENAME",
                                              "MSGBOX_CANNOTMOVE",
                                              "MSGBOX_CANNOTCOPY",
                                              "MSGBOX_PAGESNOTADDED",
                                              "MSGBOX_PRINTERPAPERSIZE",
                                              "MSGBOX_PRINTERCOPIES",
                                              "MSGBOX_PRINTERORIENTATION",
                                              "MSGBOX_PRINTERSTARTDOC",
                                              "MSGBOX_PRINTERNEWPAGE",
                                              "MSGBOX_PRINTERENDDOC",
                                              "MSGBOX_PRINTERABORTDOC",
                                              "FRM1_CBZFILEFILTER",
                                              "FRM1_CBRFILEFILTER",
                                              "MSGBOX_NOSETTINGSFOLDER",
                                              "MSGBOX_SETTINGSFILEUNUSABLE",
                                              "MSGBOX_SETTINGSNOTCREATED",
                                              "MSGBOX_SETTINGSISFOLDER",
                                              "MSGBOX_SETTINGSNOTREGULAR",
                                              "MSGBOX_SETTINGSREADONLY",
                                              "MSGBOX_SETTINGSNOTWRITABLE",
                                              "MSGBOX_SETTINGSNOTSAVED",
                                              "MSGBOX_SETTINGSKEPTIN",
                                              "MSGBOX_SETTINGSUSEDAGAIN",
                                              "MSGBOX_NOFREESPACE",
                                              "MSGBOX_MBNEEDED",
                                              "MSGBOX_MBFREE",
                                              "MSGBOX_DOCUMENTCHANGED",
                                              "MSGBOX_FILEEXISTS",
                                              "REASON_EPERM",
                                              "REASON_ENOENT",
                                              "REASON_EINTR",
                                              "REASON_EIO",
                                              "REASON_ENXIO",
                                              "REASON_EAGAIN",
                                              "REASON_ENOMEM",
                                              "REASON_EACCES",
                                              "REASON_EBUSY",
                                              "REASON_EXDEV",
                                              "REASON_ENODEV",
                                              "REASON_ENOTDIR",
                                              "REASON_EISDIR",
                                              "REASON_EINVAL",
                                              "REASON_ENFILE",
                                              "REASON_EMFILE",
                                              "REASON_ETXTBSY",
                                              "REASON_EFBIG",
                                              "REASON_ENOSPC",
                                              "REASON_ESPIPE",
                                              "REASON_EROFS",
                                              "REASON_EMLINK",
                                              "REASON_ENAMETOOLONG",
                                              "REASON_ENOSYS",
                                              "REASON_ENOTEMPTY",
                                              "REASON_ELOOP",
                                              "REASON_EOVERFLOW",
                                              "REASON_ENODATA",
                                              "REASON_EOPNOTSUPP",
                                              "REASON_ECONNRESET",
                                              "REASON_ENOTCONN",
                                              "REASON_ETIMEDOUT",
                                              "REASON_ECONNREFUSED",
                                              "REASON_EHOSTDOWN",
                                              "REASON_EHOSTUNREACH",
                                              "REASON_ESTALE",
                                              "REASON_EDQUOT",
                                              "REASON_ENOMEDIUM",
                                              "REASON_ECANCELED"};

// Keys these tables leave out on purpose: the statistics window and the main
// window hide what they would label when the catalogue answers the marker.
constexpr std::string_view kAbsentKeys[] = {"FRMSTATS_8", "FRMSTATS_9",
                                            "FRMMAIN_USEEXIFORIENTATION"};

// The row list shared by the five translation tables, in load order: the
// English keys in their order, less the absent keys and the appended rows.
std::vector<std::string> TranslationRowList() {
  // Order matters here: CheckKeys compares this list with the rows of a table position by
  // position, so the keys must come out in the order in which kCatalogueKeys holds them.
  std::vector<std::string> rows;
  for (std::string_view key : testing::kCatalogueKeys) {
    // The lambda takes its list as a generic parameter because the two arrays passed to it differ
    // in length and therefore in type. The search is linear, which is enough for lists of this
    // size in a test.
    const auto listed = [key](const auto& list) {
      return std::find(std::begin(list), std::end(list), key) != std::end(list);
    };
    // The appended rows are skipped here although every table must hold them: CheckKeys adds them
    // behind this list in their own order. A key left in both places would be expected twice and
    // no table could match.
    if (!listed(kAbsentKeys) && !listed(kAppendedRows)) rows.emplace_back(key);
  }
  // A key added to kCatalogueKeys is expected in all five tables at the same relative place,
  // unless it is also entered in kAbsentKeys or kAppendedRows. A key entered in kAppendedRows is
  // expected at the end instead.
  return rows;
}

// Rows that windows join directly with a name or a number: the blank at that
// end is the only separator, so it must be there exactly once.
constexpr std::string_view kLeadingBlankRows[] = {
    "FRM1_TITLELOADING",     "FRM1_TITLEROTATING",    "FRMCREATEFILE_CREATED", "FRMMSGBOX_NOTFOUND",
    "FRMPROGRESOEXTRAER_TO", "FRMSELECTFILES_SOURCE", "FRMSELECTFILES_LIST"};
// Three rows stand both here and among the leading-blank rows: FRMPROGRESOEXTRAER_TO,
// FRMSELECTFILES_SOURCE and FRMSELECTFILES_LIST. Their texts need one blank at each end, as in the
// French " à ". A key entered here must also be known as an edge-blank row, in
// kCommonEdgeBlankRows or in the table's own list, or CheckEveryText reports the very blank that
// CheckFixedForms demands.
constexpr std::string_view kTrailingBlankRows[] = {"FRMPROGRESOEXTRAER_TO",
                                                   "FRMPROGRESOEXTRAER_EXTRACTING",
                                                   "FRMPROGRESOEXTRAER_ALLCOPIED",
                                                   "FRMCREATEFILE_CREATING",
                                                   "FRMCREATEFILE_ADDING",
                                                   "FRMCREATEFILE_ERROR",
                                                   "FRMPROGRESOIMPRESION_SENDINGTOPRINTER",
                                                   "MSGBOXPRESENTATION_OPENING",
                                                   "FRMPDF_EXTRACTINGFROM",
                                                   "FRMPDF_LABELPROGRESO",
                                                   "FRMPDF_LABELPROGRESO2",
                                                   "FRMMSGBOX_OVERWRITEBOOKMARK",
                                                   "FRMMSGBOX_OVERWRITEFAVORITE",
                                                   "FRM1_MENU_ASKRATING_INFO1",
                                                   "FRMSELECTFILES_SOURCE",
                                                   "FRMSELECTFILES_LIST"};

// Every row of these tables whose text begins or ends with a blank, beyond
// the per-table menu captions: the rows above, the sort label and the seven
// statistics labels (each value stands in a label of its own).
constexpr std::string_view kCommonEdgeBlankRows[] = {"MSGBOXPRESENTATION_OPENING",
                                                     "FRM1_TITLELOADING",
                                                     "FRM1_TITLEROTATING",
                                                     "FRMPDF_LABELPROGRESO",
                                                     "FRMPDF_LABELPROGRESO2",
                                                     "FRMPDF_EXTRACTINGFROM",
                                                     "FRMSEARCH_LABELORDENAR",
                                                     "FRM1_MENU_ASKRATING_INFO1",
                                                     "FRMSELECTFILES_SOURCE",
                                                     "FRMSELECTFILES_LIST",
                                                     "FRMCREATEFILE_CREATING",
                                                     "FRMCREATEFILE_ADDING",
                                                     "FRMCREATEFILE_ERROR",
                                                     "FRMCREATEFILE_CREATED",
                                                     "FRMPROGRESOIMPRESION_SENDINGTOPRINTER",
                                                     "FRMPROGRESOEXTRAER_EXTRACTING",
                                                     "FRMPROGRESOEXTRAER_TO",
                                                     "FRMPROGRESOEXTRAER_ALLCOPIED",
                                                     "FRMMSGBOX_NOTFOUND",
                                                     "FRMMSGBOX_OVERWRITEBOOKMARK",
                                                     "FRMMSGBOX_OVERWRITEFAVORITE",
                                                     "FRMSTATS_1",
                                                     "FRMSTATS_2",
                                                     "FRMSTATS_3",
                                                     "FRMSTATS_4",
                                                     "FRMSTATS_5",
                                                     "FRMSTATS_6",
                                                     "FRMSTATS_7"};

// The statistics labels that four of the tables keep in English.
constexpr std::pair<std::string_view, std::string_view> kEnglishStatistics[] = {
    {"FRMSTATS_1", "Using Folivant since: "},     {"FRMSTATS_2", "Number of opened Sessions: "},
    {"FRMSTATS_3", "Minutes opened: "},           {"FRMSTATS_4", "Number of opened Cb* files: "},
    {"FRMSTATS_5", "Number of opened folders: "}, {"FRMSTATS_6", "Number of opened PDF files: "},
    {"FRMSTATS_7", "Number printed images: "}};

// The German, Czech, Serbian and Dutch rules demand this English sentence word for word in
// FRMMSGBOX_FULLSCREENMULTIMONITOR. The French rules do not list that row, so its text is free
// there apart from the general checks.
constexpr std::string_view kEnglishMultiMonitor =
    "This setting has only effect for more than one monitor";

using KeyText = std::pair<std::string_view, std::string_view>;

// What one table must satisfy, as plain data that TableChecker reads. An empty list does not mean
// the same everywhere: for exact, contains, starts_with and distinct it asks for nothing, while
// for non_ascii, multiline and product_name_rows it forbids such characters or rows, because those
// are compared as complete sets. The string views point at literals, so copies of the struct stay
// valid.
struct TableRules {
  std::string_view code;  // file name without ".tbl"
  int language = -1;      // catalogue index
  // Exactly the characters beyond printable ASCII (and CR LF) the texts use.
  std::string_view non_ascii;
  // Characters no text holds, beside Tab and "&" which none of them holds.
  std::string_view never;
  // Texts the windows rely on word for word.
  std::vector<KeyText> exact;
  // Texts that are a fixed label followed directly by the tools address.
  std::vector<KeyText> label_then_address;
  // Rows holding CR LF line breaks, with their number of lines.
  std::vector<std::pair<std::string_view, int>> multiline;
  // Rows beginning or ending with a blank beyond kCommonEdgeBlankRows.
  std::vector<std::string_view> more_edge_blank_rows;
  // Every row that names the product, and the rows that inflect or join it.
  std::vector<std::string_view> product_name_rows;
  // A row entered here must hold the given form and is then exempt from the bare-name test in
  // CheckNames. It has to stand in product_name_rows as well, because that list is compared with
  // every row whose text holds the name.
  std::vector<KeyText> product_name_forms;
  // Rows that hold the given words (outside names, inflected forms).
  std::vector<KeyText> contains;
  // Rows whose text begins with the given words.
  std::vector<KeyText> starts_with;
  // Characters allowed only in the listed rows (each listed row holds one).
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> restricted_characters;
  // Pairs of rows that must hold different texts.
  std::vector<std::pair<std::string_view, std::string_view>> distinct;
  // The shortcut-dialog row for rotating all pages names the clockwise turn
  // only, with the text of "FRM1_MENU_ROTATEALLCLOCKWISE".
  bool rotate_all_row_is_clockwise_only = false;
  // Alt and the File caption's first letter open the File menu, so no other
  // caption of the menu bar may begin with that letter.
  bool file_letter_unique_on_menu_bar = false;
  // Alt+A and Left open the File menu: the Actions caption is the first one
  // beginning with "A".
  bool actions_caption_opens_by_a = false;
  // No blank stands before ":", "?" or "!" except in this row.
  std::string_view blank_before_punctuation_only_in;
};

// Takes the list by value and returns it with the seven English statistics labels behind the
// table's own entries. The French, German, Czech and Serbian rules pass through here; the Dutch
// ones do not, so the wording of those labels is not pinned for Dutch.
std::vector<KeyText> WithEnglishStatistics(std::vector<KeyText> rows) {
  rows.insert(rows.end(), std::begin(kEnglishStatistics), std::end(kEnglishStatistics));
  return rows;
}

// Builds the rules afresh on each call and returns them by value. A table added here is picked up
// by the first and the last test on its own, but the catalogue test walks a fixed list of language
// numbers that has to be extended by hand.
std::vector<TableRules> AllTableRules() {
  std::vector<TableRules> tables;

  TableRules fr;
  fr.code = "fr";
  // The number is the one the catalogue test hands to SetLanguageSelected and BuiltInTextTable, so
  // it must belong to the same language as the file named by code. A mismatch would hold the texts
  // of one language against the file of another.
  fr.language = 4;
  // Compared as a set in both directions, so the order of the characters is free. A text that
  // brings in a new accented letter fails until the letter is entered here, and a letter whose
  // last use disappears from the table must be taken out again.
  fr.non_ascii = "°àçèéêîôû";
  // The double quote is allowed in the French and Czech texts; the German, Serbian and Dutch rules
  // forbid it together with the bar. Each entry must be a single ASCII character, because
  // CheckEveryText goes through this string byte by byte.
  fr.never = "|";
  // The blanks at the ends belong to the texts, so "Image " and "Aide  " must match with their
  // padding. Such a row must also be listed as an edge-blank row, here through
  // more_edge_blank_rows; the two lists have to be changed together.
  fr.exact = WithEnglishStatistics({
      {"CANCEL", "Annuler"},
      {"ERROR", "Erreur"},
      {"FRM1_MENU_FILE", "Fichier"},
      {"FRM1_MENU_ACTION", "Actions"},
      {"FRM1_MENU_SIZE", "Image "},
      {"FRM1_MENU_MENUCONFIG", "Configuration"},
      {"FRM1_MENU_HELP", "Aide  "},
      {"FRM1_MENU_LANGUAGE", "Langue"},
      {"FRM1_TITLELOADING", " (CHARGEMENT)"},
      {"FRM1_TITLEROTATING", " (ROTATION)"},
      {"MSGBOXPRESENTATION_OPENING",
       "Ce fichier a été créé comme un diaporama, voulez-vous le lancer maintenant? Pour "
       "arrêter appuyez sur la touche "},
      {"MSGBOXSTARTPRESENTATION", "Démarrer le diaporama"},
      {"FRMPDF_LABELPROGRESO", "Images trouvées: "},
      {"FRMPDF_LABELPROGRESO2", "Post-traitement "},
      {"FRMPDF_EXTRACTINGFROM", "Traitement des images "},
      {"FRM1_MENU_ASKRATING_INFO1", "Note: "},
      {"FRMCREATEFILE_CREATING", "Création "},
      {"FRMCREATEFILE_ADDING", "Ajout "},
      {"FRMCREATEFILE_ERROR", "Erreur de création "},
      {"FRMCREATEFILE_CREATED", " créé avec succès"},
      {"FRMPROGRESOIMPRESION_SENDINGTOPRINTER", "Envoyer à l'imprimante "},
      {"FRMPROGRESOEXTRAER_EXTRACTING", "Extraction "},
      {"FRMPROGRESOEXTRAER_TO", " à "},
      {"FRMPROGRESOEXTRAER_ALLCOPIED", "Images extraites avec succès "},
      {"FRMMSGBOX_NOTFOUND", " introuvable"},
      {"FRMMSGBOX_OVERWRITEBOOKMARK", "Ecraser le signet "},
      {"FRMSEARCH_FILESFOUND", "Fichier(s) trouvé(s)"},
      {"FRMSEARCH_LABELRATING", "Notation:"},
      {"FRMPPREVIEW_INFINITE_LOOP", "Boucle \r\ninfinie"},
      {"FRMPREVIEW_COMMONT_INTERVAL", "Intervalle \r\ncommun"},
      {"FRMIMPRIMIR_PRINTINPUTPAGES", "Imprimer ces images dans cet ordre: (W,X,Y-Z,..)"},
      {"FRMIMPRIMIR_PRINTTIP", "Astuce"},
      {"FRMPDF_7ZIPNECCESARY2", "7z*.exe introuvable"},
      {"FRMMSGBOX_NOPAGESINCOMPRFILE",
       "Il n'a pas été trouvé de l'image dans le fichier compressé"},
      {"FRM1_MENU_ABOUT", "A propos de Folivant..."},
      {"FRMSEARCH_STARTMANAGECB", "Ouvrir cette boîte de dialogue au démarrage"},
  });
  // Only the part before the address is given. CheckAddresses cuts it off and examines what
  // remains, so a label must include everything up to the address, such as the closing blank of
  // the first entry or the closing CR LF of the second.
  fr.label_then_address = {{"FRMPDF_PDFTOHTMLLINK", "Télécharger PDFtoHTML : "},
                           {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
                            "Votre application pdftohtml.exe ne parvient pas au traitement.\r\n"
                            "Download Complex PDFtoHTML:\r\n"}};
  // The counts are lines, not breaks. The last entry has two breaks in its label, and the address
  // that follows the second one makes the third line.
  fr.multiline = {{"FRMPPREVIEW_INFINITE_LOOP", 2},
                  {"FRMPREVIEW_COMMONT_INTERVAL", 2},
                  {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE", 3}};
  // These two captions are padded in French only as far as their own texts go: "Image " has one
  // blank at its end and "Aide  " two. The check notes only whether an edge is blank; the number
  // of blanks is pinned by the exact texts above.
  fr.more_edge_blank_rows = {"FRM1_MENU_SIZE", "FRM1_MENU_HELP"};
  // The list must be complete, since CheckNames compares it with all rows that hold the name.
  // FRM1_MENU_NEWVERSION stands in the lists of the other four tables but not in this one, so the
  // French text of that row must not name the product.
  fr.product_name_rows = {"FRM1_MENU_ABOUT",
                          "FRM1_MENU_ALWAYSONTOP",
                          "FRM1_MENU_ASSOCIATECBRCBZ",
                          "FRM1_MENU_ASSOCIATEIMAGES",
                          "FRM1_MENU_ASSOCIATEALL",
                          "FRM1_MENUINITFULLSCREEN",
                          "FRM1POPUP_ALWAYSONTOP",
                          "FRMPDF_LABELPDFTOHTMLINFO",
                          "FRMPACK_PDFTOHTMLDESC",
                          "FRMPACK_PDFCREATOR",
                          "FRM4_DESCRIPTION3",
                          "FRM4_FACEBOOKLINK",
                          "NEW_FOLIVANT_VERSION_TITLE",
                          "NEW_FOLIVANT_VERSION",
                          "NEW_FOLIVANT_VERSION_CLOSEDOWN",
                          "EXIT",
                          "FRMFILEINFO_DONOTADDBANNER",
                          "FRMSTATS_1"};
  // "Actions" and "Aide  " both begin with "A", so the letter leads to the Actions menu only
  // because that caption comes first. CheckMenuBarLetters therefore also refuses a File caption
  // beginning with "A"; "Fichier" passes.
  fr.actions_caption_opens_by_a = true;
  // The label of this row is "Télécharger PDFtoHTML : ", with a blank before its colon. It is the
  // one exception; a text such as "maintenant?" shows the form the other French rows keep.
  fr.blank_before_punctuation_only_in = "FRMPDF_PDFTOHTMLLINK";
  tables.push_back(fr);

  TableRules de;
  de.code = "de";
  de.language = 5;
  // Capital Ö and Ü are listed but capital Ä is not, so a text that begins a word with Ä would be
  // reported until that letter is entered here.
  de.non_ascii = "ÖÜßäöü";
  de.never = "|\"";
  // FRM1_MENU_ROTATEALLHOTKEY is pinned here, and rotate_all_row_is_clockwise_only below makes
  // FRM1_MENU_ROTATEALLCLOCKWISE equal to it. Changing the wording of one therefore means changing
  // both rows in the table and the text in this list.
  de.exact = WithEnglishStatistics({
      {"FRM1_MENU_FILE", "Datei "},
      {"FRM1_MENU_ACTION", "Aktion"},
      {"FRM1_MENU_SIZE", "Bild  "},
      {"FRM1_MENU_MENUCONFIG", "Einstellungen"},
      {"FRM1_MENU_HELP", "Hilfe "},
      {"FRM1_MENU_NEWVERSION", "-Nächste Folivant Freigabe-"},
      {"FRM1_MENU_ABOUT", "Über Folivant..."},
      {"FRM1_TITLELOADING", " (LADEN)"},
      {"FRM1_TITLEROTATING", " (DREHEN)"},
      {"MSGBOXPRESENTATION_OPENING",
       "Diese Datei enthält eine Dia-Show. Abspielen? Anhalten mit Taste "},
      {"MSGBOXSTARTPRESENTATION", "Dia-Show abspielen"},
      {"FRMPDF_LABELPROGRESO", "Bilder gefunden: "},
      {"FRMPDF_LABELPROGRESO2", "Nachbearbeitung "},
      {"FRMPDF_EXTRACTINGFROM", "Bearbeite Bilder aus "},
      {"FRM1_MENU_ASKRATING_INFO1", "Bewertung: "},
      {"FRMSELECTFILES_SOURCE", " Quelle "},
      {"FRMSELECTFILES_LIST", " Dateiliste "},
      {"FRMCREATEFILE_CREATING", "Erstelle "},
      {"FRMCREATEFILE_ADDING", "Füge hinzu "},
      {"FRMCREATEFILE_ERROR", "Fehler beim Erstellen "},
      {"FRMCREATEFILE_CREATED", " Erfolgreich erstellt"},
      {"FRMPROGRESOIMPRESION_SENDINGTOPRINTER", "Sende zum Drucker "},
      {"FRMPROGRESOEXTRAER_EXTRACTING", "Entpacke "},
      {"FRMPROGRESOEXTRAER_TO", " nach "},
      {"FRMPROGRESOEXTRAER_ALLCOPIED", "Bilder erfolgreich entpackt nach "},
      {"FRMMSGBOX_NOPAGES",
       "Keine gültigen Dateien gefunden. Bitte prüfen Sie den ausgewählten Ordner"},
      {"FRMMSGBOX_NOTFOUND", " nicht gefunden"},
      {"FRMMSGBOX_OVERWRITEBOOKMARK", "Lesezeichen ersetzen "},
      {"FRMMSGBOX_OVERWRITEFAVORITE", "Lieblings-Ordner ersetzen "},
      {"FRMSEARCH_LABELRATING", "Bewertung:"},
      {"FRMIEXTRACT_EXTRACTRANGE", "Entpacke Bilder"},
      {"FRM1_WINAMPPREVIOUS", "Vorheriges"},
      {"FRM1_WINAMPNEXT", "Nächstes"},
      {"FRM1_WINAMPPLAY", "Abspielen"},
      {"FRM1_WINAMPPAUSE", "Pause"},
      {"FRM1_WINAMPSTOP", "Stop"},
      {"FRM1_WINAMPVOLUMEUP", "Lauter"},
      {"FRM1_WINAMPVOLUMEDOWN", "Leiser"},
      {"FRMPREVIEW_COMMONT_INTERVAL", "Gemeinsames \r\nIntervall"},
      {"FRMSEARCH_FILESFOUND", "Datei(en) gefunden:"},
      {"FRMPPREVIEW_INFINITE_LOOP", "Endlosschleife"},
      {"FRMIMPRIMIR_PRINTINPUTPAGES", "Diese Bilder drucken in der Reihenfolge: (X, Y...) "},
      {"FRMIMPRIMIR_PRINTTIP", "Tipp"},
      {"FRM1_MENU_ROTATEALLHOTKEY", "Alle im Uhrzeigersinn drehen"},
      {"FRM1_MENU_ROTATECLOCKWISE", "Im Uhrzeigersinn drehen"},
      {"FRMMSGBOX_FULLSCREENMULTIMONITOR", kEnglishMultiMonitor},
  });
  de.label_then_address = {{"FRMPDF_PDFTOHTMLLINK", "PDFtoHTML download: "},
                           {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
                            "Ihre pdftohtml erlaubt keine Complex Bearbeitung.\r\n"
                            "Download Complex PDFtoHTML:\r\n"}};
  // The endless-loop row is missing from this list because its German text is the single word
  // "Endlosschleife". The same row has two lines in the other four tables.
  de.multiline = {{"FRMPREVIEW_COMMONT_INTERVAL", 2}, {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE", 3}};
  // FRM1_MENU_FILE stands here because "Datei " is padded. FRMIMPRIMIR_PRINTINPUTPAGES ends with a
  // blank after its closing parenthesis, which the exact text above also demands.
  de.more_edge_blank_rows = {"FRM1_MENU_FILE", "FRM1_MENU_SIZE", "FRM1_MENU_HELP",
                             "FRMIMPRIMIR_PRINTINPUTPAGES"};
  de.product_name_rows = {"FRM1_MENU_ABOUT",
                          "FRM1_MENU_ALWAYSONTOP",
                          "FRM1_MENU_ASSOCIATECBRCBZ",
                          "FRM1_MENU_ASSOCIATEIMAGES",
                          "FRM1_MENU_ASSOCIATEALL",
                          "FRM1POPUP_ALWAYSONTOP",
                          "FRMPDF_LABELPDFTOHTMLINFO",
                          "FRMPACK_PDFTOHTMLDESC",
                          "FRMPACK_PDFCREATOR",
                          "FRM4_DESCRIPTION3",
                          "FRM4_FACEBOOKLINK",
                          "FRM1_MENU_NEWVERSION",
                          "NEW_FOLIVANT_VERSION_TITLE",
                          "NEW_FOLIVANT_VERSION",
                          "NEW_FOLIVANT_VERSION_CLOSEDOWN",
                          "FRMFILEINFO_DONOTADDBANNER",
                          "FRMSTATS_1",
                          "FRMSEARCH_STARTMANAGECB"};
  // In "Folivant-Banner" a hyphen and a letter follow the name, which CheckNames would otherwise
  // report as a form of its own.
  de.product_name_forms = {{"FRMFILEINFO_DONOTADDBANNER", "Folivant-Banner"}};
  de.rotate_all_row_is_clockwise_only = true;
  // "Datei " gives the letter D. The captions compared with it begin with A, B, E and H, and the
  // new-version caption begins with a hyphen, so none of them collides.
  de.file_letter_unique_on_menu_bar = true;
  tables.push_back(de);

  TableRules cz;
  cz.code = "cz";
  cz.language = 6;
  // Few letters with a caron are expected: š and ž are the only ones here. Texts such as
  // "Nekonecná" or "Tlacítko" are demanded in just that spelling, so putting in a č would fail
  // both this set and the exact text.
  cz.non_ascii = "ÁÍÚáéíóúýšž";
  cz.never = "|";
  // "Tiskni obrázky v poradí: (W,X,Y-Z,..)" ends without a blank, unlike the German, Serbian and
  // Dutch texts of the same row. That is why FRMIMPRIMIR_PRINTINPUTPAGES is missing from the Czech
  // edge-blank rows.
  cz.exact = WithEnglishStatistics({
      {"FRM1_MENU_FILE", "Soubor"},
      {"FRM1_MENU_ACTION", "Akce  "},
      {"FRM1_MENU_SIZE", "Obrázek"},
      {"FRM1_MENU_MENUCONFIG", "Nastavení"},
      {"FRM1_MENU_HELP", "Pomoc "},
      {"FRM1_MENU_NEWVERSION", "-Nová verze Folivant-"},
      {"FRM1_MENU_LANGUAGE", "Jazyk "},
      {"FRM1_MENU_ABOUT", "O Folivantu..."},
      {"FRMSEARCH_STARTMANAGECB", "Otevrit tento dialog pri startu Folivantu"},
      {"FRM1_TITLELOADING", " (NAHRÁVÁNÍ)"},
      {"FRM1_TITLEROTATING", " (OTÁCENÍ)"},
      {"FRMPPREVIEW_INFINITE_LOOP", "Nekonecná \r\nsmycka"},
      {"FRMPREVIEW_COMMONT_INTERVAL", "Bezný \r\ninterval"},
      {"MSGBOXPRESENTATION_OPENING",
       "Soubor pro prohlízení byl vytvoren. Chcete jen spustit? Zastavit jej lze stlacením "
       "klávesy "},
      {"FRMPDF_LABELPROGRESO", "Nalezené obrázky: "},
      {"FRMPDF_LABELPROGRESO2", "Následné zpracování "},
      {"FRMPDF_EXTRACTINGFROM", "Zpracování obrázku z "},
      {"FRM1_MENU_ASKRATING_INFO1", "Hodnocení: "},
      {"FRMCREATEFILE_CREATING", "Vytvárení "},
      {"FRMCREATEFILE_ADDING", "Pridávání "},
      {"FRMCREATEFILE_ERROR", "Chyba pri vytvárení "},
      {"FRMCREATEFILE_CREATED", " vytvárení úspesne dokonceno"},
      {"FRMPROGRESOIMPRESION_SENDINGTOPRINTER", "Zasílání na tiskárnu "},
      {"FRMPROGRESOEXTRAER_EXTRACTING", "Rozbalování "},
      {"FRMPROGRESOEXTRAER_TO", " do "},
      {"FRMPROGRESOEXTRAER_ALLCOPIED", "Obrázky úspesne rozbaleno do "},
      {"FRMMSGBOX_NOTFOUND", " nenalezen"},
      {"FRMMSGBOX_OVERWRITEBOOKMARK", "Prepiste zálozku "},
      {"FRMMSGBOX_OVERWRITEFAVORITE", "Prepiste oblíbené slozky "},
      {"FRMMSGBOX_NOPAGES", "Zádné soubory nenalezeny. Zkontroluj vybraný adresár"},
      {"FRMMSGBOX_FILECANNOTBEREAD", "Soubor nelze precíst"},
      {"FRMIEXTRACT_EXTRACTRANGE", "Rozbalit obrázky"},
      {"FRMMOUSECONFIG_BUTTON", "Tlacítko"},
      {"ALTERNATIVE", "Alternativa"},
      {"FRMSEARCH_FILESFOUND", "soubor(u) nalezeno"},
      {"FRMSEARCH_LABELRATING", "Hodnocení:"},
      {"FRMSELECTFILES_SOURCE", " Zdroj "},
      {"FRMSELECTFILES_LIST", " Seznam souboru "},
      {"FRMIMPRIMIR_PRINTINPUTPAGES", "Tiskni obrázky v poradí: (W,X,Y-Z,..)"},
      {"FRMIMPRIMIR_PRINTTIP", "Tip"},
      {"RENAMEALLSUFFIX", "Predpona souboru pri prejmenování (Predpona_01)"},
      {"FRM1_MENU_ROTATECLOCKWISE", "Otocit po smeru hodinových rucicek"},
      {"FRMMSGBOX_FULLSCREENMULTIMONITOR", kEnglishMultiMonitor},
  });
  cz.label_then_address = {{"FRMPDF_PDFTOHTMLLINK", "PDFtoHTML download: "},
                           {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
                            "Vas PDFto HTML neprovedl zpracovani.\r\n"
                            "Download Complex PDFtoHTML:\r\n"}};
  cz.multiline = {{"FRMPPREVIEW_INFINITE_LOOP", 2},
                  {"FRMPREVIEW_COMMONT_INTERVAL", 2},
                  {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE", 3}};
  // The File caption "Soubor" and the Image caption "Obrázek" carry no padding here, unlike their
  // German and Serbian counterparts, so only these three captions are added to the common list.
  cz.more_edge_blank_rows = {"FRM1_MENU_ACTION", "FRM1_MENU_LANGUAGE", "FRM1_MENU_HELP"};
  cz.product_name_rows = {"FRM1_MENU_ALWAYSONTOP",
                          "FRM1POPUP_ALWAYSONTOP",
                          "FRM1_MENU_ASSOCIATECBRCBZ",
                          "FRM1_MENU_ASSOCIATEIMAGES",
                          "FRM1_MENU_ASSOCIATEALL",
                          "FRMPDF_LABELPDFTOHTMLINFO",
                          "FRMPACK_PDFTOHTMLDESC",
                          "FRMPACK_PDFCREATOR",
                          "FRM4_DESCRIPTION3",
                          "FRM4_FACEBOOKLINK",
                          "FRM1_MENU_NEWVERSION",
                          "NEW_FOLIVANT_VERSION_TITLE",
                          "NEW_FOLIVANT_VERSION",
                          "NEW_FOLIVANT_VERSION_CLOSEDOWN",
                          "EXIT",
                          "FRMFILEINFO_DONOTADDBANNER",
                          "FRMSTATS_1",
                          "FRM1_MENU_ABOUT",
                          "FRMSEARCH_STARTMANAGECB"};
  // "Folivantu" has a letter directly behind the name. Without these entries CheckNames would
  // report both rows; with them it demands the inflected form instead.
  cz.product_name_forms = {{"FRM1_MENU_ABOUT", "Folivantu"},
                           {"FRMSEARCH_STARTMANAGECB", "Folivantu"}};
  // These rows are free in their wording as long as the given piece appears somewhere in them. The
  // search is exact in letter case, so "caps lock" would not satisfy the last entry.
  cz.contains = {{"FRM1_MENUWINAMPVISIBLE", "Winampu"},
                 {"FRM1_MENUWINAMPAUTOHIDE", "Autohide"},
                 {"FRM4_FACEBOOKLINK", "Facebooku"},
                 {"FRMPDF_7ZIPNECCESARY2", "7zip.exe"},
                 {"FRMPASSWORD_CAPSLOCK", "Caps Lock"}};
  // The rows listed are exactly those whose text holds ž. A new text with that letter must be
  // entered here, and a listed row that loses its last ž must be removed.
  cz.restricted_characters = {
      {"ž",
       {"FRMIEXTRACT_ADDCBPREFIX", "FRMMAIN_DESPLAZAMIENTOSUAVE", "FRMMAIN_REDUCEMARGINS",
        "FRMMAIN_REDUCEMARGINS2", "FRMMOUSECONFIG_DIFFERENTSIDECONFIG", "REASON_ENOENT", "REASON_ENOTDIR",
        "REASON_EISDIR", "REASON_ETXTBSY", "REASON_ENOTEMPTY", "REASON_EHOSTUNREACH"}}};
  // "Soubor" gives the letter S, while the captions compared with it begin with A, O, N, P and a
  // hyphen.
  cz.file_letter_unique_on_menu_bar = true;
  tables.push_back(cz);

  TableRules sb;
  sb.code = "sb";
  sb.language = 7;
  // The first character is the free-standing acute accent U+00B4, not part of a letter. It belongs
  // to the Latin-1 range and so passes the Windows-1252 test, and restricted_characters allows it
  // in a single row.
  sb.non_ascii = "´šž";
  sb.never = "|\"";
  // TURNIMAGETOOLTIPBOX is pinned here, and CheckRepeatedRows makes it equal to
  // FRM1_MENU_ROTATECLOCKWISE. "Rotiraj udesno" is therefore the required text of both rows,
  // although only one of them is listed.
  sb.exact = WithEnglishStatistics({
      {"FRM1_MENU_FILE", "Fajl  "},
      {"FRM1_MENU_ACTION", "Akcije"},
      {"FRM1_MENU_SIZE", "Slika "},
      {"FRM1_MENU_MENUCONFIG", "Konfiguracija"},
      {"FRM1_MENU_HELP", "Pomoc "},
      {"FRM1_MENU_LANGUAGE", "Jezik "},
      {"FRM1_MENU_NEWVERSION", "-Novi Folivant izdanje-"},
      {"FRM1_TITLELOADING", " (UCITAVANJE)"},
      {"FRM1_TITLEROTATING", " (ROTIRANJE)"},
      {"MSGBOXPRESENTATION_OPENING",
       "Ovaj fajl je kreiran kao slajdsou. Zelite li da ga startujete? Moci cete da ga "
       "zaustavite pritiskom na taster "},
      {"FRMCREATEFILE_CREATING", "Kreiranje "},
      {"FRMCREATEFILE_ADDING", "Dodavanje "},
      {"FRMCREATEFILE_ERROR", "Greska u kreiranju "},
      {"FRMCREATEFILE_CREATED", " kreiranje uspesno"},
      {"FRMPROGRESOIMPRESION_SENDINGTOPRINTER", "Slanje stampacu "},
      {"FRMPROGRESOEXTRAER_EXTRACTING", "Izdvajanje "},
      {"FRMPROGRESOEXTRAER_TO", " U "},
      {"FRMPROGRESOEXTRAER_ALLCOPIED", "Slike uspesno izdvojene u "},
      {"FRMPDF_LABELPROGRESO", "Pronadjene slike: "},
      {"FRMPDF_LABELPROGRESO2", "Dodatno obradjivanje "},
      {"FRMPDF_EXTRACTINGFROM", "Obradjivanje slika iz "},
      {"FRMSEARCH_FILESFOUND", "Fajl(ovi) pronadjen(i)"},
      {"FRMSEARCH_LABELRATING", "Ocena:"},
      {"FRMSEARCH_NOFOUND", "Fajl nije pronadjen"},
      {"FRM1_MENU_ASKRATING_INFO1", "Oceni: "},
      {"FRMMSGBOX_NOTFOUND", " nije pronadjeno"},
      {"FRMMSGBOX_OVERWRITEBOOKMARK", "Zameni obelezivac "},
      {"FRMIMPRIMIR_PRINTINPUTPAGES", "Stampaj ove slike po sledecem redosledu: (X, Y...) "},
      {"FRMIMPRIMIR_PRINTTIP", "Savet"},
      {"FRMIEXTRACT_EXTRACTRANGE", "Izdvoj slike"},
      {"FRMSELECTFILES_SOURCE", " Izvor "},
      {"FRMSELECTFILES_LIST", " Lista fajlova "},
      {"FRMSELECTFILES_REMOVEALL", "Ukloni sve"},
      {"FRMMOUSECONFIG_BUTTON", "Taster"},
      {"FRMMOUSECONFIG_SINGLECLICK", "Jednostruki klik:"},
      {"FRMMOUSECONFIG_DOUBLECLICK", "Dvostruki klik:"},
      {"TURNIMAGETOOLTIPBOX", "Rotiraj udesno"},
      {"RENAMEALLSUFFIX", "Upisi prefiks da preimenujes sve (prefiks_01)"},
      {"FRMPPREVIEW_INFINITE_LOOP", "Beskonacna \r\npetlja"},
      {"FRMPREVIEW_COMMONT_INTERVAL", "Uobicajeni \r\ninterval"},
      {"FRM1_MENU_MANGADOUBLEPAGE", "Manga nacin"},
      {"FRMMSGBOX_FULLSCREENMULTIMONITOR", kEnglishMultiMonitor},
  });
  sb.label_then_address = {{"FRMPDF_PDFTOHTMLLINK", "PDFtoHTML preuzimanje: "},
                           {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
                            "Vas PDFtoHTML ne dopusta slozene procese.\r\n"
                            "Download Complex PDFtoHTML:\r\n"}};
  sb.multiline = {{"FRMPPREVIEW_INFINITE_LOOP", 2},
                  {"FRMPREVIEW_COMMONT_INTERVAL", 2},
                  {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE", 3}};
  // Four of these are menu captions padded with blanks, such as "Fajl  " with two. The fifth is
  // the print-order prompt, whose text ends in "(X, Y...) ".
  sb.more_edge_blank_rows = {"FRM1_MENU_FILE", "FRM1_MENU_SIZE", "FRM1_MENU_LANGUAGE",
                             "FRM1_MENU_HELP", "FRMIMPRIMIR_PRINTINPUTPAGES"};
  sb.product_name_rows = {"FRM1_MENU_ABOUT",
                          "FRM1_MENU_ALWAYSONTOP",
                          "FRM1_MENU_ASSOCIATECBRCBZ",
                          "FRM1_MENU_ASSOCIATEIMAGES",
                          "FRM1_MENU_ASSOCIATEALL",
                          "FRM1POPUP_ALWAYSONTOP",
                          "FRMPDF_LABELPDFTOHTMLINFO",
                          "FRM4_DESCRIPTION3",
                          "FRM4_FACEBOOKLINK",
                          "FRM1_MENU_NEWVERSION",
                          "NEW_FOLIVANT_VERSION_TITLE",
                          "NEW_FOLIVANT_VERSION",
                          "NEW_FOLIVANT_VERSION_CLOSEDOWN",
                          "FRM_BOSSKEY",
                          "EXIT",
                          "FRMFILEINFO_DONOTADDBANNER",
                          "FRMSTATS_1",
                          "FRMPACK_PDFTOHTMLDESC",
                          "FRMPACK_PDFCREATOR",
                          "FRMSEARCH_STARTMANAGECB"};
  // Each of these forms joins an ending to the name with a hyphen. The rows named here are taken
  // out of the bare-name test, while all other Serbian rows must use the name alone.
  sb.product_name_forms = {{"FRMPACK_PDFTOHTMLDESC", "Folivant-u"},
                           {"FRMPACK_PDFCREATOR", "Folivant-u"},
                           {"FRMSEARCH_STARTMANAGECB", "Folivant-a"}};
  // The PDF printer row writes s both with and without its caron.
  sb.contains = {{"FRMPACK_PDFCREATOR", "štampa"}, {"FRMPACK_PDFCREATOR", "stampa"}};
  // One row may stand under several characters: FRMIEXTRACT_IMPROVEIMAGE has to hold š, ž and the
  // acute accent. Each character is compared on its own with all rows of the table, so a change to
  // such a text can touch more than one of these lists.
  sb.restricted_characters = {
      {"š",
       {"FRM1_MENUSALTOLINEASETTINGS", "FRMPACK_PDFCREATOR", "FRMSELECTFILES_TITLE",
        "FRMIEXTRACT_IMPROVEIMAGE", "REASON_EIO", "REASON_ENFILE", "REASON_EMFILE", "REASON_ENOSPC",
        "REASON_EMLINK", "REASON_ELOOP"}},
      {"ž",
       {"FRMIEXTRACT_IMPROVEIMAGE", "FRMMAIN_REDUCEMARGINS", "FRMMAIN_REDUCEMARGINS2", "REASON_EOPNOTSUPP"}},
      {"´", {"FRMIEXTRACT_IMPROVEIMAGE"}}};
  // Each pair must differ in the table itself. The exact texts above already fix the second row of
  // each pair, "Ukloni sve" and "Manga nacin", so what this adds is that the first row must not
  // take the same wording.
  sb.distinct = {{"FRMSELECTFILES_REMOVE", "FRMSELECTFILES_REMOVEALL"},
                 {"FRM1_MENU_DOUBLEPAGE2", "FRM1_MENU_MANGADOUBLEPAGE"}};
  // "Fajl  " gives the letter F, while the captions compared with it begin with A, S, K, P and a
  // hyphen.
  sb.file_letter_unique_on_menu_bar = true;
  tables.push_back(sb);

  TableRules ne;
  ne.code = "ne";
  ne.language = 8;
  // The last character is the ellipsis U+2026, which Windows-1252 holds among the characters
  // beyond Latin-1. Texts that need three dots, such as "(X, Y...) ", spell them with full stops,
  // because restricted_characters below leaves the single character to one row.
  ne.non_ascii = "èéëï…";
  ne.never = "|\"";
  // Given without WithEnglishStatistics, so the statistics labels may be worded freely. They still
  // have to keep a blank at an edge through kCommonEdgeBlankRows, and FRMSTATS_1 still has to name
  // the product through product_name_rows.
  ne.exact = {
      {"FRMPPREVIEW_INFINITE_LOOP", "Oneindige \r\nlus"},
      {"FRMPREVIEW_COMMONT_INTERVAL", "Common \r\nInterval"},
      {"MSGBOXPRESENTATION_OPENING",
       "Dit bestand is aangemaakt als een diapresentatie. Wilt u het nu afspelen? U kunt "
       "het stoppen door op "},
      {"FRM1_TITLELOADING", " (LADEN)"},
      {"FRM1_TITLEROTATING", " (ROTEREN)"},
      {"FRM1_MENU_FILE", "Bestand"},
      {"FRM1_MENU_SIZE", "Beeld "},
      {"FRM1_MENU_LANGUAGE", "Taal  "},
      {"FRM1_MENU_HELP", "Help  "},
      {"FRM1_MENU_EXIT", "Exit"},
      {"FRMPDF_LABELPROGRESO", "Gevonden afbeeldingen: "},
      {"FRMPDF_LABELPROGRESO2", "Nabewerking "},
      {"FRMPDF_EXTRACTINGFROM", "Afbeeldingen verwerken van "},
      {"FRMSEARCH_FILESFOUND", "bestand(en) gevonden"},
      {"FRMSEARCH_LABELRATING", "Waardering:"},
      {"FRMSEARCH_LABELORDENAR", "Resultaten sorteren "},
      {"FRM1_MENU_ASKRATING_INFO1", "Waardering: "},
      {"FRMMOUSECONFIG_BUTTON", "Muisknop"},
      {"FRMMOUSECONFIG_SINGLECLICK", "Enkele klik:"},
      {"FRMMOUSECONFIG_DOUBLECLICK", "Dubbele klik:"},
      {"ALTERNATIVE", "Alternatief"},
      {"EXIT", "Exit"},
      {"FRMSELECTFILES_SOURCE", " Bron "},
      {"FRMSELECTFILES_LIST", " Bestandenlijst "},
      {"FRMCREATEFILE_CREATING", "Creëren "},
      {"FRMCREATEFILE_ADDING", "Toevoegen "},
      {"FRMCREATEFILE_ERROR", "Fout bij creëren "},
      {"FRMCREATEFILE_CREATED", " met succes gecreëerd"},
      {"FRMPROGRESOIMPRESION_SENDINGTOPRINTER", "Naar de printer sturen "},
      {"FRMPROGRESOEXTRAER_EXTRACTING", "Uitpakken "},
      {"FRMPROGRESOEXTRAER_TO", " naar "},
      {"FRMPROGRESOEXTRAER_ALLCOPIED", "Afbeeldingen met succes uitgepakt naar "},
      {"FRMIEXTRACT_EXTRACTRANGE", "Afbeeldingen uitpakken"},
      {"FRMIMPRIMIR_PRINTINPUTPAGES", "Druk de afbeeldingen af in deze volgorde: (X, Y...) "},
      {"FRMIMPRIMIR_PRINTTIP", "Tip"},
      {"FRMMSGBOX_NOPAGES", "Geen bestanden gevonden. Controleer de geselecteerde bronmap"},
      {"FRMMSGBOX_NOTFOUND", " niet gevonden"},
      {"FRMMSGBOX_FILECANNOTBEREAD", "Bestand kan niet worden gelezen"},
      {"FRMMSGBOX_OVERWRITEBOOKMARK", "Bladwijzer overschrijven "},
      {"FRMMSGBOX_FULLSCREENMULTIMONITOR", kEnglishMultiMonitor},
      {"FRMIEXTRACT_ADDCUSTOMPREFIX", "Add custom prefix:"},
      {"FRM1_MENU_ROTATEALLCLOCKWISE", "Roteer alles met de klok mee"},
      {"FRM1_MENU_ROTATECLOCKWISE", "Roteer met de klok mee"},
  };
  // The first label is the same as in the German and Czech rules. The second is an English
  // sentence in this table, and its middle line is the one CheckFixedForms asks for in all five.
  ne.label_then_address = {{"FRMPDF_PDFTOHTMLLINK", "PDFtoHTML download: "},
                           {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
                            "Complex PDFtoHTML selected does not allow Complex processing.\r\n"
                            "Download Complex PDFtoHTML:\r\n"}};
  ne.multiline = {{"FRMPPREVIEW_INFINITE_LOOP", 2},
                  {"FRMPREVIEW_COMMONT_INTERVAL", 2},
                  {"FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE", 3}};
  ne.more_edge_blank_rows = {"FRM1_MENU_SIZE", "FRM1_MENU_LANGUAGE", "FRM1_MENU_HELP",
                             "FRMIMPRIMIR_PRINTINPUTPAGES"};
  ne.product_name_rows = {"FRM1_MENU_ABOUT",
                          "FRM1_MENU_ALWAYSONTOP",
                          "FRM1_MENU_ASSOCIATECBRCBZ",
                          "FRM1_MENU_ASSOCIATEIMAGES",
                          "FRM1_MENU_ASSOCIATEALL",
                          "FRM1_MENUINITFULLSCREEN",
                          "FRM1POPUP_ALWAYSONTOP",
                          "FRMPDF_LABELPDFTOHTMLINFO",
                          "FRMPACK_PDFTOHTMLDESC",
                          "FRMPACK_PDFCREATOR",
                          "FRM4_DESCRIPTION3",
                          "FRM4_FACEBOOKLINK",
                          "FRM1_MENU_NEWVERSION",
                          "NEW_FOLIVANT_VERSION_TITLE",
                          "NEW_FOLIVANT_VERSION",
                          "NEW_FOLIVANT_VERSION_CLOSEDOWN",
                          "FRMFILEINFO_DONOTADDBANNER",
                          "FRMSTATS_1",
                          "FRMSEARCH_STARTMANAGECB"};
  // Both forms join a word to the name with a hyphen and would otherwise be reported by
  // CheckNames. The match is exact in letter case: "Folivant-banner" here, but "Folivant-Banner"
  // in the German rules.
  ne.product_name_forms = {{"FRM4_DESCRIPTION3", "Folivant-website"},
                           {"FRMFILEINFO_DONOTADDBANNER", "Folivant-banner"}};
  ne.contains = {{"FRM1_MENUWINAMP", "Winamp/MediaPlayer/Spotify"},
                 {"FRMMSGBOX_WINAMPNOTOPENED", "Winamp/Media Player/Spotify"},
                 {"FRM1_MENUWINAMPAUTOHIDEEVENTS", "Winamp/Spotify"},
                 {"FRMMOUSECONFIG_LEFTSIDE", "side"},
                 {"FRMPDF_7ZIPNECCESARY2", "7z.exe"},
                 {"FRMMSGBOX_WINRARNECCESARY", "RAR.exe"},
                 {"FRMPDF_PDFTOHTMLNECCESARY", "PDFtoHTML.exe"}};
  // The blank behind the word is part of what is compared, so a text beginning with "Adding" would
  // not pass.
  ne.starts_with = {{"FRMIEXTRACT_ADDCBPREFIX", "Add "},
                    {"FRMIEXTRACT_ADDCBPREFIX2", "Add "},
                    {"FRMIEXTRACT_ADDCBPREFIX3", "Add "}};
  // The one ellipsis character ends the enumeration of what the program shows.
  ne.restricted_characters = {{"…", {"FRM4_DESCRIPTION2"}}};
  // With this set, FRM1_MENU_ROTATEALLHOTKEY must read "Roteer alles met de klok mee" as well.
  // file_letter_unique_on_menu_bar stays false for this table: "Bestand" and "Beeld " both begin
  // with B, so turning it on would report FRM1_MENU_SIZE.
  ne.rotate_all_row_is_clockwise_only = true;
  tables.push_back(ne);

  return tables;
}

// ---------------------------------------------------------------------------
// Text helpers.

std::u32string DecodeUtf8(std::string_view s) {
  // Decodes by the length that the lead byte announces and expects well-formed UTF-8. For é, the
  // bytes C3 A9 give 3 from the first byte, and 3 shifted by six bits plus 0x29 gives 0xE9, which
  // is U+00E9.
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The number of bytes that follow the lead byte: none below 0x80, one below 0xE0, two below
    // 0xF0, otherwise three.
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    // The mask keeps only the payload bits of the lead byte. For the three-byte ellipsis E2 80 A6
    // this leaves 2, and the two following bytes then bring it to 0x2026.
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // The second condition keeps a sequence cut short at the end of the text from being read past
    // its last byte.
    for (int k = 1; k <= extra && i + k < s.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out.push_back(c);
    // Steps over the whole sequence, the lead byte included. At a sequence cut short this may move
    // past the end, which simply ends the loop.
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// The characters that Windows-1252 holds beyond ASCII and Latin-1 (its bytes
// 0x80 to 0x9F).
constexpr char32_t kWindows1252Extras[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                           0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                           0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

// The gap from 0x7F to 0x9F holds control characters in Unicode and is refused. The characters
// that Windows-1252 encodes with the bytes 0x80 to 0x9F have other code points and are looked up
// in the list. Tab, CR and LF are refused too, which is why CheckEveryText skips the two
// line-break characters before asking.
bool PrintableInWindows1252(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return true;
  if (c >= 0xA0 && c <= 0xFF) return true;
  return std::find(std::begin(kWindows1252Extras), std::end(kWindows1252Extras), c) !=
         std::end(kWindows1252Extras);
}

// Turns a character back into UTF-8 for the problem messages. Three bytes suffice: the characters
// handed in have either passed PrintableInWindows1252 or come from the non_ascii rules, and the
// highest of them lie far below U+10000. U+2026 becomes E2 80 A6.
std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Gives one line more than there are breaks, so the result is never empty and a caller may take
// its last element. "Boucle \r\ninfinie" gives "Boucle " and "infinie", with the blank kept; an
// empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The next search starts two characters on, behind both CR and LF. A single CR or LF does not
  // split and stays inside its line; CheckEveryText reports it separately.
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  // When the text ends with a break, start equals its length, and substr then returns an empty
  // last line instead of throwing.
  lines.push_back(text.substr(start));
  return lines;
}

// Knows only the 26 letters in both cases, whatever the locale. The bytes of an accented letter in
// UTF-8 are not letters to it, so a File caption that began with one would be reported by
// CheckMenuBarLetters.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Accepts the constexpr arrays as well as vectors and copies each key into a string. The set drops
// repeated keys and forgets their order, so it answers only which keys are present.
template <typename Range>
std::set<std::string> ToSet(const Range& keys) {
  return std::set<std::string>(std::begin(keys), std::end(keys));
}

// The set is sorted, so a message lists its keys alphabetically and not in table order. An empty
// set is written as "none" to keep sentences such as "missing at ..., expected none" readable.
std::string Describe(const std::set<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) out += (out.empty() ? "" : ", ") + key;
  return out.empty() ? "none" : out;
}

// ---------------------------------------------------------------------------
// The checker.

class TableChecker {
 public:
  // The checker keeps references to the rules and rows and the pointer to the English rows, so all
  // three must outlive it; the tests build it and call Run in one expression. A null english turns
  // off the two comparisons with the English table, in CheckAddresses and CheckNames.
  TableChecker(const TableRules& rules, const std::vector<ParsedTextRow>& rows,
               const std::vector<ParsedTextRow>* english)
      : rules_(rules), rows_(rows), english_(english) {
    // If a key stood in the table twice, the later text would take its place in the map. Checks
    // that go through rows_ would still see both rows, while lookups through Text would see only
    // the last.
    for (const ParsedTextRow& row : rows) texts_[row.key] = row.text;
  }

  // Runs all the groups even when an early one has found something, so one run shows every
  // problem. The groups share only problems_ and the text map filled by the constructor, so their
  // order decides nothing but the order of the messages. The list is not cleared, so Run is meant
  // to be called once per checker.
  std::vector<std::string> Run() {
    CheckKeys();
    CheckEveryText();
    CheckExactTexts();
    CheckAddresses();
    CheckFixedForms();
    CheckRepeatedRows();
    CheckNames();
    CheckMenuBarLetters();
    return problems_;
  }

 private:
  // Builds messages such as "fr.tbl CANCEL: ...". Findings about the table as a whole pass a word
  // in parentheses, such as "(rows)" or "(texts)", in place of a key, so they cannot be taken for
  // a row.
  void Problem(std::string_view key, const std::string& what) {
    problems_.push_back(std::string(rules_.code) + ".tbl " + std::string(key) + ": " + what);
  }

  // The text of `key`, or nullptr when the table lacks it (reported once by
  // CheckKeys).
  const std::string* Text(std::string_view key) const {
    // The map compares plain strings, so the view has to be copied for the lookup. The pointer
    // returned stays valid for the life of the checker, because texts_ does not change after the
    // constructor.
    const auto found = texts_.find(std::string(key));
    return found == texts_.end() ? nullptr : &found->second;
  }

  void CheckKeys() {
    // Expected are the shared list followed by the appended rows, so an appended row that stands
    // among the shared ones is wrong even if no key is missing.
    std::vector<std::string> expected = TranslationRowList();
    expected.insert(expected.end(), std::begin(kAppendedRows), std::end(kAppendedRows));
    std::vector<std::string> actual;
    for (const ParsedTextRow& row : rows_) actual.push_back(row.key);
    // Leaving here also skips the test for absent keys. Nothing is lost by that: the expected list
    // contains none of them, so a table equal to it cannot hold one.
    if (actual == expected) return;
    std::set<std::string> missing, extra;
    const std::set<std::string> want = ToSet(expected), have = ToSet(actual);
    // Both differences are taken over sorted sets, as set_difference requires. They tell a dropped
    // row from an added one, where comparing positions would report every row behind the first
    // gap.
    std::set_difference(want.begin(), want.end(), have.begin(), have.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(have.begin(), have.end(), want.begin(), want.end(),
                        std::inserter(extra, extra.end()));
    if (!missing.empty()) Problem("(rows)", "missing keys: " + Describe(missing));
    if (!extra.empty()) Problem("(rows)", "keys that do not belong: " + Describe(extra));
    if (missing.empty() && extra.empty()) {
      for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
          Problem(actual[i], "out of order at row " + std::to_string(i + 1) + ", where " +
                                 expected[i] + " belongs");
          break;
        }
      }
    }
    // A key left out on purpose that turns up again is already among the keys that do not belong.
    // This second message says why it may not be there.
    for (std::string_view absent : kAbsentKeys) {
      if (Text(absent)) Problem(absent, "must be absent so that the windows hide its use");
    }
  }

  void CheckEveryText() {
    // One pass over the rows collects what the table really holds: characters used, rows with
    // breaks, rows with blank edges and empty rows. Each collection is compared with the rules
    // after the loop, so that something lost is noticed as well as something added.
    std::set<char32_t> used;
    std::set<std::string> multiline, edge_blanks, empty;
    std::map<std::string, int> line_counts;
    for (const ParsedTextRow& row : rows_) {
      const std::string& text = row.text;
      for (char32_t c : DecodeUtf8(text)) {
        // Line breaks are judged further down as pairs, and PrintableInWindows1252 would refuse
        // both characters.
        if (c == '\r' || c == '\n') continue;
        if (!PrintableInWindows1252(c)) {
          // At least four hexadecimal digits are written, so the character with the bytes C4 80
          // appears as U+0100. The decoder yields at most 21 bits, six digits, which fits the
          // buffer with room to spare.
          char code[16];
          std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
          Problem(row.key, std::string("character ") + code + " lies outside Windows-1252");
        } else if (c > 0x7E) {
          // A character outside Windows-1252 has its own message and is kept out of this set, so
          // that it does not also appear as a difference from the expected repertoire.
          used.insert(c);
        }
      }
      for (size_t i = 0; i < text.size(); ++i) {
        // A CR counts as alone unless an LF follows, and an LF unless a CR stands before it. In
        // "a\nb" the LF is reported because "a" precedes it. The tests for the first and last
        // position come first, so neither index leaves the text.
        const bool lone_cr = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
        const bool lone_lf = text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
        if (lone_cr || lone_lf) Problem(row.key, "line break that is not CR LF");
      }
      if (text.find("\r\n") != std::string::npos) {
        multiline.insert(row.key);
        line_counts[row.key] = static_cast<int>(SplitLines(text).size());
        // A break at an edge would add an empty line that the window shows. It would count as a
        // line, so the number in multiline could match by accident and would not reveal it.
        if (text.starts_with("\r\n") || text.ends_with("\r\n")) {
          Problem(row.key, "begins or ends with a line break");
        }
      }
      // Tab and "&" are refused in every table, and the characters in never in addition to them.
      // The search is for single bytes, which is reliable for ASCII because no byte of a longer
      // UTF-8 sequence lies below 0x80.
      for (char bad : std::string("\t&") + std::string(rules_.never)) {
        if (text.find(bad) != std::string::npos) {
          Problem(row.key, std::string("holds the forbidden character '") + bad + "'");
        }
      }
      if (text.empty()) empty.insert(row.key);
      // The test for an empty text must come first, since front and back are undefined on an empty
      // string. Only the ordinary blank counts; a no-break space is made of other bytes.
      if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) edge_blanks.insert(row.key);
    }

    std::set<char32_t> expected_used;
    for (char32_t c : DecodeUtf8(rules_.non_ascii)) expected_used.insert(c);
    // Equality is asked for, so the message gives both sets in full. They are ordered by code
    // point, which lets the two strings be compared by eye.
    if (used != expected_used) {
      std::string have, want;
      for (char32_t c : used) have += EncodeUtf8(c);
      for (char32_t c : expected_used) want += EncodeUtf8(c);
      Problem("(texts)", "characters beyond ASCII are \"" + have + "\", expected \"" + want + "\"");
    }

    std::set<std::string> expected_multiline;
    for (const auto& [key, lines] : rules_.multiline) {
      expected_multiline.insert(std::string(key));
      // The number of lines is compared only for rows that do hold a break. A listed row without
      // one is left to the set comparison below, which would otherwise be joined by a second
      // message about zero lines.
      if (multiline.count(std::string(key)) && line_counts[std::string(key)] != lines) {
        Problem(key, "has " + std::to_string(line_counts[std::string(key)]) + " lines, expected " +
                         std::to_string(lines));
      }
    }
    if (multiline != expected_multiline) {
      Problem("(texts)", "rows with line breaks are " + Describe(multiline) + ", expected " +
                             Describe(expected_multiline));
    }

    // Exactly this one row is empty. A second empty text points to a translation left open, and
    // filling this one is reported too, with "none" as what was found.
    if (empty != std::set<std::string>{"RIGHTCLICKTOCONFIGURE"}) {
      Problem("(texts)", "empty texts are " + Describe(empty) + ", expected RIGHTCLICKTOCONFIGURE");
    }

    // The rows common to all tables and the table's own padded captions together must be the
    // complete list. A row may have its blank at either edge here; which edge it must be, and that
    // it is a single one, is left to CheckFixedForms and the exact texts.
    std::set<std::string> expected_edges = ToSet(kCommonEdgeBlankRows);
    for (std::string_view key : rules_.more_edge_blank_rows)
      expected_edges.insert(std::string(key));
    if (edge_blanks != expected_edges) {
      std::set<std::string> lost, added;
      // Lost and added blanks are named separately, because either one alone makes the sets
      // differ. Adding a blank to FRM1_MENU_PRINT, for instance, gives "none" for the lost ones
      // and that key for the unexpected ones.
      std::set_difference(expected_edges.begin(), expected_edges.end(), edge_blanks.begin(),
                          edge_blanks.end(), std::inserter(lost, lost.end()));
      std::set_difference(edge_blanks.begin(), edge_blanks.end(), expected_edges.begin(),
                          expected_edges.end(), std::inserter(added, added.end()));
      Problem("(texts)", "blank lost at the edge of " + Describe(lost) +
                             "; unexpected blank at the edge of " + Describe(added));
    }

    // Each character is searched for as its complete UTF-8 sequence, so š and ž, which share their
    // first byte, are not confused. A row that should hold the character but does not makes the
    // sets differ just as an unlisted one does.
    for (const auto& [character, allowed_rows] : rules_.restricted_characters) {
      std::set<std::string> holding;
      for (const ParsedTextRow& row : rows_) {
        if (row.text.find(character) != std::string::npos) holding.insert(row.key);
      }
      if (holding != ToSet(allowed_rows)) {
        Problem("(texts)", "\"" + std::string(character) + "\" stands in " + Describe(holding) +
                               ", expected " + Describe(ToSet(allowed_rows)));
      }
    }

    // An empty key means that the rule is off, not that no exception exists. Only the French rules
    // set it, so the other four tables may hold a blank before these marks without a report.
    if (!rules_.blank_before_punctuation_only_in.empty()) {
      for (const ParsedTextRow& row : rows_) {
        if (row.key == rules_.blank_before_punctuation_only_in) continue;
        // Each mark is searched for together with the blank before it, and substr(1) drops that
        // blank again for the message. Semicolons are not looked at.
        for (std::string_view mark : {" :", " ?", " !"}) {
          if (row.text.find(mark) != std::string::npos) {
            Problem(row.key, "blank before \"" + std::string(mark.substr(1)) + "\"");
          }
        }
      }
    }
  }

  void CheckExactTexts() {
    // A row the table lacks is passed over in this method, because CheckKeys has already named it.
    // Comparison is byte for byte, so blanks at the ends, letter case and accents all count.
    for (const auto& [key, want] : rules_.exact) {
      const std::string* text = Text(key);
      if (text && *text != want) {
        Problem(key, "is \"" + *text + "\", expected \"" + std::string(want) + "\"");
      }
    }
    // A key may come up several times with different words, and each of them must be found. The
    // Serbian FRMPACK_PDFCREATOR uses this to demand "štampa" and "stampa" in the same text.
    for (const auto& [key, want] : rules_.contains) {
      const std::string* text = Text(key);
      if (text && text->find(want) == std::string::npos) {
        Problem(key, "should hold \"" + std::string(want) + "\"");
      }
    }
    for (const auto& [key, want] : rules_.starts_with) {
      const std::string* text = Text(key);
      if (text && !text->starts_with(want)) {
        Problem(key, "should begin with \"" + std::string(want) + "\"");
      }
    }
  }

  // The converter's download page closes two texts, and the same address
  // stands in every table.
  void CheckAddresses() {
    // Collects the addresses found, so that one set shows both whether the rows of this table
    // agree and whether they agree with the English table.
    std::set<std::string> addresses;
    for (const auto& [key, label] : rules_.label_then_address) {
      const std::string* text = Text(key);
      if (!text) continue;
      if (!text->starts_with(label)) {
        Problem(key, "should begin with \"" + std::string(label) + "\"");
        // Without the expected label there is no known place where the address begins. Going on
        // could also make substr throw, when the text is shorter than the label.
        continue;
      }
      const std::string address = text->substr(label.size());
      // Only the beginning and the end of the address are fixed here, along with the absence of
      // blanks and breaks inside it. The comparison with the English table below covers the part
      // in between.
      if (!address.starts_with("http") || !address.ends_with("/toolslinks") ||
          address.find_first_of(" \r\n") != std::string::npos) {
        Problem(key, "should end with the tools page address, not \"" + address + "\"");
      }
      // An address with a wrong form is entered as well. It may then bring further messages about
      // rows that differ, which all come from the same text.
      addresses.insert(address);
    }
    if (addresses.size() > 1) Problem("(addresses)", "the tools page address differs between rows");
    // The English address is taken from the last line of a single row, the one with three lines,
    // so that text must keep its address on a line of its own. With several differing addresses
    // only the first in sorted order is compared; the disagreement itself has been reported above.
    if (english_ && !addresses.empty()) {
      for (const ParsedTextRow& row : *english_) {
        if (row.key != "FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE") continue;
        const std::string english_address = SplitLines(row.text).back();
        if (*addresses.begin() != english_address) {
          Problem("(addresses)", "tools page address differs from the English table's \"" +
                                     english_address + "\"");
        }
      }
    }
    if (const std::string* text = Text("FRMPDF_7ZIPNECCESARY")) {
      const size_t open = text->find('(');
      // Each search starts where the one before it succeeded, so the order must be opening
      // parenthesis, site, closing parenthesis. A text naming the site before the parenthesis
      // fails, even though all three pieces are in it.
      const size_t site = text->find("www.7-zip.org", open == std::string::npos ? 0 : open);
      const size_t close = text->find(')', site == std::string::npos ? 0 : site);
      if (open == std::string::npos || site == std::string::npos || close == std::string::npos) {
        Problem("FRMPDF_7ZIPNECCESARY", "should name the 7-Zip web site in parentheses");
      }
    }
  }

  // Forms that the windows rely on when they join, compare or trim texts.
  void CheckFixedForms() {
    for (std::string_view key : kLeadingBlankRows) {
      const std::string* text = Text(key);
      // More than one character is needed, so a text that is nothing but a blank fails. " à "
      // passes: a blank comes first and the first byte of à second. A doubled blank fails at the
      // second position.
      if (text && !(text->size() > 1 && (*text)[0] == ' ' && (*text)[1] != ' ')) {
        Problem(key, "must begin with exactly one blank");
      }
    }
    for (std::string_view key : kTrailingBlankRows) {
      const std::string* text = Text(key);
      // The mirror image of the test above, looking at the last two bytes. The length test comes
      // first so that size minus two cannot fall below zero.
      if (text && !(text->size() > 1 && text->back() == ' ' && (*text)[text->size() - 2] != ' ')) {
        Problem(key, "must end with exactly one blank");
      }
    }
    if (const std::string* text = Text("FRM1_TITLELOADING")) {
      // Only the ASCII small letters are looked for. The bytes of an accented capital lie outside
      // that range, so the Czech " (NAHRÁVÁNÍ)" counts as being in capitals.
      const bool capitals =
          std::none_of(text->begin(), text->end(), [](char c) { return c >= 'a' && c <= 'z'; });
      if (!text->starts_with(" (") || !text->ends_with(")") || !capitals) {
        Problem("FRM1_TITLELOADING", "must be a blank and a word in capitals in parentheses");
      }
    }
    for (std::string_view key : {"FRMMSGBOX_FILECANNOTBEREAD", "FRMMSGBOX_NOPAGES"}) {
      const std::string* text = Text(key);
      if (text && text->ends_with(".")) Problem(key, "must not end with a full stop");
    }
    // The colon must be the very last character, so "Notation: " would fail here. The similar
    // FRM1_MENU_ASKRATING_INFO1 needs colon and blank, which is why the French texts "Notation:"
    // and "Note: " end differently.
    if (const std::string* text = Text("FRMSEARCH_LABELRATING"); text && !text->ends_with(":")) {
      Problem("FRMSEARCH_LABELRATING", "must end with a colon");
    }
    if (const std::string* text = Text("FRM1_MENU_ASKRATING_INFO1");
        text && !text->ends_with(": ")) {
      Problem("FRM1_MENU_ASKRATING_INFO1", "must end with a colon and a blank");
    }
    // An opening parenthesis is taken as the sign of the syntax. FRMIMPRIMIR_PRINTINPUTPAGES is
    // the row that does show it, as in "(X, Y...) ", and it is not tested here.
    if (const std::string* text = Text("FRMIEXTRACT_EXTRACTRANGE");
        text && text->find('(') != std::string::npos) {
      Problem("FRMIEXTRACT_EXTRACTRANGE", "must not show the page-list syntax itself");
    }
    if (const std::string* text = Text("FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE")) {
      // The middle line is the same English text in every table. The first line is free here, and
      // the last one, the address, is examined by CheckAddresses.
      const std::vector<std::string> lines = SplitLines(*text);
      if (lines.size() != 3 || lines[1] != "Download Complex PDFtoHTML:") {
        Problem("FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
                "must be three lines with \"Download Complex PDFtoHTML:\" in the middle");
      }
    }
  }

  void CheckRepeatedRows() {
    // Compares two rows of the same table. If either is missing nothing is said, because CheckKeys
    // has reported the gap.
    auto same = [&](std::string_view key, std::string_view source) {
      const std::string* a = Text(key);
      const std::string* b = Text(source);
      if (a && b && *a != *b) Problem(key, "must repeat the text of " + std::string(source));
    };
    // The three pairs hold for every table. A translator who rewords one row of a pair must reword
    // the other in the same edit.
    same("TURNIMAGETOOLTIPBOX", "FRM1_MENU_ROTATECLOCKWISE");
    same("FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED", "FRMMSGBOX_NOPAGESINCOMPRFILE");
    same("NEW_FOLIVANT_VERSION_CLOSEDOWN", "NEW_FOLIVANT_VERSION");
    const std::string* all_row = Text("FRM1_MENU_ROTATEALLHOTKEY");
    const std::string* clockwise = Text("FRM1_MENU_ROTATEALLCLOCKWISE");
    // The equality of the texts is itself compared with the flag. When the flag is true, as for
    // German and Dutch, differing texts are the problem; when it is false, as for French, Czech
    // and Serbian, equal texts are, because the row must then name both directions.
    if (all_row && clockwise &&
        (*all_row == *clockwise) != rules_.rotate_all_row_is_clockwise_only) {
      Problem("FRM1_MENU_ROTATEALLHOTKEY", rules_.rotate_all_row_is_clockwise_only
                                               ? "must repeat FRM1_MENU_ROTATEALLCLOCKWISE"
                                               : "must name both directions");
    }
    // Only the Serbian rules name such pairs. The message is filed under the first row of the pair
    // and names the second.
    for (const auto& [a, b] : rules_.distinct) {
      const std::string* ta = Text(a);
      const std::string* tb = Text(b);
      if (ta && tb && *ta == *tb) Problem(a, "must differ from " + std::string(b));
    }
  }

  void CheckNames() {
    // Gathers every row that holds the name, spelled with its capital. The form of the name is
    // judged row by row in the loop, the list of rows as a whole after it.
    std::set<std::string> naming;
    for (const ParsedTextRow& row : rows_) {
      if (row.text.find("Folivant") == std::string::npos) continue;
      naming.insert(row.key);
      bool inflected = false;
      // The whole list is gone through, since a row could be given more than one form and would
      // then have to hold each.
      for (const auto& [key, form] : rules_.product_name_forms) {
        if (key != row.key) continue;
        inflected = true;
        if (row.text.find(form) == std::string::npos) {
          Problem(row.key, "should name the product as \"" + std::string(form) + "\"");
        }
      }
      // A row with an agreed form is not tested further, so a second mention of the name in the
      // same text may take whatever form it likes.
      if (inflected) continue;
      for (size_t at = row.text.find("Folivant"); at != std::string::npos;
           at = row.text.find("Folivant", at + 1)) {
        // Eight is the length of "Folivant", so this is the character just behind the name.
        // "Folivantu" is caught by the letter there, "Folivant-a" by a hyphen with a letter after
        // it. In "Folivant..." or "Folivant izdanje" neither is the case, and a hyphen that only
        // closes a caption passes as well.
        const size_t after = at + 8;
        const bool joined = after < row.text.size() && row.text[after] == '-' &&
                            after + 1 < row.text.size() && IsAsciiLetter(row.text[after + 1]);
        if (joined || (after < row.text.size() && IsAsciiLetter(row.text[after]))) {
          Problem(row.key, "names the product in a form of its own");
        }
      }
    }
    // A row that drops the name is reported as much as one that brings it in, so a translation
    // that leaves the product out needs a change to product_name_rows.
    if (naming != ToSet(rules_.product_name_rows)) {
      Problem("(texts)", "rows naming the product are " + Describe(naming) + ", expected " +
                             Describe(ToSet(rules_.product_name_rows)));
    }
    // Every key of the English table that these tables are meant to answer.
    if (english_) {
      // CheckKeys goes by the key list compiled into the tests; this loop goes by the English
      // table as it was read. A key newly added to that table alone is therefore noticed here,
      // once for every translation that lacks it.
      for (const ParsedTextRow& row : *english_) {
        const bool absent = std::find(std::begin(kAbsentKeys), std::end(kAbsentKeys), row.key) !=
                            std::end(kAbsentKeys);
        if (!absent && !Text(row.key))
          Problem(row.key, "the English table has it, this one lacks it");
      }
    }
  }

  // With the menu bar hidden in full screen, the Alt key calls it back and
  // opens the File menu by a keystroke taken from the captions.
  void CheckMenuBarLetters() {
    const std::string* file = Text("FRM1_MENU_FILE");
    if (!file) return;
    // The emptiness test must stand before front. Leaving the method afterwards is deliberate,
    // since without a usable letter the comparisons below have nothing to go by.
    if (file->empty() || !IsAsciiLetter(file->front())) {
      Problem("FRM1_MENU_FILE", "must begin with a letter");
      return;
    }
    if (rules_.file_letter_unique_on_menu_bar) {
      for (std::string_view key : {"FRM1_MENU_ACTION", "FRM1_MENU_SIZE", "FRM1_MENU_MENUCONFIG",
                                   "FRM1_MENU_HELP", "FRM1_MENU_NEWVERSION"}) {
        const std::string* other = Text(key);
        // First bytes are compared as they stand, so the letter case counts. A caption beginning
        // with a hyphen cannot collide, because the File caption is known to begin with a letter
        // at this point.
        if (other && !other->empty() && other->front() == file->front()) {
          Problem(key, "begins with the File menu's letter");
        }
      }
    }
    if (rules_.actions_caption_opens_by_a) {
      const std::string* actions = Text("FRM1_MENU_ACTION");
      // A File caption beginning with "A" would take the letter for itself, so it is refused along
      // with an Actions caption that is missing or begins otherwise. The help caption is not
      // looked at, although the French one begins with "A" too.
      if (file->front() == 'A' || !actions || !actions->starts_with("A")) {
        Problem("FRM1_MENU_ACTION", "must be the first menu caption beginning with \"A\"");
      }
    }
  }

  // Held by reference and not copied, like the rows below, so a checker must not be kept beyond
  // the objects it was given.
  const TableRules& rules_;
  const std::vector<ParsedTextRow>& rows_;
  // May be null, in which case nothing is compared with the English table.
  const std::vector<ParsedTextRow>* english_;
  // The same texts as in rows_, reached by key. The order of the table is lost here, so checks
  // that depend on it go through rows_.
  std::map<std::string, std::string> texts_;
  std::vector<std::string> problems_;
};

// ---------------------------------------------------------------------------
// Reading the tables.

std::vector<ParsedTextRow> ReadTable(std::string_view code) {
  // Reads the table from the source tree, not from the program. Whether the program has the same
  // rows compiled in is tested separately, in the catalogue test.
  const std::string path = testing::SourceDir() + "/text/tables/" + std::string(code) + ".tbl";
  const std::string content = testing::ReadBytes(path);
  // EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a
  // value. After a failed read the function goes on and hands back the rows the parser gave; the
  // test has already been marked as failed.
  EXPECT_FALSE(content.empty()) << "cannot read " << path;
  ParsedTextTable table = ParseTextTable(content);
  EXPECT_TRUE(table.ok()) << path << ": " << table.error;
  return table.rows;
}

std::string Lowercase(std::string_view key) {
  // Changes only the letters A to Z, so digits and underscores stay: "FRM1_MENU_FILE" becomes
  // "frm1_menu_file". Doing it by hand keeps the result independent of the locale.
  std::string out(key);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string JoinProblems(const std::vector<std::string>& problems) {
  // Starts each problem on a line of its own, which keeps a failure message with many of them
  // readable.
  std::string out;
  for (const std::string& problem : problems) out += "\n  " + problem;
  return out;
}

// The English table is read once and serves as the common yardstick for all five. The expectation
// does not end the test, so a fault in one table does not hide those in the next.
TEST(TranslationTables, EachTableKeepsItsRules) {
  const std::vector<ParsedTextRow> english = ReadTable("en");
  for (const TableRules& rules : AllTableRules()) {
    const std::vector<ParsedTextRow> rows = ReadTable(rules.code);
    // The checker is a temporary that is gone at the end of this line. Run returns its list by
    // value, so the problems outlive it.
    const std::vector<std::string> problems = TableChecker(rules, rows, &english).Run();
    EXPECT_TRUE(problems.empty()) << rules.code << ".tbl:" << JoinProblems(problems);
  }
}

// The catalogue holds what the files hold: every key answers its text in any
// letter case, the keys left out answer the marker, and the empty row answers
// the empty text. Each load follows another table, so a row left over from
// the table before would show in the count or in a text.
TEST(TranslationTables, CatalogueServesEachTableAfterAnother) {
  std::map<int, std::vector<ParsedTextRow>> files;
  // All files are read before the catalogue is touched and kept by language number, because the
  // loop below comes back to some of them.
  for (const TableRules& rules : AllTableRules()) files[rules.language] = ReadTable(rules.code);

  const std::vector<ParsedTextRow> english = ReadTable("en");
  CLanguage catalogue;
  catalogue.Init();
  catalogue.SetLanguageSelected(0);
  // Each of the five tables is loaded at least once, then 5, 8 and 4 a second time after a
  // different one, the last of them directly after English. A language added to AllTableRules
  // needs its number here too. A number without rules would find no rows in the map and fail at
  // the size comparison.
  for (int language : {4, 5, 6, 7, 8, 5, 8, 0, 4}) {
    catalogue.SetLanguageSelected(language);
    // Fatal, because if the selection did not take, every comparison below would be made against
    // the wrong table.
    ASSERT_EQ(catalogue.GetLanguageSelected(), language);
    if (language == 0) continue;  // the English table only separates two loads here
    const std::vector<ParsedTextRow>& rows = files[language];

    const std::span<const TextRow> built_in = BuiltInTextTable(language);
    // Fatal as well: the loop below uses one index for both lists, so their sizes must agree
    // before it starts. A file edited without its compiled table following shows up here or in the
    // rows below.
    ASSERT_EQ(built_in.size(), rows.size()) << "language " << language;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(built_in[i].key, rows[i].key) << "language " << language << " row " << i + 1;
      EXPECT_EQ(built_in[i].text, rows[i].text) << "language " << language << " " << rows[i].key;
    }

    // Texts alone would not reveal a row left behind by the previous table under a key this one
    // lacks; the number of rows does.
    EXPECT_EQ(catalogue.size(), rows.size()) << "language " << language;
    for (const ParsedTextRow& row : rows) {
      EXPECT_EQ(catalogue.GetString(row.key), row.text)
          << "language " << language << " " << row.key;
      // The same text must come back for the key in small letters, which shows that the lookup
      // does not depend on letter case.
      EXPECT_EQ(catalogue.GetString(Lowercase(row.key)), row.text)
          << "language " << language << " " << row.key;
    }
    // The preceding English load at the start, or any other table, must not leave an answer for
    // these keys; they have to give the marker that tells the windows to hide something.
    for (std::string_view key : kAbsentKeys) {
      EXPECT_EQ(catalogue.GetString(key), CLanguage::GetNotFoundString())
          << "language " << language << " " << key;
    }
    // An existing row with an empty text must be told apart from a key that is not there: the
    // first answers the empty text, the second the marker.
    EXPECT_EQ(catalogue.GetString("RIGHTCLICKTOCONFIGURE"), "") << "language " << language;
    // Whatever key a window asks for answers a text, except the keys left out.
    for (const ParsedTextRow& row : english) {
      // The absent keys were just shown to answer the marker, so they are passed over here, where
      // that very answer is the failure.
      if (std::find(std::begin(kAbsentKeys), std::end(kAbsentKeys), row.key) !=
          std::end(kAbsentKeys)) {
        continue;
      }
      EXPECT_NE(catalogue.GetString(row.key), CLanguage::GetNotFoundString())
          << "language " << language << " " << row.key;
    }
  }
}

// A mutation of each table that the checker must report. These are the
// faults a careless edit of a table file brings in.
struct Fault {
  // Appears only in the failure message, where it completes the sentence "<code>.tbl with ...
  // passed the checker".
  std::string_view name;
  // Changes the rows it is given in place. The test hands it a fresh copy each time, so a fault
  // may drop, swap or rewrite rows without undoing it.
  std::function<void(std::vector<ParsedTextRow>&)> apply;
};

// Throws if the key is missing, which fails the test with the name of the key; carrying on without
// the row would leave the fault unapplied. The reference points into the vector and holds only
// until rows are added or removed.
ParsedTextRow& RowOf(std::vector<ParsedTextRow>& rows, std::string_view key) {
  auto found = std::find_if(rows.begin(), rows.end(),
                            [&](const ParsedTextRow& row) { return row.key == key; });
  if (found == rows.end()) throw std::runtime_error("no row " + std::string(key));
  return *found;
}

// Proves something only while EachTableKeepsItsRules passes: a table that already has a problem
// gives a list that is not empty whatever fault is applied.
TEST(TranslationTables, CheckerReportsFaultsInEveryTable) {
  const std::vector<Fault> faults = {
      {"a row dropped", [](auto& rows) { rows.erase(rows.begin() + 40); }},
      {"an appended row dropped", [](auto& rows) { rows.pop_back(); }},
      {"two rows swapped", [](auto& rows) { std::swap(rows[10], rows[11]); }},
      {"a key left out on purpose added",
       [](auto& rows) {
         // The new row breaks two rules at once: the key is one of the absent ones, and its text
         // ends in a blank without being listed as an edge-blank row.
         rows.push_back({"FRMSTATS_8", "x: ", 0});
       }},
      {"the trailing blank lost before the destination folder",
       [](auto& rows) { RowOf(rows, "FRMPROGRESOEXTRAER_ALLCOPIED").text.pop_back(); }},
      {"the trailing blank lost from the favourite-folder question",
       [](auto& rows) { RowOf(rows, "FRMMSGBOX_OVERWRITEFAVORITE").text.pop_back(); }},
      {"the leading blank lost from the loading mark",
       [](auto& rows) { RowOf(rows, "FRM1_TITLELOADING").text.erase(0, 1); }},
      {"a blank added at the end of a caption",
       [](auto& rows) { RowOf(rows, "FRM1_MENU_PRINT").text += " "; }},
      {"a quoted text changed",
       [](auto& rows) { RowOf(rows, "FRMPROGRESOEXTRAER_EXTRACTING").text.insert(0, "X"); }},
      {"a lone line feed",
       [](auto& rows) {
         // Taken by reference, so the edit below reaches the row itself.
         std::string& text = RowOf(rows, "FRMPREVIEW_COMMONT_INTERVAL").text;
         const size_t at = text.find("\r\n");
         // Where the row has a CR LF, taking out its CR leaves the LF alone; a row without a break
         // gets a single LF at its end. Either way the text holds an LF that no CR precedes.
         if (at == std::string::npos)
           text += "\n";
         else
           text.erase(at, 1);
       }},
      {"a character outside Windows-1252",
       [](auto& rows) { RowOf(rows, "FRM1_MENU_PRINT").text += "\xC4\x80"; }},
      {"an ampersand in a caption",
       [](auto& rows) { RowOf(rows, "FRM1_MENU_OPENPDF").text.insert(0, "&"); }},
      {"the empty row filled",
       [](auto& rows) { RowOf(rows, "RIGHTCLICKTOCONFIGURE").text = ". x"; }},
      {"a repeated row no longer repeating",
       [](auto& rows) { RowOf(rows, "NEW_FOLIVANT_VERSION_CLOSEDOWN").text += "?"; }},
      {"another tools address",
       [](auto& rows) { RowOf(rows, "FRMPDF_PDFTOHTMLLINK").text += "/other/toolslinks"; }},
      {"the product's name inflected where the bare name belongs",
       [](auto& rows) {
         // No table lists a special form for this row, so the bare name is required everywhere. In
         // "Using Folivant since: " the name begins at 6 and the letter goes in at 14, giving
         // "Folivantu". The Dutch rules do not pin the text of this row, so there the report has
         // to come from CheckNames.
         std::string& text = RowOf(rows, "FRMSTATS_1").text;
         text.insert(text.find("Folivant") + 8, "u");
       }},
      {"the product named in one more row",
       [](auto& rows) { RowOf(rows, "FRM1_MENU_PRINT").text += " Folivant"; }},
  };

  const std::vector<ParsedTextRow> english = ReadTable("en");
  for (const TableRules& rules : AllTableRules()) {
    const std::vector<ParsedTextRow> rows = ReadTable(rules.code);
    for (const Fault& fault : faults) {
      // A new copy for each fault, so that every one is tested alone. Without it the faults would
      // pile up, and an earlier one could hide that a later one goes unnoticed.
      std::vector<ParsedTextRow> broken = rows;
      fault.apply(broken);
      // Asks only that something is reported, not which message. A fault may well break several
      // rules, as dropping a row can upset the key list and the list of rows naming the product
      // together.
      EXPECT_FALSE(TableChecker(rules, broken, &english).Run().empty())
          << rules.code << ".tbl with " << fault.name << " passed the checker";
    }
  }
}

}  // namespace
}  // namespace folivant
