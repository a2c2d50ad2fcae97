// Loose pictures: a folder read as one book, single pictures placed in the
// page list, and the queued-display timer that shows them.
//
// A single picture from outside (another launch, the command line) waits
// kQueuedDisplayDelayMs as QueuedImagePath; when nothing follows, the timer
// opens its whole folder at it. Pictures that arrive while the timer waits
// turn the burst into a plain list in arrival order that starts at page 1.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window_helpers.h"
#include "containers/folder_scan.h"
#include "containers/opening_engine.h"
#include "containers/page_order.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetFolderPart;


using platform::MsgIcon;

// The folder scan's window side: the stop request, the caption and a turn
// of the message loop.
class OpeningEngine::ScanProgress final : public FolderScanProgress {
 public:
  explicit ScanProgress(OpeningEngine& engine) : engine_(engine) {}

  bool Cancelled() override { return engine_.State().pictures->FolderScanCancelled; }
  bool FullScreen() override { return engine_.window_->FullScreen(); }
  void ShowLoadingCaption(std::optional<std::size_t> count) override {
    std::string caption = engine_.Text("FRM1_TITLELOADING");
    if (count) caption += " " + std::to_string(*count);
    engine_.window_->SetCaption(caption);
  }
  void Yield() override { engine_.window_->Yield(); }

 private:
  OpeningEngine& engine_;
};

bool OpeningEngine::OpenFolderAsBook(const std::string& folder, const std::string& page_name,
                                     bool recursive, bool append) {
  if (!window_) return false;
  const MousePointer remembered = window_->MainPointer();
  window_->SetMainPointer(MousePointer::Hourglass);
  const bool opened = CollectFolderPages(folder, page_name, recursive, append);
  // The window may have gone while the folder was read.
  if (window_ && window_->MainPointer() == MousePointer::Hourglass) window_->SetMainPointer(remembered);
  return opened;
}

bool OpeningEngine::OpenListedFolderAsBook(const std::string& folder, std::vector<std::string> listed) {
  if (!window_) return false;
  const MousePointer remembered = window_->MainPointer();
  window_->SetMainPointer(MousePointer::Hourglass);
  const bool opened = ShowFolderPages(folder, "", std::move(listed), 0);
  LetGoOfLeftContainers();
  if (window_->MainPointer() == MousePointer::Hourglass) window_->SetMainPointer(remembered);
  return opened;
}

bool OpeningEngine::CollectFolderPages(const std::string& folder, const std::string& page_name,
                                       bool recursive, bool append) {
  OpeningState& state = State();
  std::vector<std::string> raw;
  if (append && *state.DocumentKind == kDocumentImages) raw = PageList().Items();

  state.pictures->FolderScanCancelled = false;
  const std::size_t before = raw.size();
  // The folder is read off the interface thread where the window asks so:
  // its mount may not answer. That scan answers as a whole (no caption,
  // no stop request: Escape gives the open up instead).
  const std::function<std::vector<std::string>()> scan = [folder, recursive, page_name, raw] {
    std::vector<std::string> listed = raw;
    WorkerScanProgress progress;
    ScanFolderForPages(folder, recursive, listed, progress, page_name);
    return listed;
  };
  const std::function<std::vector<std::string>()> here = [this, folder, recursive, page_name, &raw] {
    ScanProgress progress(*this);
    ScanFolderForPages(folder, recursive, raw, progress, page_name);
    return std::move(raw);
  };
  std::optional<std::vector<std::string>> listed = AskAbout(folder, scan, here);
  if (!listed || !window_) return false;
  return ShowFolderPages(folder, page_name, std::move(*listed), before);
}

bool OpeningEngine::ShowFolderPages(const std::string& folder, const std::string& page_name,
                                    std::vector<std::string> raw, std::size_t before) {
  OpeningState& state = State();
  if (raw.size() == before) {
    // Appending a folder that adds nothing is no error; a folder opened on
    // its own without pictures is.
    if (before == 0) {
      platform::ShowMessageBox(Text("ERROR"), Text("FRMMSGBOX_NOPAGES") + ": " + folder, MsgIcon::None,
                               platform::MsgButtons::Ok, MainWindowForHelpers());
    }
    return false;
  }

  window_->SaveRememberedPage();
  window_->UpdateAutomaticRating();
  std::vector<std::string> sorting_aid;
  std::vector<std::string> ordered;
  OrderPageList(raw, sorting_aid, ordered);
  PageList().SetItems(ordered);

  int start_page = 1;
  if (!page_name.empty()) {
    // The last equal entry wins.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      if (ordered[i] == page_name) start_page = static_cast<int>(i) + 1;
    }
  }
  state.store->ChangeLine(CfgLastOpenedFolder, folder);
  *state.DocumentKind = kDocumentImages;
  window_->OpenViewingSession(start_page, false);
  window_->AddRecent(folder);
  state.usage->RunFoldersOpened += 1;
  state.store->ConfigDirty = true;
  return true;
}

