#pragma once
// Viewing a document: starting the session for a freshly filled page list
// (OpenViewingSession), the one way the shown pages change (GoToPage), and
// the routines that keep the page cache numbered like the page list when
// the list changes.
//
// GoToPage decides whether the page is shown alone or as one half of a
// pair (counting the known double-page spreads before it), loads the pages
// through the page cache, removes pages that cannot be loaded from the
// page list, hands the slots to the window's ShowPages, updates caption,
// side list, menus and buttons, preloads the neighbours (wrapping around
// the ends of the document) and frees the slots that fell out of the
// preload window.
//
// Beyond the bare steps:
// - the scroll bars are enabled again and the pointer put back on every
//   way out, an error included;
// - after every call that lets events run, a window that closed stops the
//   work, and a new document started meanwhile ends the page change of the
//   old one (its start page is then shown once the old change has let go);
// - a page removed from the list before the shown pages moves CurrentPage,
//   SecondPage, the caption and the side list selection with it, so the
//   reader stays on the page they were reading.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "containers/document_watch.h"
#include "containers/page_list_control.h"
#include "imaging/page_cache.h"
#include "imaging/prepared_pages.h"
#include "imaging/viewer_window.h"
#include "imaging/viewing_state.h"

namespace folivant {

// Services of other parts of the program. An empty function stands for a
// service that does nothing (no extraction child, no spread detection, no
// page is a spread).
struct ViewerServices {
  // Starts the background pre-extraction of the container around a page.
  std::function<void(int start_page, const std::string& archive)> start_background_extraction;
  // Finds the document's typical page ratio and its spreads within a budget.
  std::function<void(bool force, int budget_ms, int start_page)> detect_double_pages;
  // Whether a page of this width/height ratio is a double-page spread.
  std::function<bool(double ratio)> is_double_page_spread;
  // Empty: the file system's own answers.
  std::function<bool(const std::string& path)> path_exists;
  // Looks at the container on view before each page change (one stat):
  // whether it is still the file opened, changed since (the change is told
  // by whoever watches it) or gone; nothing when the look was given up or
  // its mount does not answer (the page change then ends, showing nothing
  // new). The window's events run while it waits. Empty: it is the same
  // while it exists.
  std::function<std::optional<DocumentLook>(const std::string& container)> look_at_container;
  // Waits until `ready()` for a page being prepared on the page workers,
  // with the window painting; false when the reader gave the wait up (the
  // page change then ends, the pages on view staying). Empty: waits with
  // the window painting and its input waiting (platform::kWindowPaintingOnly).
  std::function<bool(const std::function<bool()>& ready)> wait_for_page;
  std::function<void(const std::string& folder, bool recurse)> delete_folder_tree;
  // Whether the configuration file can be written (the try-me hint counts
  // on it); empty: the program's configuration state.
  std::function<bool()> config_writable;
};

// The pages kept around the shown ones when every page is `page_bytes`
// large and the pages held (the cache, the spare pictures, the pages
// prepared past the window) may take `budget` bytes at most.
struct PagesWithinBudget {
  // Neighbours kept after and before the shown pages.
  int ahead = 0;
  int behind = 0;
  // Whether one turn onward more than the window fits too: the spare
  // pictures made at rest and the pages prepared past the window.
  bool extra_turn = false;
};
// `shown` pages are shown, the window asks for `ahead` and `behind`. When
// the window and one turn more fit, nothing changes; otherwise there is no
// extra turn, and the neighbours behind and then those ahead are given up
// until the window fits: a shown page over the budget is held alone.
PagesWithinBudget FitPagesToBudget(qsizetype page_bytes, qsizetype budget, int shown, int ahead, int behind);

struct PageViewerParts {
  ViewerWindow* window = nullptr;
  // PageList: entry N-1 is page N, the tag the container or folder.
  PageListControl* pages = nullptr;
  PageCacheArray* cache = nullptr;
  // How the cache loads a page.
  PageCacheEnvironment* cache_env = nullptr;
  ViewingState state;
  ViewerServices services;
};

class PageViewer {
 public:
  explicit PageViewer(PageViewerParts parts);
  ~PageViewer();

  // The services it calls; the program fills them once the parts they
  // reach exist.
  ViewerServices& Services() { return services_; }

