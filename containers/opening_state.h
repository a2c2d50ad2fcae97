#pragma once
// The shared state that opening a document reads and sets, and the bundle
// through which the opening engine reaches it.
//
// Two groups are the opening code's own and are declared here: what is
// known of the open document beyond its pages (its format, its description,
// the start page handed to the PDF import), and the state of loose pictures
// being collected (the queue of pictures handed in from outside, the
// add-picture mode, the stop request of a folder scan). The rest lives with
// its owners and is only pointed to.
#include <string>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "app/document_state.h"
#include "containers/archive_password.h"
#include "containers/container_backend.h"
#include "containers/member_text.h"

namespace folivant {

struct OpenedDocumentDetails {
  // The format of the open container (meaningful while DocumentKind is 2).
  folivant::ContainerFormat ContainerFormat = folivant::ContainerFormat::Zip;
  // The open container's description: its comment, and author, date and
  // type (elements 0 to 2). They pre-fill the description of a container
  // made from the open one.
  std::string OpenContainerComment;
  ContainerInfo OpenContainerInfo;
  // The page at which the PDF import starts showing OpenPdfPath.
  int PdfStartPage = 1;
};
OpenedDocumentDetails& GetOpenedDocumentDetails();

struct LoosePictureState {
  // A picture handed in from outside that waits for the queued-display
  // timer; empty when none.
  std::string QueuedImagePath;
  // The page the timer shows when no picture is queued: the number of the
  // first picture added in the current burst.
  int QueuedPageNumber = 0;
  // The page list was started afresh for the current burst; the timer then
  // starts viewing at page 1.
  bool QueuedListRestarted = false;
  // The add-picture command runs: new pictures go right after the page or
  // pair on screen instead of at the end.
  bool AddingImagesToList = false;
  // A stop request for a running folder scan (a key of the main window).
  bool FolderScanCancelled = false;
};
LoosePictureState& GetLoosePictureState();

// Where the engine finds each piece of shared state. Every pointer must be
// set; tests point them at state of their own.
struct OpeningState {
  int* DocumentKind = nullptr;
  int* CurrentPage = nullptr;
  int* SecondPage = nullptr;
  std::string* OpenPdfPath = nullptr;
  // Set by the hand-off receiver for a document from another launch; the
  // queued-display timer clears it once the window was raised for it.
  bool* DocumentFromOtherInstance = nullptr;
  OpenedDocumentDetails* details = nullptr;
  LoosePictureState* pictures = nullptr;
  // PageTimes, LoopPages, PresentationActive, DropInProgress.
  ConfigGlobals* globals = nullptr;
  RunUsage* usage = nullptr;
  RunFolders* folders = nullptr;
  ArchivePasswordState* password = nullptr;
  ConfigStore* store = nullptr;
};

// The program's own state.
OpeningState ProgramOpeningState();

}  // namespace folivant
