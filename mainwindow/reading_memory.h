#pragma once
// What the main window remembers of the container being left: the page at
// which the reader left it (app/last_page_memory.h) and its reading state
// (app/reading_state.h), read from the program's shared state: the page
// list, the pages shown, the configuration and the viewer's flag of the
// end step. The window's services run both, in that order, whenever a
// document is left and when the next-page command reaches the end of a
// container.
#include <QPointer>
#include <functional>
#include <string>

#include "app/config_lines.h"
#include "app/ratings_store.h"
#include "app/remembered_lists.h"
#include "containers/page_list_control.h"
#include "imaging/viewing_state.h"

namespace folivant {

class frmMain;

struct ReadingMemoryParts {
  // The page list (its tag is the container's path) and the shown pages.
  const PageListControl* pages = nullptr;
  ViewingState state;
  // The configuration file's folder, asked at each use: the lists live
  // beside the configuration file, which is chosen at start-up.
  std::function<std::string()> data_folder;
  RememberedLists* lists = nullptr;
  RatingsStore* ratings = nullptr;
  FingerprintFunction fingerprint;
};

class ReadingMemory {
 public:
  explicit ReadingMemory(ReadingMemoryParts parts) : parts_(std::move(parts)) {}

  // The window over which the rating dialog shows (owner of the modal
  // dialog); without one nothing is asked.
  void SetWindow(frmMain* window) { window_ = window; }

  void SaveRememberedPage();
  void UpdateAutomaticRating();

 private:
  ReadingMemoryParts parts_;
  QPointer<frmMain> window_;
};

}  // namespace folivant
