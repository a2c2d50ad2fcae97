// The viewer's parts, its helpers, and the routines that keep the page
// cache numbered like the page list.
#include "imaging/page_viewer.h"

#include <stdexcept>

#include "app/config_placement.h"
#include "app/manage_files.h"
#include "app/work_folders.h"
#include "imaging/background_work.h"
#include "platform/answering/answer_wait.h"

namespace folivant {

// The window, page list and cache environment are dereferenced here and held by reference, so they
// must be set and outlive the viewer.
PageViewer::PageViewer(PageViewerParts parts)
    : window_(*parts.window),
      pages_(*parts.pages),
      source_(*parts.pages),
      cache_(parts.cache),
      cache_env_(*parts.cache_env),
      state_(parts.state),
      services_(std::move(parts.services)) {}

bool PageViewer::PathExists(const std::string& path) const {
  return services_.path_exists ? services_.path_exists(path) : folivant::PathExists(path);
}

std::optional<DocumentLook> PageViewer::LookAtContainer(const std::string& container) {
  if (services_.look_at_container) {
    // Page changes asked while the look waits (a timer's, a key's) are
    // refused as during a running change.
    struct Waiting {
      bool& flag;
      explicit Waiting(bool& f) : flag(f) { flag = true; }
      // Also runs when the look throws, so page changes are not refused for good afterwards.
      ~Waiting() { flag = false; }
    } waiting(waiting_for_page_);
    return services_.look_at_container(container);
  }
  return PathExists(container) ? DocumentLook::kSame : DocumentLook::kGone;
}

bool PageViewer::PageFromUnpack(int page) const {
  const int count = pages_.ListCount();
  if (count < 1) return false;
  if (page < 1 || page > count) page = 1;
  const PageLoadEnvironment& loading = cache_env_.loading;
  // The format is used as an index and checked against the table size, so a format without a
  // back-end gives null and the answer false.
  const auto index = static_cast<std::size_t>(loading.container_format);
  const ContainerBackend* backend = index < loading.backends.size() ? loading.backends[index] : nullptr;
  return backend != nullptr && !backend->UnpackedFile(pages_.List(page - 1)).empty();
}

bool PageViewer::WaitForPage(const std::function<bool()>& ready) {
  if (services_.wait_for_page) return services_.wait_for_page(ready);
  // This fallback cannot be given up: it reports true once the wait returns.
  platform::WaitOnInterface(ready, platform::kWindowPaintingOnly);
  return true;
}

bool PageViewer::ConfigWritable() const {
  return services_.config_writable ? services_.config_writable() : GetConfigFileState().ConfigWritable;
}

void PageViewer::CheckStillWanted(unsigned session) const {
  // The caller passes the session number it noted at its start; a differing session_ means another
  // document took over. The exception unwinds the whole page change.
  if (window_.Closed() || session != session_) throw Abandoned{};
}

std::int16_t PageViewer::Slot(int low, int high, int page, bool keep_rotation, int rotation) {
  return GetCacheSlot(static_cast<std::int16_t>(low), static_cast<std::int16_t>(high),
                      static_cast<std::int16_t>(page), *cache_, source_, keep_rotation,
                      static_cast<std::uint8_t>(rotation), cache_env_);
}

std::int16_t PageViewer::ShownPageSlot(int page) {
  try {
    // Low and high both equal the page, so the window asked for is that one page. GivenUp derives
    // from Abandoned, so a wait the reader gave up also ends in the -1 below.
    return ShownSlot(page, page, page, false, 0, session_);
  } catch (const Abandoned&) {
    return -1;
  }
}

bool PageViewer::RemoveUnloadablePage(int page) {
  TakePagesOut(page, 1);
  side_rows_stale_ = true;
  int& current = *state_.CurrentPage;
  int& second = *state_.SecondPage;
  // With pages 5 and 6 shown, removing page 3 makes them 4 and 5. Removing page 5 itself leaves
  // the numbers alone, and 5 then names the page that followed.
  if (current < 1 || page >= current) return false;
  --current;
  if (second != -1 && page < second) --second;
  return true;
}

void PageViewer::RenumberSideListAfterRemovals() {
  if (!side_rows_stale_) return;
  // Cleared before the window is asked, and also when the window has closed, so one batch of
  // removals is renumbered at most once.
  side_rows_stale_ = false;
  if (!window_.Closed()) window_.FP_ActualizarListBox();
}

void PageViewer::RemovePageFromList(int page, int how_many) {
  TakePagesOut(page, how_many);
  window_.FP_ActualizarListBox();
}

// Each row after the removed ones changes its number, so renumbering per
// page would rewrite the whole list once per page: the rows are taken out
// here and renumbered by the caller, once.
void PageViewer::TakePagesOut(int page, int how_many) {
  // The list closes up after each removal, so the same index is removed repeatedly: for page 4 and
  // two pages, index 3 twice.
  for (int i = 0; i < how_many; ++i) pages_.RemoveItem(page - 1);
  window_.RemoveSidePageRows(page, how_many);
  const int end = page + how_many;
  for (PictureCache& slot : *cache_) {
    // Removing pages 4 and 5 empties their slots and turns slot page 6 into 4. Empty slots hold -1
    // and match neither branch. CurrentPage and SecondPage are not adjusted here;
    // RemoveUnloadablePage does that itself.
    if (slot.mPagNumber >= page && slot.mPagNumber < end) {
      slot.Reset();
    } else if (slot.mPagNumber >= end) {
      slot.mPagNumber = static_cast<std::int16_t>(slot.mPagNumber - how_many);
    }
  }
}

void PageViewer::RenumberCacheOnInsert(int page) {
  for (PictureCache& slot : *cache_) {
    // An insert at 3 turns cached page 3 into 4 and leaves 2 alone; empty slots, at -1, stay below
    // any valid page.
    if (slot.mPagNumber >= page) ++slot.mPagNumber;
  }
}

void PageViewer::RenumberCacheOnMove(int fromPage, int toPage) {
  for (PictureCache& slot : *cache_) {
    // The old number is copied first and one branch at most applies, so no slot is shifted twice.
    // Moving 5 to 2 turns 5 into 2 and 2, 3, 4 into 3, 4, 5; moving 2 to 5 turns 3, 4, 5 into 2,
    // 3, 4.
    const int p = slot.mPagNumber;
    if (p == -1) continue;
    if (p == fromPage) {
      slot.mPagNumber = static_cast<std::int16_t>(toPage);
    } else if (toPage <= p && p < fromPage) {
      slot.mPagNumber = static_cast<std::int16_t>(p + 1);
    } else if (fromPage < p && p <= toPage) {
      slot.mPagNumber = static_cast<std::int16_t>(p - 1);
    }
  }
  *state_.CurrentPage = toPage;
  *state_.SecondPage = -1;
}

void PageViewer::RenumberCacheOnPairMove(int fromPage, int toPage) {
  for (PictureCache& slot : *cache_) {
    const int p = slot.mPagNumber;
    if (p == -1) continue;
    if (p == fromPage) {
      slot.mPagNumber = static_cast<std::int16_t>(toPage);
    } else if (p == fromPage + 1) {
      slot.mPagNumber = static_cast<std::int16_t>(toPage + 1);
    } else if (toPage <= p && p < fromPage) {
      slot.mPagNumber = static_cast<std::int16_t>(p + 2);
    } else if (fromPage + 1 < p && p <= toPage + 1) {
      // Pages passed over shift by two, the size of the pair. Moving the pair 2, 3 to 5 gives 5,
      // 6, and pages 4 to 6 become 2 to 4; the upper bound is toPage + 1 because the pair's second
      // half lands there.
      slot.mPagNumber = static_cast<std::int16_t>(p - 2);
    }
  }
  *state_.CurrentPage = toPage;
  *state_.SecondPage = toPage + 1;
}

void RecordShownSlots(const PageCacheArray& cache, int slot1, int slot2, ViewingState& state) {
  // The arguments are slot indexes, and the page numbers are read from the slots. The first must
  // be valid: a negative one becomes a huge index and at() throws.
  const PictureCache& first = cache.at(static_cast<std::size_t>(slot1));
  *state.CurrentPage = first.mPagNumber;
  state.viewer->FirstPageRotation = first.mGirada;
  if (slot2 < 0) {
    *state.SecondPage = -1;
    // Reset so that the turn of an earlier second page does not linger while one page is shown
    // alone.
    state.viewer->SecondPageRotation = 0;
    return;
  }
  const PictureCache& second = cache.at(static_cast<std::size_t>(slot2));
  *state.SecondPage = second.mPagNumber;
  state.viewer->SecondPageRotation = second.mGirada;
}

}  // namespace folivant