  // Starts viewing the document now in the page list at `startPage` (1
  // when outside 1 .. count); `skipPreload` is handed on to GoToPage.
  // Errors of the window or of a service reach the caller, with the
  // pointer put back.
  void OpenViewingSession(int startPage, bool skipPreload);
  // The number of the document on view: each OpenViewingSession counts it
  // up, so a caller can tell whether another document (or the same one
  // afresh) started since it last looked.
  unsigned ViewingSession() const { return session_; }
  // Ends viewing the document without another: a page change under way
  // stops at its next look, pages being prepared are dropped, the cache is
  // emptied and no page is current. The page list is the caller's.
  void CloseViewingSession();

  // Shows `page`. `reserved` is ignored. True when pages were shown or a
  // page change was already running; false when the container vanished,
  // the page is out of range, nothing could be loaded, an error occurred,
  // or the window closed or another document started meanwhile.
  // `transition`, when given, is the effect an animated change plays in
  // place of the configured one.
  bool GoToPage(int page, int reserved = 0, bool giveFocus = false, bool noPreloadBehind = false,
                bool forceRedraw = false, bool restoreScroll = false, bool keepScroll = false,
                bool skipPreload = false, bool animate = false, const TransitionOverride& transition = {});

  // Removes entries `page` .. `page + how_many - 1` of the page list and
  // their rows of the side list, renumbers the side list's rows once,
  // empties the slots holding them and moves the slots of later pages down.
  void RemovePageFromList(int page, int how_many = 1);
  // A page was inserted at `page`: slots of that page and later move up.
  void RenumberCacheOnInsert(int page);
  // One page moved from fromPage to toPage; it becomes the page shown.
  void RenumberCacheOnMove(int fromPage, int toPage);
  // The shown pair moved from (fromPage, fromPage + 1) to (toPage,
  // toPage + 1); it stays the pair shown.
  void RenumberCacheOnPairMove(int fromPage, int toPage);

  // The slot of a shown page (loaded into the cache when it is not there,
  // at its menus' rotation); -1 when it cannot be loaded, or when the
  // window closed or another document started while it was waited for.
  // With workers, a page not in the cache is prepared by them while the
  // window paints, as a page change waits for its pages.
  std::int16_t ShownPageSlot(int page);

  // From now on the pages are decoded, turned and filtered by the page
  // workers (the program's window): the workers find the files of loose
  // pictures and ZIP entries themselves, the interface thread those of
  // other documents; it waits for a shown page with the window painting,
  // and puts finished pages into the cache in the order they were asked
  // for. Off (the
  // default), every page loads on the interface thread.
  void PreparePagesOnWorkers(bool on);
  bool PreparesPagesOnWorkers() const { return prepared_ != nullptr; }
  // Waits, with the window painting, until no page is being prepared, and
  // puts every finished one into the cache; stops early when the reader
  // gives the wait up.
  void FinishPreparedPages();
  // Forgets the pages being prepared: the cache was emptied, or what its
  // pages are made with changed.
  void ForgetPreparedPages();
  // While another document's open is under way, finished pages wait to be
  // placed: the open has started the next document's password and told
  // failures, and a page of the document on view that failed on a worker
  // would be loaded again under them (its password asked anew, a failure
  // told twice). Ending the hold places them, or drops them once another
  // document took the view.
  void HoldArrivedPages(bool hold);
  // Pages asked for and not yet in the cache (a finished page kept past the
  // window is not counted: it is waiting for the window, not prepared).
  int PagesBeingPrepared() const { return prepared_ ? static_cast<int>(prepared_->Jobs().size()) : 0; }
  // The spare pictures made ahead besides the one the loads share.
  const std::vector<QImage>& ReservedPictures() const { return reserve_; }
  // Spare pictures being made on a worker, not arrived yet.
  int SparesBeingMade() const { return spares_coming_; }
  // Whether a page change waits for its look at the container or for a
  // page it shows: a change asked meanwhile is refused.
  bool WaitsForPage() const { return waiting_for_page_; }
  // Whether a finished page is kept past the preload window.
  bool HoldsPagePastWindow() const { return !past_window_.empty(); }
  // How many finished pages are kept past the preload window.
  int PagesKeptPastWindow() const { return static_cast<int>(past_window_.size()); }
  // Pages of this many bytes and more count as large: paging onward gets
  // the page past the window prepared too, and a spare picture is kept at
  // rest (32 MiB, about 8 MP, unless set).
  void SetLargePageBytes(qsizetype bytes) { large_page_bytes_ = bytes; }
  // The bytes the pages held may take together (1 GiB unless set: the
  // double-page window and one turn more of 32 MP pages). Pages too large
  // for it shrink the preload window around the shown ones.
  void SetPageBudgetBytes(qsizetype bytes) { page_budget_bytes_ = bytes; }

