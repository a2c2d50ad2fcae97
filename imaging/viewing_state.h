#pragma once
// The shared state of viewing a document: what is shown, the page change in
// progress, the spreads found in the document, the saved scroll position,
// and the bundle through which the viewer reaches the state that lives with
// other owners (document kind, shown pages, slide-show globals, work
// folders, configuration lines).
//
// Everything lives on the interface thread.
#include <string>
#include <unordered_map>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "app/document_state.h"

namespace folivant {

// The viewer's own globals.
struct ViewerGlobals {
  // True once a document has been shown in this run: the cache slots exist,
  // the control-bar buttons are sized, and a fit mode the reader chose is
  // kept for the next document.
  bool DocumentShownBefore = false;
  // True from the start of a page load until GoToPage ends; a page change
  // that arrives meanwhile returns at once.
  bool PageChangeBusy = false;
  // Page-list entries found to be double-page spreads in this document
  // (entry text -> 1); the count of those before a page shifts the pairing
  // of every later page.
  std::unordered_map<std::string, int> KnownSpreadPages;
  // Rotation states of the shown pages, set by ShowPages from their slots.
  int FirstPageRotation = 0;
  int SecondPageRotation = 0;
  // Scroll value / scroll maximum (0 top or left) that ShowPages restores
  // when asked to.
  double SavedVerticalScrollRatio = 0.0;
  double SavedHorizontalScrollRatio = 0.0;
  // The caption of the pages shown.
  std::string PageCaption;
  // The try-me hint was considered once in this run.
  bool TryMeChecked = false;
  // The slide show's read state of the previous document is stored.
  bool ReadStateStored = false;
  // Ticks of the slide show counted since the last page change.
  long SlideshowTickCount = 0;
  // Set by the opening code while it steps to the previous or next
  // container of a folder: spread detection then gets a shorter budget.
  bool OpeningNeighbourContainer = false;
  // The print dialog keeps choices made for the document on view.
  bool PrintSettingsSaved = false;
};

// The program's viewer globals.
ViewerGlobals& GetViewerGlobals();

// Where the viewer finds each piece of shared state. Every pointer must be
// set; tests point them at state of their own.
struct ViewingState {
  int* DocumentKind = nullptr;
  int* CurrentPage = nullptr;
  int* SecondPage = nullptr;
  // PageTimes, LoopPages, PresentationActive.
  ConfigGlobals* globals = nullptr;
  // PdfPageFolder.
  RunFolders* folders = nullptr;
  ConfigStore* store = nullptr;
  ViewerGlobals* viewer = nullptr;
};

// The program's own state.
ViewingState ProgramViewingState();

}  // namespace folivant
