// OpenViewingSession: a freshly filled page list becomes the document on
// screen.
#include <algorithm>
#include <cctype>
#include <string>

#include "app/last_page_memory.h"
#include "app/manage_files.h"
#include "app/work_folders.h"
#include "imaging/page_viewer.h"
#include "imaging/picture_release.h"

namespace folivant {
namespace {

// Puts the pointer back when the session ends, however it ends, unless
// something after the hourglass chose another pointer or the window closed.
class HourglassGuard {
 public:
  explicit HourglassGuard(ViewerWindow& window) : window_(window), remembered_(window.Pointer()) {
    window_.SetPointer(MousePointer::Hourglass);
  }
  ~HourglassGuard() {
    if (!window_.Closed() && window_.Pointer() == MousePointer::Hourglass) window_.SetPointer(remembered_);
  }
  HourglassGuard(const HourglassGuard&) = delete;
  HourglassGuard& operator=(const HourglassGuard&) = delete;

 private:
  ViewerWindow& window_;
  MousePointer remembered_;
};

constexpr const char* kFitItems[] = {"MenuVerAncho", "menuVerAmbos", "MenuVista100", "MenuVerAlto"};

constexpr const char* kDocumentItems[] = {
    "MenuSiguiente", "MenuAumentar",      "MenuReducir",         "MenuPagina",
    "MenuVerAncho",  "MenuVista100",      "menuAutoShow",        "mnuBloquearBarra",
    "menuCrearComprimido", "menuImprimir", "MenuVerAlto",        "menuVerAmbos",
    "mnuCopiarPortapapeles", "mnuPopupCopyClipboard", "menuGirarAntihorario", "menuGirarHorario",
    "menuExtraerACarpeta", "MenuFullScreen", "mnuLupaActivate",   "mnuPreviews",
};

constexpr const char* kContainerItems[] = {"mnuNextCBFile", "mnuPrevCBFile", "mnuPopUpNextCb", "mnuPopUpPrevCb"};

constexpr const char* kLoosePictureItems[] = {"menuListFPAddImage", "menuListFPRenameImage",
                                              "menuListFPRenameImageAll", "menuListFPBorrarDelDisco"};

}  // namespace

void PageViewer::OpenViewingSession(int startPage, bool skipPreload) {
  ViewerGlobals& viewer = *state_.viewer;
  ConfigGlobals& globals = *state_.globals;
  const ConfigLineArray& lines = state_.store->ConfigLines;
  const int kind = *state_.DocumentKind;
  // A page change of the document being left stops at its next look.
  const unsigned session = ++session_;
  // Pages prepared for the document before are of no use now.
  if (prepared_) prepared_->DropAll();
  LetPastWindowPageGo();
  for (QImage& picture : reserve_) ReleasePicture(std::move(picture));
  reserve_.clear();
  preload_ = {};
  pending_start_ = {};

  // The previous document's slide show.
  globals.PresentationActive = false;
  if (globals.PageTimes.size() > 1) std::fill(globals.PageTimes.begin(), globals.PageTimes.end(), globals.PageTimes[1]);
  viewer.ReadStateStored = false;

  window_.SetItemEnabled("menuDoublePage", true);
  window_.SetButtonEnabled("cmdDoublePage", true);
  window_.SetButtonEnabled("cmdDoublePagePairs", window_.ItemChecked("menuDoublePage"));
  window_.SetItemEnabled("menuSelecIntervaloAutoShow", true);

  HourglassGuard hourglass(window_);

  window_.ResetLayoutBusy();
  viewer.SavedVerticalScrollRatio = 0;
  viewer.SavedHorizontalScrollRatio = 0;
  if (services_.delete_folder_tree) {
    services_.delete_folder_tree(state_.folders->PdfPageFolder, false);
  } else {
    // The pictures of the PDF shown before go in the background: there may
    // be thousands of them.
    DiscardFolderTree(state_.folders->PdfPageFolder);
  }

  if (window_.ItemChecked("menuAutoShow")) window_.menuAutoShow_Click();
  if (window_.Closed()) return;
  if (window_.ItemChecked("mnuInitFullScreen") && !window_.ItemChecked("MenuFullScreen") && !viewer.DocumentShownBefore) {
    window_.menuFullScreen_Click();
  }

  window_.FP_CargarListBox();
  if (window_.ItemChecked("menuVerLista") && !window_.SidePanelVisible() && !window_.FullScreen()) window_.FP_Mostrar();

  window_.SetItemEnabled("menuBookMark", kind != kDocumentImages);
  window_.UpdateMenuReduceMargin();

  // Colour improvement for comic containers only.
  if (lines[CfgImproveOnlyComics] == "1" && lines[CfgColourImprovement] == "1") {
    const bool comic = kind == kDocumentContainer && HasComicExtension(pages_.Tag());
    window_.SetItemChecked("mnuNormColor", comic);
    window_.SetButtonActive("cmdFilter", comic);
  }

  // The fit mode: a mode the reader chose for the previous document stays.
  const bool any_fit = std::any_of(std::begin(kFitItems), std::end(kFitItems),
                                   [this](const char* item) { return window_.ItemChecked(item); });
  if (!any_fit || !viewer.DocumentShownBefore) {
    for (const char* item : kFitItems) window_.SetItemChecked(item, false);
    for (const char* button : {"cmdAjustar", "cmdAjustarAmbos", "cmd100"}) window_.SetButtonActive(button, false);
    if (kind == kDocumentContainer || kind == kDocumentPdf) {
      const std::string& mode = lines[CfgFitMode];
      if (mode == "0") {
        window_.SetItemChecked("MenuVerAncho", true);
        window_.SetButtonActive("cmdAjustar", true);
      } else if (mode == "1") {
        window_.SetItemChecked("menuVerAmbos", true);
        window_.SetButtonActive("cmdAjustarAmbos", true);
      } else if (mode == "2") {
        window_.SetItemChecked("MenuVerAlto", true);
      } else if (mode == "3") {
        window_.SetItemChecked("MenuVista100", true);
        window_.SetButtonActive("cmd100", true);
      }
    } else {
      window_.SetItemChecked("menuVerAmbos", true);
      window_.SetButtonActive("cmdAjustarAmbos", true);
    }
  }

  // The page cache of the new document.
  for (std::size_t i = 0; i < cache_->size(); ++i) {
    if (viewer.DocumentShownBefore) {
      (*cache_)[i].Reset();
    } else {
      (*cache_)[i].Init(static_cast<std::int16_t>(i + 1));
    }
  }
  viewer.FirstPageRotation = 0;
  *state_.CurrentPage = -1;
  *state_.SecondPage = -1;
  viewer.SecondPageRotation = 0;

  window_.SetItemEnabled("menuDoublePageChangePairs", window_.ItemChecked("menuDoublePage"));
  for (const char* item : kDocumentItems) window_.SetItemEnabled(item, true);
  for (const char* item : kContainerItems) window_.SetItemEnabled(item, kind == kDocumentContainer);
  for (const char* item : kLoosePictureItems) window_.SetItemEnabled(item, kind == kDocumentImages);
  window_.CaptionOpenImageItem();

  bool first_document = false;
  if (viewer.DocumentShownBefore) {
    window_.UpdateToolbarSaveButton(false, false);
  } else {
    window_.SizeControlBar();
    viewer.DocumentShownBefore = true;
    first_document = true;
  }

  if (services_.start_background_extraction) services_.start_background_extraction(startPage, pages_.Tag());
  if (window_.ItemChecked("menuDoublePage") && services_.detect_double_pages) {
    services_.detect_double_pages(true, viewer.OpeningNeighbourContainer ? 700 : 1200, startPage);
    if (window_.Closed() || session != session_) return;
  }
  viewer.KnownSpreadPages.clear();

  if (startPage > pages_.ListCount() || startPage < 1) startPage = 1;
  if (viewer.PageChangeBusy) {
    // A page change of the document being left is still letting events
    // run: it stops at its next look and then shows this page.
    pending_start_ = {true, startPage, skipPreload};
  } else {
    GoToPage(startPage, 0, false, true, false, false, false, skipPreload, false);
  }
  if (window_.Closed() || session != session_) return;

  if (first_document) {
    window_.PauseWithEvents(0.5);
    if (window_.Closed() || session != session_) return;
    window_.MeterfrmControles();
  }
  if (viewer.PrintSettingsSaved) window_.ResetPrintSettings();
}

void PageViewer::CloseViewingSession() {
  ++session_;
  if (prepared_) prepared_->DropAll();
  ++cache_generation_;
  LetPastWindowPageGo();
  early_neighbours_.clear();
  for (QImage& picture : reserve_) ReleasePicture(std::move(picture));
  reserve_.clear();
  preload_ = {};
  pending_start_ = {};
  for (PictureCache& slot : *cache_) slot.Reset();
  state_.globals->PresentationActive = false;
  if (!window_.Closed() && window_.ItemChecked("menuAutoShow")) window_.menuAutoShow_Click();
  *state_.CurrentPage = 0;
  *state_.SecondPage = -1;
  state_.viewer->FirstPageRotation = 0;
  state_.viewer->SecondPageRotation = 0;
}

}  // namespace folivant