  PageCacheArray& Cache() { return *cache_; }
  const ViewingState& State() const { return state_; }

 private:
  struct Abandoned {};
  // The reader gave up the wait for a page: the window stays as it was.
  struct GivenUp : Abandoned {};

  void ShowTryMeHint(int page, const TransitionOverride& transition);
  // Throws Abandoned when the window closed or a new document started
  // since the page change began.
  void CheckStillWanted(unsigned session) const;
  std::int16_t Slot(int low, int high, int page, bool keep_rotation, int rotation);
  // Slot for a page about to be shown: with workers, its job is waited for
  // (started first when there is none); throws Abandoned when the window
  // closed or another document started meanwhile, GivenUp when the reader
  // gave the wait up (the job goes on, and serves a later change).
  std::int16_t ShownSlot(int low, int high, int page, bool keep_rotation, int rotation, unsigned session);
  // Loads the neighbours of the pages first..last (ahead after, behind
  // before, with wrap-around) into the window [low, high], removing pages
  // that cannot be loaded (first and last follow a removal before them).
  // True when a page was removed.
  bool PreloadAround(int& first, int& last, int low, int high, int ahead, int behind, unsigned session);
  enum class Preload { kHeld, kStarted, kUnloadable };
  // A neighbour: held in the cache or by a job, started, or not found.
  Preload RequestPreload(int low, int high, int page);
  // The job preparing `page` for the turn state `wanted`, or null.
  std::shared_ptr<PageJob> LiveJob(int page, std::uint8_t wanted) const;
  // `plan_after` is the last page shown when the job's page is wanted: the
  // shrunk copy planned is the one the turn forward from there needs (0:
  // the pages shown now).
  std::shared_ptr<PageJob> StartJob(int page, LocatedPage located, std::uint8_t wanted, bool urgent,
                                    int plan_after = 0);
  // A page change about to wait for its pages first starts preparing, side
  // by side on the workers, the pages it shows (first..last) and then
  // `ahead` neighbours after them and `behind` before them (the caller
  // passes those of its preload window [low, high] on the side it is
  // paging to), so that a reader turning faster than pages are prepared
  // waits for one preparation rather than for each page in turn. Pages
  // already in the cache or being prepared, and pages whose file is not
  // found without asking the reader, are left to the change's own steps,
  // which load and report as always (a page left to a worker to find that
  // it cannot find is loaded again by the change, as a failed job). Paging onward, the slots of pages
  // that fall behind the window are emptied first, their memory lent to
  // the pages started. The neighbours started are
  // remembered until the change ends: a change that shows nothing drops
  // them (DropEarlyNeighbours), as it would never have asked for them.
  void StartPagesOfWindow(int first, int last, int low, int high, int ahead, int behind, unsigned session);
  void DropEarlyNeighbours();
  // Whether a finished job still fits: same document and cache generation,
  // the same settings as a load now would use. `page` gets its number now.
  bool JobStillFits(const PageJob& job, int& page) const;
  // Puts a finished job's page into the cache (into the slot a load would
  // use); a job whose preparation failed is loaded again here.
  std::int16_t PlaceJob(PageJob& job, int page, int low, int high, bool keep_rotation, int rotation);
  // Puts the finished jobs into the cache, in the order they started,
  // unless a page change is running; then asks again for neighbours lost.
  void PlaceArrivedPages();
  // Tells the window which cached pictures the next turn forward shows, so
  // that it can get ready to draw them.
  void OfferNextPages();
  // Once every page asked for is in the cache and the shown page is large:
  // has the spare pictures the next step onward decodes into made on a
  // worker, of the shown page's size and with their memory mapped (one, or
  // two where the window is not yet full; none while a page past the
  // window is kept).
  void KeepSpareReady();
  // Whether the page shown now is a large one.
  bool ShowsLargePage() const;
  // The bytes of the largest picture of the pages shown now (0: none held).
  qsizetype ShownPageBytes() const;
  // The window of a page change within the budget, for pages the size of
  // those shown now; remembers whether one turn more fits.
  PagesWithinBudget FitWindow(int shown, int ahead, int behind);
  // Lets the spare pictures go when one turn more than the window does not
  // fit the budget.
  void TrimSparesToBudget();
  // Whether a page past the window is kept or being prepared.
  bool PastWindowPageComing() const;
  // Whether `page` belongs to the turn just past the preload window.
  bool JustPastWindow(int page) const;
  // Lets go of the finished pages kept past the window.
  void LetPastWindowPageGo();
  // At the end of a change: the page kept past the window goes into the
  // job list once the window reaches it, and is let go once it can no
  // longer be the next page the window reaches.
  void PlacePastWindowPage();
  // Keeps `picture` as the spare the next page is decoded into when there
  // is none and nothing else shares it; otherwise lets it go.
  void LendToSpare(QImage&& picture);
  // RemovePageFromList without the renumbering of the side list's rows.
  void TakePagesOut(int page, int how_many);
  // Removes an unloadable page; pages before the shown ones shift the
  // shown numbers with it. Returns true when they shifted. The side list's
  // rows are renumbered later, once for all the pages a page change
  // removes (RenumberSideListAfterRemovals).
  bool RemoveUnloadablePage(int page);
  // Renumbers the side list's rows when pages left it since the last time.
  void RenumberSideListAfterRemovals();
  bool PathExists(const std::string& path) const;
  // Waits for a page being prepared (services_.wait_for_page); false when
  // given up.
  bool WaitForPage(const std::function<bool()>& ready);
  std::optional<DocumentLook> LookAtContainer(const std::string& container);
  // Whether the container's page `page` (or its first, for a number outside
  // the list) comes from the unpack its back-end made when it was listed.
  bool PageFromUnpack(int page) const;
  bool ConfigWritable() const;
  // A start page that a page change in progress kept from showing.
  void ShowPendingStartPage();

