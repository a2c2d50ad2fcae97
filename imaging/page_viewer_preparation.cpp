// The page viewer with page workers: neighbours are asked for, prepared on
// the workers and put into the cache as they arrive; a page about to be
// shown is waited for with the window painting.
//
// A loose picture (a PDF's page picture too), a 7z page already unpacked or
// a ZIP entry is found by the worker itself
// (LocatePageForWorker): the interface thread asks the document's file
// system nothing for it. The cache ends up as it would with every page
// loaded on the interface thread: finished pages go into the slot GetCacheSlot would load them
// into, in the order they were asked for; a page whose preparation failed
// is loaded again on the interface thread, where its errors and messages
// are handled as always; a page that left the preload window, a job of an
// earlier document or cache, or one made with settings that changed since
// (turn-all menus, EXIF, filters) is dropped and asked for again.
#include <algorithm>
#include <utility>

#include "containers/archive_password.h"
#include "imaging/background_work.h"
#include "imaging/page_memory.h"
#include "imaging/page_viewer.h"
#include "imaging/picture_release.h"

namespace folivant {

PagesWithinBudget FitPagesToBudget(qsizetype page_bytes, qsizetype budget, int shown, int ahead, int behind) {
  if (page_bytes <= 0) return {ahead, behind, true};
  // How many such pages the budget holds.
  const qsizetype fit = budget / page_bytes;
  const auto fits = [fit](int pages) { return static_cast<qsizetype>(pages) <= fit; };
  if (fits(shown + ahead + behind + ahead)) return {ahead, behind, true};
  while (behind > 0 && !fits(shown + ahead + behind)) --behind;
  while (ahead > 0 && !fits(shown + ahead + behind)) --ahead;
  return {ahead, behind, false};
}

PageViewer::~PageViewer() = default;

qsizetype PageViewer::ShownPageBytes() const {
  qsizetype bytes = 0;
  for (const PictureCache& slot : *cache_) {
    if (slot.mPagNumber == -1 || slot.mPictureData.isNull()) continue;
    if (slot.mPagNumber == *state_.CurrentPage || slot.mPagNumber == *state_.SecondPage)
      bytes = std::max(bytes, slot.mPictureData.sizeInBytes());
  }
  return bytes;
}

PagesWithinBudget PageViewer::FitWindow(int shown, int ahead, int behind) {
  const PagesWithinBudget fitted = FitPagesToBudget(ShownPageBytes(), page_budget_bytes_, shown, ahead, behind);
  extra_turn_fits_ = fitted.extra_turn;
  return fitted;
}

void PageViewer::TrimSparesToBudget() {
  if (extra_turn_fits_) return;
  ReleasePicture(std::move(cache_env_.loading.spare));
  cache_env_.loading.spare = QImage();
  for (QImage& picture : reserve_) ReleasePicture(std::move(picture));
  reserve_.clear();
}

void PageViewer::PreparePagesOnWorkers(bool on) {
  if (on && !prepared_) {
    spares_coming_ = 0;
    prepared_ = std::make_unique<PreparedPages>([this] { PlaceArrivedPages(); });
  } else if (!on) {
    past_window_.clear();
    reserve_.clear();
    prepared_.reset();
  }
}

void PageViewer::ForgetPreparedPages() {
  ++cache_generation_;
  if (prepared_) prepared_->DropAll();
  LetPastWindowPageGo();
}

void PageViewer::HoldArrivedPages(bool hold) {
  arrived_held_ = hold;
  if (!hold) PlaceArrivedPages();
}

void PageViewer::FinishPreparedPages() {
  while (prepared_ && !prepared_->Jobs().empty() && !window_.Closed()) {
    const std::shared_ptr<PageJob> last = prepared_->Jobs().back();
    if (!WaitForPage([&] { return last->done.load(std::memory_order_acquire) || window_.Closed(); })) break;
    PlaceArrivedPages();
    if (state_.viewer->PageChangeBusy || waiting_for_page_ || arrived_held_) break;
  }
}

std::shared_ptr<PageJob> PageViewer::LiveJob(int page, std::uint8_t wanted) const {
  if (!prepared_ || page < 1 || page > pages_.ListCount()) return nullptr;
  const std::string name = pages_.List(page - 1);
  const auto live = [&](const std::shared_ptr<PageJob>& job) {
    return job->session == session_ && job->generation == cache_generation_ && job->name == name &&
           job->wanted_rotation == wanted;
  };
  for (const std::shared_ptr<PageJob>& job : prepared_->Jobs())
    if (live(job)) return job;
  for (const std::shared_ptr<PageJob>& job : past_window_)
    if (live(job)) return job;
  return nullptr;
}

std::shared_ptr<PageJob> PageViewer::StartJob(int page, LocatedPage located, std::uint8_t wanted, bool urgent,
                                              int plan_after) {
  auto job = std::make_shared<PageJob>();
  job->page = page;
  job->name = pages_.List(page - 1);
  job->tag = pages_.Tag();
  job->session = session_;
  job->generation = cache_generation_;
  job->wanted_rotation = wanted;
  job->located = std::move(located);
  job->finishing = FinishingOf(cache_env_.loading, 0, true, false);
  // A page the next turn forward shows gets its shrunk copy made with it;
  // whether the page after it is shown with it the window knows.
  const int shown_second = *state_.SecondPage;
  const int after = plan_after >= 1 ? plan_after : shown_second != -1 ? shown_second : *state_.CurrentPage;
  const int next = after + 1;
  if (*state_.CurrentPage >= 1 && page == next) {
    job->copy_plan = window_.PlanNextPageCopy(0);
  } else if (*state_.CurrentPage >= 1 && page == next + 1) {
    job->copy_plan = window_.PlanNextPageCopy(1);
  }
  // The one spare picture goes with the job, as it would with a load here;
  // failing that, one made ahead besides it, or a picture of a page that
  // just fell behind the window.
  QImage buffer = std::move(cache_env_.loading.spare);
  if (buffer.isNull() && !reserve_.empty()) {
    buffer = std::move(reserve_.back());
    reserve_.pop_back();
  }
  if (buffer.isNull() && !leaving_.empty()) {
    buffer = std::move(leaving_.back());
    leaving_.pop_back();
  }
  return prepared_->Start(std::move(job), std::move(buffer), urgent);
}

bool PageViewer::JobStillFits(const PageJob& job, int& page) const {
  if (job.session != session_ || job.generation != cache_generation_ || job.tag != pages_.Tag()) return false;
  const int count = pages_.ListCount();
  page = 0;
  if (job.page >= 1 && job.page <= count && pages_.List(job.page - 1) == job.name) {
    page = job.page;
  } else {
    // The list changed around the page while it was prepared.
    for (int i = 0; i < count && page == 0; ++i) {
      if (pages_.List(i) == job.name) page = i + 1;
    }
    if (page == 0) return false;
  }
  const PageFinishing now = FinishingOf(cache_env_.loading, 0, true, false);
  return now.exif == job.finishing.exif && now.filters == job.finishing.filters;
}

std::int16_t PageViewer::PlaceJob(PageJob& job, int page, int low, int high, bool keep_rotation, int rotation) {
  if (job.failed || job.finished.filter_failure) return Slot(low, high, page, keep_rotation, rotation);
  // The page the worker extracted from an encrypted member proved the
  // password: what the prompt's remember box asked for is done now.
  if (job.located.proved_password) {
    job.located.proved_password = false;
    PasswordOpenedAPage();
  }
  bool held = false;
  const std::size_t slot = ChooseCacheSlot(low, high, page, *cache_, pages_.ListCount(), held);
  if (held) return static_cast<std::int16_t>(slot);
  QImage picture = std::move(job.finished.picture);
  const double ratio = static_cast<double>(job.finished.width) / static_cast<double>(job.finished.height);
  (*cache_)[slot].Put(picture, static_cast<std::int16_t>(page), ratio, job.reached_rotation);
  if (!job.copy.isNull()) {
    const QImage copy = std::move(job.copy);
    window_.AdoptPageCopy((*cache_)[slot].mPictureData, job.copy_plan, copy);
  }
  // The page replaced lends its memory to the next load.
  LendToSpare(std::move(picture));
  LoadedPictureWidth = job.finished.width;
  LoadedPictureHeight = job.finished.height;
  return static_cast<std::int16_t>(slot);
}

std::int16_t PageViewer::ShownSlot(int low, int high, int page, bool keep_rotation, int rotation,
                                   unsigned session) {
  if (!prepared_) return Slot(low, high, page, keep_rotation, rotation);
  bool held = false;
  const std::size_t slot = ChooseCacheSlot(low, high, page, *cache_, pages_.ListCount(), held);
  if (held) return static_cast<std::int16_t>(slot);
  if (page < 1 || page > pages_.ListCount()) return -1;

  const std::uint8_t wanted =
      WantedCacheRotation(keep_rotation, static_cast<std::uint8_t>(rotation), cache_env_.turn_menus);
  std::shared_ptr<PageJob> job = LiveJob(page, wanted);
  int now = 0;
  if (job && job->done.load(std::memory_order_acquire) && !JobStillFits(*job, now)) job.reset();
  if (!job) {
    LocatedPage located = LocatePageForWorker(pages_.List(page - 1), pages_.Tag(), true, cache_env_.loading);
    CheckStillWanted(session);
    if (!located.found) return -1;
    job = StartJob(page, std::move(located), wanted, /*urgent=*/true);
  }

  struct Waiting {
    bool& flag;
    explicit Waiting(bool& f) : flag(f) { flag = true; }
    ~Waiting() { flag = false; }
  };
  bool waited = false;
  {
    const Waiting waiting(waiting_for_page_);
    waited = WaitForPage([&] {
      return job->done.load(std::memory_order_acquire) || window_.Closed() || session != session_;
    });
  }
  CheckStillWanted(session);
  // The job goes on: a later change that wants its page takes it.
  if (!waited) throw GivenUp{};
  auto& jobs = prepared_->Jobs();
  for (auto it = jobs.begin(); it != jobs.end(); ++it) {
    if (*it == job) {
      jobs.erase(it);
      break;
    }
  }
  past_window_.erase(std::remove(past_window_.begin(), past_window_.end(), job), past_window_.end());
  if (!JobStillFits(*job, now) || now != page) return Slot(low, high, page, keep_rotation, rotation);
  return PlaceJob(*job, page, low, high, keep_rotation, rotation);
}

PageViewer::Preload PageViewer::RequestPreload(int low, int high, int page) {
  bool held = false;
  ChooseCacheSlot(low, high, page, *cache_, pages_.ListCount(), held);
  if (held) return Preload::kHeld;
  const std::uint8_t wanted = WantedCacheRotation(false, 0, cache_env_.turn_menus);
  if (LiveJob(page, wanted)) return Preload::kHeld;
  LocatedPage located = LocatePageForWorker(pages_.List(page - 1), pages_.Tag(), true, cache_env_.loading);
  if (!located.found) return Preload::kUnloadable;
  StartJob(page, std::move(located), wanted, /*urgent=*/false);
  return Preload::kStarted;
}

void PageViewer::StartPagesOfWindow(int first, int last, int low, int high, int ahead, int behind,
                                    unsigned session) {
  const int count = pages_.ListCount();
  if (!prepared_ || first < 1 || last < first || last > count) return;
  // A page kept past the window serves the change that shows it or makes
  // it one of the first pages after those shown, in order: the first
  // neighbours asked for, as they would be loaded first. Any other change
  // lets it go, so that no page joins the cache out of the order the loads
  // would take.
  {
    int next = last + 1;
    std::vector<std::shared_ptr<PageJob>> kept;
    for (std::shared_ptr<PageJob>& job : past_window_) {
      int page = 0;
      if (JobStillFits(*job, page) && ((page >= first && page <= last) || page == next)) {
        if (page == next) ++next;
        kept.push_back(std::move(job));
      } else {
        ReleasePicture(std::move(job->finished.picture));
      }
    }
    past_window_ = std::move(kept);
  }
  // Paging onward, the pages outside the new window (those falling behind
  // it, and one the old window held round the end of the list) are let go
  // now rather than once the change is over, and lend their memory to the
  // pages started here. The change would empty these slots on its way out
  // all the same, and a slot outside the window is as free to take as an
  // empty one, so the cache ends up as it would. A page that a removal
  // brings back into the window (a page of the window that cannot be
  // extracted moves the window down by one) is asked for again by the
  // change's own walk, as any page of the window is: it ends up held all
  // the same, at the cost of one more preparation. Only away from the end
  // of the list, where the window does not wrap. (A change that finds no
  // page it can show from here to the end of the list keeps the window it
  // had, without these pages: they are loaded again when next needed.)
  const int span = high - low + 1;
  if (ahead > 0 && low >= 1 && high + span < count) {
    for (PictureCache& slot : *cache_) {
      if (slot.mPagNumber == -1 || (slot.mPagNumber >= low && slot.mPagNumber <= high)) continue;
      if (slot.mPictureData.isDetached()) leaving_.push_back(std::move(slot.mPictureData));
      slot.Reset();
    }
  }
  // Pictures no page started here took: one stays the spare, the others
  // give their memory back.
  struct LetGo {
    PageViewer& viewer;
    ~LetGo() {
      for (QImage& picture : viewer.leaving_) viewer.LendToSpare(std::move(picture));
      viewer.leaving_.clear();
    }
  } let_go{*this};
  const std::uint8_t wanted = WantedCacheRotation(false, 0, cache_env_.turn_menus);
  // `plan_after`: the last page shown when the page is to be the next one.
  const auto start = [&](int page, bool urgent, int plan_after) {
    bool held = false;
    ChooseCacheSlot(low, high, page, *cache_, count, held);
    if (held || LiveJob(page, wanted)) return;
    LocatedPage located = LocatePageForWorker(pages_.List(page - 1), pages_.Tag(), false, cache_env_.loading);
    CheckStillWanted(session);
    // A page found only as one that cannot be read goes the usual way, so
    // that its cause is told and its password asked for.
    if (!located.found || (located.file.empty() && !located.on_worker)) return;
    const std::shared_ptr<PageJob> job = StartJob(page, std::move(located), wanted, urgent, plan_after);
    if (!urgent) early_neighbours_.push_back(job);
  };
  early_neighbours_.clear();
  // The pages asked for go first: a worker free before the neighbours'
  // turn takes them, and queued ones go ahead of queued neighbours.
  for (int page = first; page <= last; ++page) start(page, true, last);
  // The neighbours in the order the preload asks for them: forward from the
  // last page, then back from the first, wrapping round the list.
  const auto wrap = [count](int page) { return page > count ? page - count : page < 1 ? page + count : page; };
  const int others = count - (last - first + 1);
  for (int step = 1; step <= ahead && step <= others; ++step) start(wrap(last + step), false, last);
  for (int step = 1; step <= behind && step <= others; ++step) start(wrap(first - step), false, last);
  // Large pages take longer to prepare than a reader paging on takes to
  // read them, and each page is prepared by one worker: a burst turns
  // pages as fast as the pages ahead are prepared side by side. Paging
  // onward, the pages of the turn just past the window (one page, or two in
  // double-page view) are prepared as well and kept, finished, until the
  // next step's window takes them in; in a burst they are the pages held
  // besides the window, and their memory is that of the pages the next
  // step lets go. Only away from the end of the list, where the window
  // does not wrap.
  if (ahead > 0 && low >= 1 && high + span < count && extra_turn_fits_ && ShowsLargePage()) {
    for (int step = 1; step <= ahead; ++step) {
      const std::size_t started = early_neighbours_.size();
      // They are shown as the pages of a later turn forward: their shrunk
      // copies are planned as those of the next turn, the pages being
      // alike.
      start(high + step, false, high);
      if (early_neighbours_.size() > started) early_neighbours_.back()->past_window = true;
    }
  }
}

void PageViewer::DropEarlyNeighbours() {
  if (prepared_) {
    auto& jobs = prepared_->Jobs();
    for (const std::shared_ptr<PageJob>& job : early_neighbours_) {
      job->cancelled.store(true, std::memory_order_release);
      jobs.erase(std::remove(jobs.begin(), jobs.end(), job), jobs.end());
      // A picture already made gives its memory back on a worker.
      if (job->done.load(std::memory_order_acquire)) ReleasePicture(std::move(job->finished.picture));
    }
  }
  early_neighbours_.clear();
}

bool PageViewer::PreloadAround(int& first, int& last, int low, int high, int ahead, int behind,
                               unsigned session) {
  auto count = [this] { return pages_.ListCount(); };
  bool removed = false;
  // A page removed before the shown ones moves them, and the window around
  // them, down by one: a window left where it was would count a shown page
  // as outside it and let a neighbour take its slot.
  const auto remove = [&](int unloadable) {
    removed = true;
    if (RemoveUnloadablePage(unloadable)) {
      --first;
      --last;
      --low;
      --high;
    }
  };
  // A neighbour is held once it is in the cache or being prepared.
  const auto load = [&](int page) {
    if (!prepared_) return Slot(low, high, page, false, 0) != -1;
    return RequestPreload(low, high, page) != Preload::kUnloadable;
  };
  // Walks from `start` one page at a time by `step` (+1 or -1), wrapping
  // round the list, until `wanted` neighbours are held or it reaches `stop`
  // (a shown page, which a removal may move). A removed page moves the
  // pages after it down by one, so a forward walk looks at the same number
  // again, a backward one at the next one behind.
  const auto walk = [&](int wanted, int start, const int& stop, int step) {
    const auto wrap = [&](int page) { return page > count() ? 1 : page < 1 ? count() : page; };
    int held = 0;
    int j = wrap(start);
    while (held < wanted && j != stop && count() > 0) {
      const bool in_hand = load(j);
      CheckStillWanted(session);
      if (in_hand) {
        ++held;
      } else {
        remove(j);
      }
      if (in_hand || step < 0) j += step;
      j = wrap(j);
    }
  };
  walk(ahead, last + 1, first, +1);
  walk(behind, first - 1, last, -1);
  return removed;
}

bool PageViewer::ShowsLargePage() const {
  for (const PictureCache& slot : *cache_) {
    if (slot.mPagNumber == *state_.CurrentPage && !slot.mPictureData.isNull())
      return slot.mPictureData.sizeInBytes() >= large_page_bytes_;
  }
  return false;
}

void PageViewer::LetPastWindowPageGo() {
  for (std::shared_ptr<PageJob>& job : past_window_) ReleasePicture(std::move(job->finished.picture));
  past_window_.clear();
}

bool PageViewer::JustPastWindow(int page) const {
  return preload_.known && preload_.low >= 1 && page > preload_.high && page <= preload_.high + preload_.ahead;
}

void PageViewer::PlacePastWindowPage() {
  if (past_window_.empty()) return;
  std::vector<std::shared_ptr<PageJob>> kept;
  std::vector<std::shared_ptr<PageJob>> placed;
  const std::uint8_t wanted = WantedCacheRotation(false, 0, cache_env_.turn_menus);
  for (std::shared_ptr<PageJob>& job : past_window_) {
    int page = 0;
    if (!preload_.known || !JobStillFits(*job, page) || job->wanted_rotation != wanted) {
      ReleasePicture(std::move(job->finished.picture));
    } else if (PageInsideWindow(page, preload_.low, preload_.high, pages_.ListCount())) {
      placed.push_back(std::move(job));
    } else if (JustPastWindow(page)) {
      kept.push_back(std::move(job));
    } else {
      ReleasePicture(std::move(job->finished.picture));
    }
  }
  past_window_ = std::move(kept);
  // Every job started before them was placed when they were set aside, so
  // at the front of the list they go in the order they were asked for.
  auto& jobs = prepared_->Jobs();
  jobs.insert(jobs.begin(), placed.begin(), placed.end());
}

void PageViewer::PlaceArrivedPages() {
  if (!prepared_ || placing_ || arrived_held_ || waiting_for_page_ || state_.viewer->PageChangeBusy ||
      window_.Closed())
    return;
  placing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{placing_};
  auto& jobs = prepared_->Jobs();
  bool lost = false;
  bool removed = false;
  const unsigned session = session_;
  try {
    PlacePastWindowPage();
    while (!jobs.empty() && jobs.front()->done.load(std::memory_order_acquire)) {
      const std::shared_ptr<PageJob> job = jobs.front();
      jobs.pop_front();
      // The page past the window waits, finished, for the window to reach
      // it: the next step onward does.
      if (job->past_window && job->session == session_ && preload_.known && !job->failed) {
        int page = 0;
        if (JobStillFits(*job, page) && JustPastWindow(page) &&
            job->wanted_rotation == WantedCacheRotation(false, 0, cache_env_.turn_menus)) {
          past_window_.push_back(job);
          continue;
        }
      }
      // A picture not placed (its page left the window, or the job no
      // longer fits) gives its memory back on a worker.
      struct ReleaseUnplaced {
        PageJob& job;
        ~ReleaseUnplaced() { ReleasePicture(std::move(job.finished.picture)); }
      } release{*job};
      int page = 0;
      if (job->session != session_) continue;
      if (!preload_.known || !JobStillFits(*job, page) ||
          job->wanted_rotation != WantedCacheRotation(false, 0, cache_env_.turn_menus)) {
        lost = true;
        continue;
      }
      // A page the reader moved away from meanwhile would have been freed.
      if (!PageInsideWindow(page, preload_.low, preload_.high, pages_.ListCount())) continue;
      if (PlaceJob(*job, page, preload_.low, preload_.high, false, 0) == -1) {
        RemoveUnloadablePage(page);
        removed = true;
      }
      if (window_.Closed() || session != session_) return;
    }
    // The numbers shown moved, or the page count changed.
    const auto show_numbers = [this] {
      ViewerGlobals& viewer = *state_.viewer;
      viewer.PageCaption = window_.GetFileNameCaption(*state_.CurrentPage, *state_.SecondPage);
      window_.SetFrmMainCaption(viewer.PageCaption, false, *state_.CurrentPage, *state_.SecondPage);
      window_.SelectSidePages(*state_.CurrentPage, *state_.SecondPage);
      RenumberSideListAfterRemovals();
    };
    if (removed) show_numbers();
    if ((lost || removed) && preload_.known && *state_.CurrentPage >= 1) {
      // Ask again for the neighbours of the pages shown now.
      int first = *state_.CurrentPage;
      int last = *state_.SecondPage != -1 ? *state_.SecondPage : first;
      const int low = first - preload_.behind;
      const int high = last + preload_.ahead;
      preload_.low = low;
      preload_.high = high;
      if (PreloadAround(first, last, low, high, preload_.ahead, preload_.behind, session)) show_numbers();
    }
    if (!window_.Closed() && session == session_) {
      TrimSparesToBudget();
      OfferNextPages();
      KeepSpareReady();
    }
  } catch (const Abandoned&) {
    // The window closed or another document started: nothing more to place.
  } catch (const std::exception&) {
    // A preload that fails leaves the shown pages as they are.
  }
}

void PageViewer::OfferNextPages() {
  const int current = *state_.CurrentPage;
  const int count = pages_.ListCount();
  if (current < 1 || current > count) return;
  const int second = *state_.SecondPage;
  const int next = (second != -1 ? second : current) + 1;
  // The page after the next one may be shown with it; the window knows
  // whether the next turn shows one page or two, and where a guess is
  // wrong it finds the sizes or pictures differ.
  const int partner = next + 1 <= count ? next + 1 : -1;
  const auto cached = [this](int page) {
    for (const PictureCache& slot : *cache_)
      if (page != -1 && slot.mPagNumber == page && !slot.mPictureData.isNull()) return slot.mPictureData;
    return QImage();
  };
  if (next > count) {
    window_.PagesComingNext(QImage(), QImage());
    return;
  }
  // Pages still being prepared get the copies the next turn needs now: the
  // layout may have changed since their jobs started (double-page view
  // switched on, say).
  const std::uint8_t wanted = WantedCacheRotation(false, 0, cache_env_.turn_menus);
  for (const int page : {next, partner}) {
    const std::shared_ptr<PageJob> job = page != -1 ? LiveJob(page, wanted) : nullptr;
    if (job && !job->done.load(std::memory_order_acquire))
      job->ReplanCopy(window_.PlanNextPageCopy(page == next ? 0 : 1));
  }
  window_.PagesComingNext(cached(next), cached(partner));
}

bool PageViewer::PastWindowPageComing() const {
  if (!past_window_.empty()) return true;
  if (!prepared_) return false;
  const auto& jobs = prepared_->Jobs();
  return std::any_of(jobs.begin(), jobs.end(), [](const std::shared_ptr<PageJob>& job) { return job->past_window; });
}

void PageViewer::LendToSpare(QImage&& picture) {
  // Only a picture nothing else shares can be decoded into. The page past
  // the window is the one page held beyond it: the next step onward lends
  // it the memory of the page it lets go, and no spare is kept besides.
  // Nor is one kept where one turn more than the window does not fit the
  // budget.
  if (cache_env_.loading.spare.isNull() && picture.isDetached() && extra_turn_fits_ && !PastWindowPageComing()) {
    cache_env_.loading.spare = std::move(picture);
  } else {
    ReleasePicture(std::move(picture));
  }
}

// A reader who starts paging fast needs one turn more than the window holds
// at rest: the pages past the window are prepared while the next are still
// on their way. Memory the process has not used before is slow to map in
// (most of a large page's preparation where the system hands memory over
// lazily), so the pictures the next step onward decodes into are made
// beforehand, at rest: as many as keep the pages held and the pictures
// made within the window's full size and one turn more (a window not yet
// full, as after the first page, lets go of no page on the next step, and
// gets more), and no more than the step starts (its neighbours ahead and
// the turn past them).
void PageViewer::KeepSpareReady() {
  // A page kept past the window is the one page held beyond it already;
  // the next step onward lends the memory of the page it lets go.
  if (!prepared_ || spares_coming_ > 0 || !prepared_->Jobs().empty() || !past_window_.empty() || !preload_.known ||
      !extra_turn_fits_)
    return;
  const QImage* shown = nullptr;
  int held = 0;
  for (const PictureCache& slot : *cache_) {
    if (slot.mPagNumber == -1) continue;
    ++held;
    if (slot.mPagNumber == *state_.CurrentPage && !slot.mPictureData.isNull()) shown = &slot.mPictureData;
  }
  // Smaller pages map quickly enough as they are decoded, and a spare kept
  // at rest is memory the reader pays for all the time.
  if (shown == nullptr || shown->sizeInBytes() < large_page_bytes_) return;
  // With every page of the document in the cache, no step decodes a page.
  if (pages_.ListCount() <= held) return;
  // The window as a step onward makes it: as many pages behind the shown
  // ones as ahead of them (a change can keep none behind).
  const int full = preload_.high - preload_.low + 1 - preload_.behind + preload_.ahead;
  const int made = (cache_env_.loading.spare.isNull() ? 0 : 1) + static_cast<int>(reserve_.size());
  // Never more than the budget holds beside the pages held.
  const qsizetype room = page_budget_bytes_ / shown->sizeInBytes() - held;
  const int wanted = static_cast<int>(
      std::min<qsizetype>(room, std::max(1, std::min(2 * preload_.ahead, full + preload_.ahead - held))));
  const unsigned session = session_;
  for (int i = made; i < wanted; ++i) {
    ++spares_coming_;
    prepared_->MakeMappedPicture(shown->size(), shown->format(), [this, session](QImage picture) {
      --spares_coming_;
      if (session != session_) return;
      if (cache_env_.loading.spare.isNull()) {
        cache_env_.loading.spare = std::move(picture);
      } else {
        reserve_.push_back(std::move(picture));
      }
    });
  }
}

}  // namespace folivant
