// GoToPage: the one way the shown pages change.
#include <algorithm>
#include <exception>
#include <string>

#include "imaging/page_viewer.h"
#include "imaging/try_me_offer.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

double Ratio(const ScrollPosition& bar) {
  // A bar without range (nothing to scroll) stands at its start.
  return bar.max > 0 ? static_cast<double>(bar.value) / static_cast<double>(bar.max) : 0.0;
}

}  // namespace

void PageViewer::ShowTryMeHint(int page, const TransitionOverride& transition) {
  ViewerGlobals& viewer = *state_.viewer;
  if (*state_.DocumentKind != kDocumentContainer || viewer.TryMeChecked || page == 1) return;
  try {
    if (!ConfigWritable()) return;
    viewer.TryMeChecked = true;
    const int hint = TryMeHintToOffer(state_.store->ConfigLines, transition);
    if (hint != kTryMeNone) window_.TryMe(hint);
  } catch (const std::exception&) {
    // The hint is a courtesy; whatever fails here leaves the page change alone.
  }
}

bool PageViewer::GoToPage(int page, int, bool giveFocus, bool noPreloadBehind, bool forceRedraw,
                          bool restoreScroll, bool keepScroll, bool skipPreload, bool animate,
                          const TransitionOverride& transition) {
  ViewerGlobals& viewer = *state_.viewer;
  if (viewer.PageChangeBusy || waiting_for_page_) return true;

  ShowTryMeHint(page, transition);
  if (window_.Closed()) return false;

  // Pages already read (decoded, prepared, pre-extracted) come from the
  // file as it was opened: once it has changed, none of them is shown,
  // and the change is told and handled by the watch's notice. Pages of a
  // container unpacked whole when it was listed (7z) are read from that
  // unpack, the file as it was opened, whatever becomes of the file: a
  // change of it changes nothing shown, and nothing is asked of its mount.
  if (*state_.DocumentKind == kDocumentContainer && !PageFromUnpack(page)) {
    const unsigned session = session_;
    const std::optional<DocumentLook> look = LookAtContainer(pages_.Tag());
    // Given up, not answered, or the window closed or another document
    // started while the look waited.
    if (!look || window_.Closed() || session != session_) return false;
    if (look == DocumentLook::kChanged) return false;
    if (look == DocumentLook::kGone) {
      if (window_.ItemChecked("menuAutoShow")) window_.menuAutoShow_Click();
      if (window_.Closed()) return false;
      window_.ShowMessage(GetFileNamePart(pages_.Tag()) + window_.Text("FRMMSGBOX_NOTFOUND"), window_.Text("ERROR"));
      return false;
    }
  }

  const unsigned session = session_;
  // Pages prepared meanwhile go into the cache once the change is over.
  struct PlaceOnExit {
    PageViewer& viewer;
    ~PlaceOnExit() { viewer.PlaceArrivedPages(); }
  } place_on_exit{*this};
  // However the change ends, the side list's rows of pages that could not
  // be loaded are renumbered once.
  struct RenumberOnExit {
    PageViewer& viewer;
    ~RenumberOnExit() {
      try {
        viewer.RenumberSideListAfterRemovals();
      } catch (const std::exception&) {
        // The numbers stay as they were; the pages and the rows still match.
      }
    }
  } renumber_on_exit{*this};
  bool result = false;
  // What a change given up puts back.
  const std::string caption_before = window_.Caption();
  const std::string page_caption_before = viewer.PageCaption;
  try {
    int& current = *state_.CurrentPage;
    int& shown_second = *state_.SecondPage;
    std::string& first_page_alone = state_.store->ConfigLines[CfgFirstPageAlone];
    const bool spreads_on = state_.store->ConfigLines[CfgNativeDoublePages] == "1";
    const bool dp = window_.ItemChecked("menuDoublePage");
    auto count = [this] { return pages_.ListCount(); };

    // Spreads before the page shift the pairing of the page.
    int spreads_before = 0;
    if (spreads_on && !viewer.KnownSpreadPages.empty()) {
      for (int i = 1; i <= page - 1 && i <= count(); ++i) {
        const auto known = viewer.KnownSpreadPages.find(pages_.List(i - 1));
        if (known != viewer.KnownSpreadPages.end()) spreads_before += known->second;
      }
    }

    // The page is the right-hand page of its pair.
    const bool even = (page + spreads_before) % 2 == 0;
    const bool right_hand =
        dp && page > 1 && ((first_page_alone == "0" && even) || (first_page_alone == "1" && !even));
    int first = right_hand ? page - 1 : page;

    // A step forward remembers where the reader was, for the next page.
    if ((dp && (first == shown_second + 1 || (first == 2 && current == 1))) ||
        (!dp && (first == current + 1 || (first == 2 && current == 1)))) {
      viewer.SavedVerticalScrollRatio = Ratio(window_.VScroll());
      viewer.SavedHorizontalScrollRatio = Ratio(window_.HScroll());
    }

    int second = -1;
    if (!(first >= count() || (first_page_alone != "0" && first == 1) || !dp)) second = first + 1;
    if (second == -1 && first != page) first = page;

    // A spread stands alone.
    if (spreads_on && second != -1) {
      const auto is_spread = [this](int slot) {
        return slot != -1 && services_.is_double_page_spread &&
               services_.is_double_page_spread((*cache_)[static_cast<std::size_t>(slot)].getSizeRatio());
      };
      const int asked = ShownSlot(page - 3, page + 3, page, false, 0, session);
      CheckStillWanted(session);
      if (is_spread(asked)) {
        // The pairing of the rest of the document turns over with it; the
        // line is not marked, so the file keeps the reader's choice.
        if (first != page) first_page_alone = first_page_alone == "0" ? "1" : "0";
        first = page;
        second = -1;
        viewer.KnownSpreadPages.emplace(pages_.List(page - 1), 1);
      } else {
        const int other = page == second ? first : second;
        const int other_slot = ShownSlot(page - 3, page + 3, other, false, 0, session);
        CheckStillWanted(session);
        if (is_spread(other_slot)) {
          first = page;
          second = -1;
          viewer.KnownSpreadPages.emplace(pages_.List(other - 1), 1);
        }
      }
    }

    if (first <= count() && first >= 1) {
      window_.SelectSidePages(first, second);
      viewer.PageChangeBusy = true;
      viewer.SlideshowTickCount = 0;
      window_.SetScrollBarsEnabled(false);
      // The preload window within the budget of the pages held, for pages
      // the size of those shown now; fitted again to the pages this change
      // shows once they are in.
      const int full_ahead = dp ? 2 : 1;
      const int full_behind = noPreloadBehind ? 0 : full_ahead;
      PagesWithinBudget fitted = FitWindow(second != -1 ? 2 : 1, full_ahead, full_behind);
      int ahead = fitted.ahead;
      int behind = fitted.behind;
      const std::string remembered_caption = window_.Caption();
      const bool forward = animate && first > current;
      const bool backward = animate && first < current;
      int last = first;

      if (!forceRedraw && first == current && second == shown_second) {
        last = second != -1 ? second : first;
        viewer.PageCaption = window_.GetFileNameCaption(first, second);
        window_.SetFrmMainCaption(viewer.PageCaption, true, first, second);
      } else {
        // A step to the pages next to the ones shown (a reader paging
        // through) gets the pages it shows and the neighbours on its way
        // prepared at once, side by side; a jump only its own pages, so that
        // no more pages are held at a time than the change holds anyway.
        {
          const int shown_last = shown_second != -1 ? shown_second : current;
          const int new_last = second != -1 ? second : first;
          const bool onward = current >= 1 && first == shown_last + 1;
          const bool back = current >= 1 && new_last == current - 1;
          // The window the first page is loaded into below.
          const int partner = dp && first < count() && (first_page_alone == "0" || first != 1) ? first + 1 : first;
          StartPagesOfWindow(first, new_last, first - behind, std::max(partner, new_last) + ahead,
                             onward && !skipPreload ? ahead : 0, back && !skipPreload ? behind : 0, session);
        }
        // The first page; an unloadable one leaves the list and the page
        // after it takes its place.
        std::int16_t slot1 = -1;
        std::string caption;
        while (first <= count()) {
          const int partner = dp && first < count() && (first_page_alone == "0" || first != 1) ? first + 1 : first;
          // The caption names the pages about to be shown: the pair, or the
          // page alone when it has no partner or stands as a spread.
          caption = window_.GetFileNameCaption(first, second);
          window_.SetFrmMainCaption(caption, true, first, second);
          slot1 = ShownSlot(first - behind, partner + ahead, first, first == current, viewer.FirstPageRotation,
                            session);
          CheckStillWanted(session);
          if (slot1 != -1) break;
          RemoveUnloadablePage(first);
        }
        if (slot1 == -1) {
          DropEarlyNeighbours();
          window_.SelectSidePages(current, shown_second);
          viewer.PageChangeBusy = false;
          window_.SetScrollBarsEnabled(true);
          window_.SetCaption(remembered_caption);
          return false;
        }
        last = first;
        viewer.PageCaption = caption;

        std::int16_t slot2 = -1;
        if (!(first >= count() || second == -1 || (first_page_alone != "0" && first == 1))) {
          const int p = first + 1;
          while (p <= count()) {
            slot2 = ShownSlot(first - behind, p + ahead, p, second == shown_second, viewer.SecondPageRotation,
                              session);
            CheckStillWanted(session);
            if (slot2 != -1) {
              last = p;
              break;
            }
            RemoveUnloadablePage(p);
            viewer.PageCaption = window_.GetFileNameCaption(first, p);
            window_.SetFrmMainCaption(viewer.PageCaption, true, first, p);
          }
        }

        const double saved_vertical = viewer.SavedVerticalScrollRatio;
        const double saved_horizontal = viewer.SavedHorizontalScrollRatio;
        if (keepScroll) {
          viewer.SavedVerticalScrollRatio = Ratio(window_.VScroll());
          viewer.SavedHorizontalScrollRatio = Ratio(window_.HScroll());
        }
        // The list reads right while the new pages come on screen.
        RenumberSideListAfterRemovals();
        window_.ShowPages(slot1, slot2, restoreScroll || keepScroll, forward, backward, transition);
        CheckStillWanted(session);
        if (keepScroll) {
          viewer.SavedVerticalScrollRatio = saved_vertical;
          viewer.SavedHorizontalScrollRatio = saved_horizontal;
        }
      }

      // Menus and buttons.
      const int kind = *state_.DocumentKind;
      const bool previous = first > 1 || kind == kDocumentImages || state_.globals->LoopPages;
      window_.SetItemEnabled("MenuAnterior", previous);
      window_.SetButtonEnabled("cmdAnt", previous);
      const bool save_turned =
          (viewer.FirstPageRotation != 0 || (shown_second != -1 && viewer.SecondPageRotation != 0)) &&
          kind != kDocumentContainer && kind != kDocumentPdf && !window_.ItemChecked("menuGirarTodasiHorario") &&
          !window_.ItemChecked("menuGirarTodasAntiHorario");
      window_.SetButtonEnabled("CmdGuardarGirada", save_turned);
      window_.SetItemEnabled("menuGuardarGirada", save_turned);
      window_.SelectSidePages(first, second);
      if (window_.FullScreen()) window_.UpdateFullScreenPageNumber();

      fitted = FitWindow(last - first + 1, full_ahead, full_behind);
      ahead = fitted.ahead;
      behind = fitted.behind;

      // Preloading; a page that cannot be loaded leaves the list. One
      // before the shown pages moves them down with it (first and last
      // follow CurrentPage).
      bool removed_while_preloading = false;
      if (!skipPreload) {
        const int low = first - behind;
        const int high = last + ahead;
        preload_ = {true, low, high, ahead, behind};
        removed_while_preloading = PreloadAround(first, last, low, high, ahead, behind, session);
      }

      // The numbers shown moved, or the page count changed.
      if (removed_while_preloading) viewer.PageCaption = window_.GetFileNameCaption(current, shown_second);
      window_.SetFrmMainCaption(viewer.PageCaption, false, current, shown_second);
      window_.SelectSidePages(current, shown_second);

      if (!skipPreload) {
        const int low = first - behind;
        const int high = last + ahead;
        for (PictureCache& slot : *cache_) {
          if (slot.mPagNumber == -1 || PageInsideWindow(slot.mPagNumber, low, high, count())) continue;
          // A page leaving the window lends its memory to the next page
          // prepared, when no spare is kept.
          if (prepared_) LendToSpare(std::move(slot.mPictureData));
          slot.Reset();
        }
        // Pages still being prepared are kept only inside this window.
        preload_.low = low;
        preload_.high = high;
      }
      TrimSparesToBudget();
      if (giveFocus) {
        try {
          window_.FocusHolderTakesFocus();
        } catch (const std::exception&) {
          // The focus is a convenience; the pages are shown.
        }
      }
      window_.SetScrollBarsEnabled(true);
      early_neighbours_.clear();
      result = true;
    }
  } catch (const GivenUp&) {
    // The reader gave up the wait for a page: the pages on view stay, with
    // their caption and their rows selected, as after a change that found
    // nothing to show.
    DropEarlyNeighbours();
    viewer.PageChangeBusy = false;
    viewer.PageCaption = page_caption_before;
    if (!window_.Closed()) {
      window_.SelectSidePages(*state_.CurrentPage, *state_.SecondPage);
      window_.SetScrollBarsEnabled(true);
      window_.SetCaption(caption_before);
    }
    return false;
  } catch (const Abandoned&) {
    viewer.PageChangeBusy = false;
    if (!window_.Closed()) {
      window_.SetScrollBarsEnabled(true);
      ShowPendingStartPage();
    }
    return false;
  } catch (const std::exception&) {
    // The reader can still scroll what is on screen.
    DropEarlyNeighbours();
    viewer.PageChangeBusy = false;
    if (!window_.Closed()) window_.SetScrollBarsEnabled(true);
    return false;
  }

  viewer.PageChangeBusy = false;
  window_.FlashMainWindow();
  window_.RestartSlideShowTimer();
  return result;
}

void PageViewer::ShowPendingStartPage() {
  if (!pending_start_.wanted) return;
  pending_start_.wanted = false;
  GoToPage(pending_start_.page, 0, false, true, false, false, false, pending_start_.skip_preload, false);
}

}  // namespace folivant