  ViewerWindow& window_;
  PageListControl& pages_;
  PageListOf<PageListControl> source_;
  PageCacheArray* cache_;
  PageCacheEnvironment& cache_env_;
  ViewingState state_;
  ViewerServices services_;
  // Counts the documents started; a page change of an earlier one stops.
  unsigned session_ = 0;
  // Unloadable pages left the side list and its rows still carry their old
  // numbers.
  bool side_rows_stale_ = false;
  // With workers: the jobs, and the last preload window asked for.
  std::unique_ptr<PreparedPages> prepared_;
  std::uint64_t cache_generation_ = 0;
  struct PreloadWindow {
    bool known = false;
    int low = 0, high = 0, ahead = 0, behind = 0;
  } preload_;
  // A shown page is being waited for: page changes asked meanwhile (a
  // timer's) are refused as during a running change.
  bool waiting_for_page_ = false;
  bool placing_ = false;
  bool arrived_held_ = false;
  // Spare pictures being made on a worker.
  int spares_coming_ = 0;
  // Spare pictures made ahead besides the one the loads share.
  std::vector<QImage> reserve_;
  qsizetype large_page_bytes_ = qsizetype{32} << 20;
  qsizetype page_budget_bytes_ = qsizetype{1} << 30;
  // Whether the spares and the pages past the window fit the budget beside
  // the window, for the pages shown now.
  bool extra_turn_fits_ = true;
  // The finished page just past the preload window, for the next onward
  // step (a job no longer in the list).
  std::vector<std::shared_ptr<PageJob>> past_window_;
  // Neighbours a page change in progress started before its pages showed.
  std::vector<std::shared_ptr<PageJob>> early_neighbours_;
  // Pictures of pages that fell behind the window while pages are being
  // started, each decoded into by a page started after the spare went.
  std::vector<QImage> leaving_;
  struct PendingStart {
    bool wanted = false;
    int page = 1;
    bool skip_preload = false;
  } pending_start_;
};

// What the least ShowPages does besides drawing: CurrentPage, SecondPage
// and the rotation states from the slots shown (-1: no second page).
void RecordShownSlots(const PageCacheArray& cache, int slot1, int slot2, ViewingState& state);

}  // namespace folivant
