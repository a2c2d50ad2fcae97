#pragma once
// What the main window remembers of the container being left: the page at
// which the reader left it (app/last_page_memory.h) and its reading state
// (app/reading_state.h), read from the program's shared state: the page
// list, the pages shown, the configuration and the viewer's flag of the
// end step. The window's services run both, in that order, whenever a
// document is left and when the next-page command reaches the end of a
// container.
//
// The page is kept by the container's fingerprint, a read of the container
// itself, which may lie on a mount that does not answer when the reader
// leaves (or closes the program). So the fingerprint is read when the
// container opens (DocumentOpened), off the interface thread, and kept:
// leaving writes the page at once to the data folder, asking the container's
// mount nothing. When it is not known yet (its read still waits on the
// mount), it is asked again off the interface thread and the page written
// when it comes; a program that ends meanwhile waits for nothing.
//
// The rating stores by the same key but only for a container still there
// (one deleted since it opened is neither rated nor asked about), so
// leaving asks for it again, off the interface thread, and waits a short
// while: a mount that has not answered by then leaves the rating as it was,
// and the window closes at once.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/ratings_store.h"
#include "app/remembered_lists.h"
#include "containers/page_list_control.h"
#include "imaging/viewing_state.h"
#include "platform/answering/asker.h"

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
  explicit ReadingMemory(ReadingMemoryParts parts);
  ~ReadingMemory();

  // The window over which the rating dialog shows (owner of the modal
  // dialog); without one nothing is asked.
  void SetWindow(frmMain* window) { window_ = window; }

  // The document on view has just opened: a container's fingerprint is
  // read now, off the interface thread, and kept for when it is left.
  void DocumentOpened();
  void SaveRememberedPage();
  void UpdateAutomaticRating();
  // Whether a fingerprint asked has not come yet.
  bool Asking() const { return asking_ > 0; }

 private:
  // The container last opened and, once read, its fingerprint (nullopt
  // inside when it could not be read).
  struct Identity {
    std::string path;
    std::optional<std::optional<std::string>> key;
  };
  // The container's fingerprint as a function that asks it (KeyStillThere)
  // at its first call only.
  FingerprintFunction KeyAskedOnce();
  // The fingerprint of `path` when its mount says within a short wait that
  // it is there; nothing when it is gone or the mount has not answered.
  std::optional<std::string> KeyStillThere(const std::string& path);
  void AskFingerprint(const std::string& path,
                      std::function<void(const platform::Answer<std::optional<std::string>>&)> done);

  ReadingMemoryParts parts_;
  QPointer<frmMain> window_;
  Identity opened_;
  // Each question its own purpose: one leave's question never supersedes
  // another's.
  platform::Asker::Purpose next_purpose_ = 0;
  int asking_ = 0;
  QObject receiver_;
  std::unique_ptr<platform::Asker> asker_;
};

}  // namespace folivant