void OpeningEngine::OpenPicture(const std::string& path, bool bring_to_front, int image_mode) {
  OpeningState& state = State();
  LoosePictureState& queue = *state.pictures;
  window_->SaveRememberedPage();
  window_->UpdateAutomaticRating();

  if (*state.DocumentKind == kDocumentImages) {
    // The list stays at its cap: its last page makes room for the new one.
    if (PageList().ListCount() > kMaxLoosePictures - 1) PageList().RemoveItem(kMaxLoosePictures - 1);
    if (!window_->QueueTimerRunning()) queue.QueuedListRestarted = false;
  } else {
    // Further pictures from other launches come to this window.
    PublishActiveWindowHandleIfNone(parts_.handle);
    PageList().Clear();
    *state.DocumentKind = kDocumentImages;
    queue.QueuedListRestarted = true;
  }

  if (!window_->QueueTimerRunning() && !state.globals->DropInProgress) {
    queue.QueuedPageNumber = PageList().ListCount() + 1;
  }

  if (bring_to_front && !window_->QueueTimerRunning() && queue.QueuedImagePath.empty()) {
    // A single picture from outside: the timer opens its folder at it,
    // unless more pictures follow within the wait.
    queue.QueuedImagePath = path;
  } else {
    if (!queue.QueuedImagePath.empty()) {
      PlacePicture(queue.QueuedImagePath);
      queue.QueuedImagePath.clear();
    }
    PlacePicture(path);
    window_->ShowSidePageList(PageList());
  }

  const std::string loading = Text("FRM1_TITLELOADING");
  if (!window_->FullScreen() && window_->Caption() != loading) window_->SetCaption(loading);

  if (image_mode == kPictureQueued) {
    window_->RestartQueueTimer(kQueuedDisplayDelayMs);
    window_->SetMainPointer(MousePointer::Hourglass);
    window_->SetPointerHidingTimerEnabled(false);
  } else if (image_mode == kPictureNow) {
    window_->SetMainPointer(MousePointer::Hourglass);
    window_->SetPointerHidingTimerEnabled(false);
    QueuedDisplayNow();
  }
  window_->AddRecent(path);
}

void OpeningEngine::PlacePicture(const std::string& path) {
  OpeningState& state = State();
  if (!state.pictures->AddingImagesToList) {
    PageList().AddItem(path);
    return;
  }
  // Right after the page or the pair on screen.
  int index = *state.SecondPage != -1 ? *state.SecondPage : *state.CurrentPage;
  index = std::clamp(index, 0, PageList().ListCount());
  window_->RenumberCacheOnInsert(index + 1);
  PageList().InsertItem(index, path);
}

void OpeningEngine::timerVerImagEncoladas_Timer() {
  if (!window_) return;
  RunOrWait([this] { QueuedDisplayNow(); });
}

void OpeningEngine::QueuedDisplayNow() {
  if (!window_) return;
  OpeningState& state = State();
  LoosePictureState& queue = *state.pictures;
  window_->StopQueueTimer();
  if (queue.AddingImagesToList) {
    queue.QueuedPageNumber = (*state.SecondPage == -1 ? *state.CurrentPage : *state.SecondPage) + 1;
  }

  if (!queue.QueuedImagePath.empty()) {
    // Emptied first: the folder scan lets the message loop run, and a
    // picture handed in meanwhile must not be lost.
    const std::string queued = std::move(queue.QueuedImagePath);
    queue.QueuedImagePath.clear();
    const std::vector<std::string> pages = PageList().Items();
    const auto found = std::find(pages.begin(), pages.end(), queued);
    if (found != pages.end()) {
      window_->GoToPage(static_cast<int>(found - pages.begin()) + 1);
    } else {
      OpenFolderAsBook(GetFolderPart(queued), queued, false, false);
      if (!window_) return;
    }
  } else if (*state.CurrentPage < 1 || queue.QueuedListRestarted) {
    window_->OpenViewingSession(1, false);
  } else if (PageList().ListCount() >= queue.QueuedPageNumber) {
    window_->GoToPage(queue.QueuedPageNumber);
  }

  window_->SetMainPointer(MousePointer::Arrow);
  window_->SetPointerHidingTimerEnabled(true);
  window_->BringMainWindowToFront();
  *state.DocumentFromOtherInstance = false;
}

}  // namespace folivant
