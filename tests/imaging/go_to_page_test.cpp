// GoToPage: which page or pair is shown (pairing, known spreads, spread
// tests), what is preloaded and freed around it (wrapping at both ends),
// unloadable pages leaving the list, re-entry, the same pages again, and
// the ways out that must leave the window usable.
#include "imaging/page_viewer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/imaging/viewer_fakes.h"

namespace folivant {
namespace {

using namespace folivant::testing;

// Drives GoToPage through a viewer built on fakes: the tests set config lines, a page list, cache
// slots and a backend that can be told to fail or throw, then compare the page numbers, the pages
// held in the cache and what the window recorded. Page numbers count from 1, and -1 means no page.
// The table tests reuse one fixture for all their cases, so each case first puts back the state
// that an earlier one could leave behind. That matters because a request for the pages already
// shown takes a shorter path that loads and draws nothing.
class GoToPageTest : public ::testing::Test, public ViewerSetup {};

// The first-page line sets where pairs begin: with "1" page 1 is alone and pairs start on even
// pages (2 and 3), with "0" they start on odd pages (1 and 2). A known spread takes a place of its
// own, so it shifts the pairs after it by one: with 4 known the order is 1, 2-3, 4, 5-6. With 4
// and 5 known the shifts cancel, giving 4, 5, 6-7.
TEST_F(GoToPageTest, Pairing) {
  struct Case {
    const char* name;
    bool dp;
    const char* first_page_alone;
    std::set<int> known_spreads;
    int page;
    int current, second;
  } cases[] = {
      {"single page", false, "1", {}, 3, 3, -1},
      {"single page, line 0", false, "0", {}, 4, 4, -1},
      {"page 1 alone", true, "1", {}, 1, 1, -1},
      {"asking for 2 shows 2 and 3", true, "1", {}, 2, 2, 3},
      {"asking for 3 shows 2 and 3", true, "1", {}, 3, 2, 3},
      {"line 0: page 1 has a partner", true, "0", {}, 1, 1, 2},
      {"line 0: asking for 2 shows 1 and 2", true, "0", {}, 2, 1, 2},
      {"line 0: asking for 4 shows 3 and 4", true, "0", {}, 4, 3, 4},
      {"known spread 4: asking for 6 shows 5 and 6", true, "1", {4}, 6, 5, 6},
      {"known spread 4: asking for 5 shows 5 and 6", true, "1", {4}, 5, 5, 6},
      {"known spread 4 does not move pages before it", true, "1", {4}, 3, 2, 3},
      {"two known spreads cancel out", true, "1", {4, 5}, 7, 6, 7},
      {"last page without a partner stands alone", true, "1", {}, 10, 10, -1},
      {"line 0: last page 9 pairs with 10", true, "0", {}, 10, 9, 10},
  };
  // Turns spread detection on. Without it the spread at page 4 would not count, and asking for 6
  // would show 6 and 7 instead of 5 and 6.
  config.ConfigLines[CfgNativeDoublePages] = "1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoublePage(c.dp, c.first_page_alone);
    viewer_globals.KnownSpreadPages.clear();
    for (int page : c.known_spreads) {
      // The known pages are entered in both places, so what the viewer remembers about a page
      // agrees with what the fake picture tests say about it.
      viewer_globals.KnownSpreadPages["page" + std::to_string(page) + ".png"] = 1;
      spreads.insert("page" + std::to_string(page) + ".png");
    }
    for (PictureCache& slot : cache) slot.Reset();
    // Without this reset, "asking for 3 shows 2 and 3" would find 2 and 3 still shown by the case
    // before it and would pass without a page change.
    current_page = second_page = -1;
    EXPECT_TRUE(Viewer().GoToPage(c.page));
    EXPECT_EQ(current_page, c.current);
    EXPECT_EQ(second_page, c.second);
    EXPECT_EQ(window.selected, std::make_pair(c.current, c.second));
    // The caption is the names joined by "+", a space and the position, as in "page2.png+page3.png
    // 2/10". Cutting at the first space leaves the names; it works because the page names hold no
    // space.
    EXPECT_EQ(window.caption.substr(0, window.caption.find(' ')),
              "page" + std::to_string(c.current) + ".png" +
                  (c.second == -1 ? "" : "+page" + std::to_string(c.second) + ".png"));
    EXPECT_FALSE(window.caption_loading);
    EXPECT_EQ(config.ConfigLines[CfgFirstPageAlone], c.first_page_alone) << "no spread was found";
    // The remembered spreads are emptied at the top of the loop but this set only here, so a case
    // that lists no spreads depends on this line.
    spreads.clear();
  }
}

// Known spreads shift the pairing only while spread detection is on.
TEST_F(GoToPageTest, KnownSpreadsCountOnlyWithDetectionOn) {
  DoublePage(true, "1");
  viewer_globals.KnownSpreadPages["page4.png"] = 1;
  EXPECT_TRUE(Viewer().GoToPage(6));
  // Plain pairing puts 6 on the left with 7. If page 4 were counted, as in the Pairing test, the
  // result would be 5 and 6.
  EXPECT_EQ(std::make_pair(current_page, second_page), std::make_pair(6, 7));
}

// Here the spreads are not known beforehand but found when the pictures load. A spread must fall
// where a left page would. With line "1" page 5 is the right half of 4-5, so finding it a spread
// turns the line to "0", which gives 1-2, 3-4, 5. Page 4 already starts a pair there, so the line
// stays. When only the partner is a spread, the page asked for stands alone and the line is left
// as it was.
TEST_F(GoToPageTest, SpreadTests) {
  struct Case {
    const char* name;
    const char* first_page_alone;
    int spread_page;
    int page;
    int current, second;
    const char* line_after;
    // Page 9 stays out of this set when 4 is asked for: the pages loaded for 4-5 reach only from 2
    // to 7, so it is never examined.
    std::set<std::string> known_after;
  } cases[] = {
      {"the left page asked for is a spread", "1", 4, 4, 4, -1, "1", {"page4.png"}},
      {"the right page asked for is a spread: pairing turns over", "1", 5, 5, 5, -1, "0", {"page5.png"}},
      {"line 0: right page a spread turns it back", "0", 4, 4, 4, -1, "1", {"page4.png"}},
      {"the partner is a spread: the page stands alone", "1", 5, 4, 4, -1, "1", {"page5.png"}},
      {"the left partner is a spread: the right page stands alone", "1", 4, 5, 5, -1, "1", {"page4.png"}},
      {"no spread: the pair stays", "1", 9, 4, 4, 5, "1", {}},
  };
  config.ConfigLines[CfgNativeDoublePages] = "1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoublePage(true, c.first_page_alone);
    // Cleared after DoublePage has set the line, so the flag checked below can only have been
    // raised by GoToPage.
    config.ConfigLineChanged[CfgFirstPageAlone] = false;
    viewer_globals.KnownSpreadPages.clear();
    spreads = {"page" + std::to_string(c.spread_page) + ".png"};
    for (PictureCache& slot : cache) slot.Reset();
    current_page = second_page = -1;
    EXPECT_TRUE(Viewer().GoToPage(c.page));
    EXPECT_EQ(std::make_pair(current_page, second_page), std::make_pair(c.current, c.second));
    EXPECT_EQ(config.ConfigLines[CfgFirstPageAlone], c.line_after);
    EXPECT_FALSE(config.ConfigLineChanged[CfgFirstPageAlone]) << "the flip stays in memory";
    std::set<std::string> known;
    // Only the names are compared; the value stored with each name is not part of this check.
    for (const auto& [entry, value] : viewer_globals.KnownSpreadPages) known.insert(entry);
    EXPECT_EQ(known, c.known_after);
  }
}

// A single page keeps one neighbour on each side and a pair keeps two, so 10-11 holds 8 to 13.
// Numbers past an end wrap round: page 50 of 50 wants 49 to 51, and 51 becomes 1. Cached pages
// outside that window are freed, which is why 5 and 19 go when page 1 of 20 is shown and 20 stays.
// In the last case page 19 is freed although it is next to 20: leaving out the pages behind
// narrows what is kept, not just what is loaded.
TEST_F(GoToPageTest, PreloadAndFreeWindow) {
  struct Case {
    const char* name;
    int page_count;
    bool dp;
    const char* first_page_alone;
    bool no_preload_behind;
    std::vector<int> cached_before;
    int page;
    // In ascending order of page number, whatever slot each page landed in.
    std::vector<int> held_after;
  } cases[] = {
      {"last page of 50 wraps ahead to page 1", 50, false, "1", false, {}, 50, {1, 49, 50}},
      {"first page wraps behind to the last", 50, false, "1", false, {}, 1, {1, 2, 50}},
      {"middle page keeps its window only", 50, false, "1", false, {3, 30, 44}, 20, {19, 20, 21}},
      {"window below page 1 keeps the last pages", 20, false, "1", false, {5, 19, 20}, 1, {1, 2, 20}},
      {"window past the end keeps the first pages", 20, false, "1", false, {1, 5, 18}, 20, {1, 19, 20}},
      {"window past both ends keeps everything", 3, true, "0", false, {3}, 1, {1, 2, 3}},
      {"double page: two ahead, two behind", 50, true, "1", false, {}, 10, {8, 9, 10, 11, 12, 13}},
      {"no preload behind", 50, false, "1", true, {10, 19}, 20, {20, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPages(c.page_count);
    DoublePage(c.dp, c.first_page_alone);
    // Slots are labelled with page numbers, so pictures left from a case with another page count
    // could pass for pages of the new list.
    for (PictureCache& slot : cache) slot.Reset();
    for (std::size_t i = 0; i < c.cached_before.size(); ++i)
      ASSERT_TRUE(cache[i].LoadPct(static_cast<std::int16_t>(c.cached_before[i]), PageListOf<VectorPageList>(pages),
                                   false, 0, cache_env));
    current_page = second_page = -1;
    EXPECT_TRUE(Viewer().GoToPage(c.page, 0, false, c.no_preload_behind));
    EXPECT_EQ(Held(), c.held_after);
  }
}

TEST_F(GoToPageTest, SkipPreloadLoadsAndFreesNothingAroundThePage) {
  SetPages(50);
  // Page 40 is far outside the window of 9 to 11 and would normally be freed. That it survives
  // shows that the freeing is skipped along with the loading.
  ASSERT_TRUE(cache[0].LoadPct(40, PageListOf<VectorPageList>(pages), false, 0, cache_env));
  EXPECT_TRUE(Viewer().GoToPage(10, 0, false, false, false, false, false, true));
  EXPECT_EQ(Held(), (std::vector<int>{10, 40}));
}

// The page after an unloadable one takes its place, in the list, the side
// list, the caption and the selection.
TEST_F(GoToPageTest, UnloadablePageLeavesTheList) {
  backend.fail = {"page4.png", "page5.png"};
  // Page 4 fails and is removed, page5.png moves up to number 4 and fails too, and then page6.png
  // is number 4. The number asked for stays the same while the list shrinks from 10 to 8.
  EXPECT_TRUE(Viewer().GoToPage(4));
  EXPECT_EQ(pages.items.size(), 8u);
  EXPECT_EQ(current_page, 4);
  // The list counts from 0 and page numbers from 1, hence the subtraction.
  EXPECT_EQ(pages.List(current_page - 1), "page6.png");
  EXPECT_EQ(window.side_list, pages.items);
  EXPECT_EQ(window.selected, std::make_pair(4, -1));
  EXPECT_EQ(window.caption, "page6.png 4/8");
  EXPECT_EQ(Held(), (std::vector<int>{3, 4, 5}));
}

// Unloadable pages take their rows out of the side list one by one, with no
// fill; the rows are renumbered once per page change: before the new pages
// are shown when the pages to show were unloadable, at the end when the
// preload found them.
TEST_F(GoToPageTest, UnloadablePagesLeaveTheSideListInPlaceAndItIsRenumberedOnce) {
  struct Case {
    const char* name;
    std::set<std::string> fail;
    std::vector<std::string> removals;
    // In the preload case the page ahead is removed before the page behind, so the rows are 5 and
    // then 3. Where the pages to show fail, each successor slides into the same place, so the same
    // row number comes three times.
    bool renumbered_before_shown;
    bool shown;
  } cases[] = {
      {"three shown in turn", {"page4.png", "page5.png", "page6.png"},
       {"RemoveSidePageRows 4 1", "RemoveSidePageRows 4 1", "RemoveSidePageRows 4 1"}, true, true},
      {"preload ahead and behind", {"page5.png", "page3.png"},
       {"RemoveSidePageRows 5 1", "RemoveSidePageRows 3 1"}, false, true},
      {"nothing from the page on loadable", {"page8.png", "page9.png", "page10.png"},
       {"RemoveSidePageRows 8 1", "RemoveSidePageRows 8 1", "RemoveSidePageRows 8 1"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPages(10);
    for (PictureCache& slot : cache) slot.Reset();
    current_page = second_page = -1;
    backend.fail = c.fail;
    window.calls.clear();
    // One flag picks both the request and the expected result: asking for 8 when 8, 9 and 10 all
    // fail leaves nothing from there on to show, so the call must return false.
    EXPECT_EQ(Viewer().GoToPage(c.shown ? 4 : 8), c.shown);
    std::vector<std::string> removals;
    for (const std::string& call : window.calls) {
      // rfind with position 0 can match only at the start of the text, which makes this a prefix
      // test that ignores the row numbers behind the name.
      if (call.rfind("RemoveSidePageRows", 0) == 0) removals.push_back(call);
    }
    EXPECT_EQ(removals, c.removals);
    EXPECT_EQ(window.Count("FP_CargarListBox"), 0);
    EXPECT_EQ(window.Count("FP_ActualizarListBox"), 1);
    EXPECT_EQ(window.side_list, pages.items);
    // A call that was not made gets the index one past the last. The case that shows nothing
    // relies on this: ShowPages is missing there, so the renumbering still compares as earlier.
    const auto at = [this](const char* call) {
      return std::find(window.calls.begin(), window.calls.end(), call) - window.calls.begin();
    };
    EXPECT_EQ(at("FP_ActualizarListBox") < at("ShowPages"), c.renumbered_before_shown);
  }
}

// Only the failing partner is replaced: page3.png leaves, page4.png becomes number 3, and page 2
// keeps its place beside it. The total in the caption drops to 9.
TEST_F(GoToPageTest, UnloadableSecondPageGivesWayToTheNext) {
  DoublePage(true, "1");
  backend.fail = {"page3.png"};
  EXPECT_TRUE(Viewer().GoToPage(2));
  EXPECT_EQ(std::make_pair(current_page, second_page), std::make_pair(2, 3));
  EXPECT_EQ(pages.List(2), "page4.png");
  EXPECT_EQ(window.caption, "page2.png+page4.png 2/9");
}

TEST_F(GoToPageTest, NothingLoadableKeepsWhatWasShown) {
  SetPages(3);
  ASSERT_TRUE(Viewer().GoToPage(2));
  // A text that no page change would write, so finding it afterwards proves that the caption was
  // not touched.
  window.caption = "before";
  backend.fail = {"page3.png"};
  // Going to page 2 has already preloaded page 3. Unless the cache is emptied, page 3 would come
  // from there and the backend would not be asked, so its failure would not occur.
  for (PictureCache& slot : cache) slot.Reset();
  EXPECT_FALSE(Viewer().GoToPage(3));
  EXPECT_EQ(pages.items, (std::vector<std::string>{"page1.png", "page2.png"}));
  EXPECT_EQ(window.caption, "before");
  EXPECT_EQ(window.selected, std::make_pair(2, -1));
  EXPECT_TRUE(window.scroll_bars_enabled);
  EXPECT_FALSE(viewer_globals.PageChangeBusy);
}

// An unloadable page before the shown ones leaves the list while the
// neighbours are preloaded: the reader stays on the page being read.
TEST_F(GoToPageTest, RemovalBeforeTheShownPagesKeepsTheReaderOnTheirPage) {
  struct Case {
    const char* name;
    bool dp;
    std::set<std::string> fail;
    int page;
    int current, second;
    std::string caption;
  } cases[] = {
      {"page behind", false, {"page4.png"}, 5, 4, -1, "page5.png 4/9"},
      {"double page: two behind", true, {"page2.png", "page3.png"}, 4, 2, 3, "page4.png+page5.png 2/8"},
      {"wrapped ahead to page 1", false, {"page1.png"}, 10, 9, -1, "page10.png 9/9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPages(10);
    DoublePage(c.dp, "1");
    backend.fail = c.fail;
    for (PictureCache& slot : cache) slot.Reset();
    current_page = second_page = -1;
    EXPECT_TRUE(Viewer().GoToPage(c.page));
    EXPECT_EQ(std::make_pair(current_page, second_page), std::make_pair(c.current, c.second));
    EXPECT_EQ(window.caption, c.caption);
    EXPECT_EQ(window.selected, std::make_pair(c.current, c.second));
    for (const PictureCache& slot : cache) {
      // This check is passed over in silence if no slot carries the current number, so the search
      // through Held() below is needed to show that there is one.
      if (slot.mPagNumber == current_page) {
        EXPECT_FALSE(slot.mPictureData.isNull());
      }
    }
    const std::vector<int> held = Held();
    EXPECT_NE(std::find(held.begin(), held.end(), current_page), held.end()) << "the shown page stays cached";
  }
}

// With a full cache, a neighbour loaded after a removal before the shown
// pages takes a slot outside the moved window, never a shown page's.
TEST_F(GoToPageTest, AFullCacheKeepsTheShownPagesWhenAPageBehindLeaves) {
  SetPages(14);
  DoublePage(true, "1");
  for (PictureCache& slot : cache) slot.Reset();
  // The shown pages 10 and 11 sit in the first two slots, while 1 and 14 are the two pages outside
  // the window of 8 to 13. When page9.png leaves, the shown pair becomes 9-10 and the window 7 to
  // 12. Pages 8 and 7 then have to be loaded, and only the slots of the two outside pages may be
  // given up for them.
  const int cached[] = {10, 11, 1, 14, 13, 12};
  for (std::size_t i = 0; i < std::size(cached); ++i)
    ASSERT_TRUE(cache[i].LoadPct(static_cast<std::int16_t>(cached[i]), PageListOf<VectorPageList>(pages), false, 0,
                                 cache_env));
  // Set by hand so that the request counts as a step back from 12-13; 11 is the right half of its
  // pair, so 10-11 is shown.
  current_page = 12;
  second_page = 13;
  backend.fail = {"page9.png"};
  EXPECT_TRUE(Viewer().GoToPage(11));
  EXPECT_EQ(std::make_pair(current_page, second_page), std::make_pair(9, 10));
  EXPECT_EQ(Held(), (std::vector<int>{7, 8, 9, 10, 11, 12}));
}

TEST_F(GoToPageTest, CallDuringAPageChangeReturnsTrueAndChangesNothing) {
  ASSERT_TRUE(Viewer().GoToPage(3));
  const auto calls = window.calls;
  const auto held = Held();
  // Reading the list of extracted pages also empties it. The result is dropped here so that the
  // later check covers only the refused call.
  Extracted();
  viewer_globals.PageChangeBusy = true;
  EXPECT_TRUE(Viewer().GoToPage(7));
  EXPECT_EQ(current_page, 3);
  EXPECT_EQ(window.calls, calls);
  EXPECT_EQ(Held(), held);
  EXPECT_TRUE(Extracted().empty());
  // The flag belongs to the page change under way. If a refused call cleared it, the next request
  // could get in before that change has ended.
  EXPECT_TRUE(viewer_globals.PageChangeBusy);

  // The same from inside the drawing, which lets events run.
  viewer_globals.PageChangeBusy = false;
  bool inner = false;
  window.on_show_pages = [&] {
    window.on_show_pages = nullptr;
    inner = Viewer().GoToPage(9);
  };
  EXPECT_TRUE(Viewer().GoToPage(5));
  EXPECT_TRUE(inner);
  EXPECT_EQ(current_page, 5);
  // One drawing for page 3 and one for page 5. The inner request for 9 answered true but added
  // none.
  EXPECT_EQ(window.shown.size(), 2u);
}

TEST_F(GoToPageTest, SamePagesWithoutRedrawLoadNothing) {
  ASSERT_TRUE(Viewer().GoToPage(3));
  Extracted();
  const std::size_t drawn = window.shown.size();
  // The caption and selection are spoiled on purpose: a request for the same pages skips loading
  // and drawing but must still write these two again.
  window.caption.clear();
  window.selected = {0, 0};
  EXPECT_TRUE(Viewer().GoToPage(3));
  EXPECT_TRUE(Extracted().empty());
  EXPECT_EQ(window.shown.size(), drawn);
  EXPECT_EQ(window.caption, "page3.png 3/10");
  EXPECT_EQ(window.selected, std::make_pair(3, -1));

  // With forceRedraw the pages are shown again (from the cache).
  EXPECT_TRUE(Viewer().GoToPage(3, 0, false, false, true));
  EXPECT_EQ(window.shown.size(), drawn + 1);
  EXPECT_TRUE(Extracted().empty());
}

// The command for going back is off only at page 1 of a container that does not loop. Loose
// pictures keep it even on their first page.
TEST_F(GoToPageTest, PreviousCommandAndSaveTurnedButton) {
  struct Case {
    const char* name;
    int kind;
    bool loop;
    int page;
    bool previous;
  } cases[] = {
      {"page 1 of a container", kDocumentContainer, false, 1, false},
      {"page 1 of a looping container", kDocumentContainer, true, 1, true},
      {"page 1 of loose pictures", kDocumentImages, false, 1, true},
      {"page 2", kDocumentContainer, false, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document_kind = c.kind;
    globals.LoopPages = c.loop;
    // Three cases in a row ask for page 1; without this the second and third would count as the
    // same page again.
    current_page = -1;
    EXPECT_TRUE(Viewer().GoToPage(c.page));
    EXPECT_EQ(window.Enabled("MenuAnterior"), c.previous);
    EXPECT_EQ(window.button_enabled["cmdAnt"], c.previous);
  }
  // A loose picture turned on its own can be saved; not while every page is
  // turned.
  document_kind = kDocumentImages;
  EXPECT_TRUE(Viewer().GoToPage(4));
  EXPECT_FALSE(window.button_enabled["CmdGuardarGirada"]);
  for (PictureCache& slot : cache)
    if (slot.mPagNumber == 4) slot.mGirada = 1;
  // The turn was written straight into the cached slot, so a forced redraw is needed to carry it
  // to the button. The picture comes from the cache with its turn still set.
  EXPECT_TRUE(Viewer().GoToPage(4, 0, false, false, true));
  EXPECT_TRUE(window.button_enabled["CmdGuardarGirada"]);
  EXPECT_TRUE(window.Enabled("menuGuardarGirada"));
  // The slot still says that it is turned; the checked item alone must switch saving off.
  window.SetItemChecked("menuGirarTodasiHorario", true);
  EXPECT_TRUE(Viewer().GoToPage(4, 0, false, false, true));
  EXPECT_FALSE(window.button_enabled["CmdGuardarGirada"]);
}

TEST_F(GoToPageTest, VanishedContainerIsReportedAndNothingChanges) {
  window.SetItemChecked("menuAutoShow", true);
  vanished = {pages.tag};
  EXPECT_FALSE(Viewer().GoToPage(3));
  // The whole list is compared, so the order counts, with the click before the message, and a call
  // to draw or to change the side list would fail the test too.
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"menuAutoShow_Click", "ShowMessage ERROR: comic.cbzFRMMSGBOX_NOTFOUND"}));
  EXPECT_EQ(current_page, -1);
  EXPECT_TRUE(Extracted().empty());
}

TEST_F(GoToPageTest, OutOfRangeReturnsFalseAndEndsThePageChange) {
  EXPECT_FALSE(Viewer().GoToPage(11));
  // This also tests the call before it: had that one left the busy flag set, this request would be
  // refused as a re-entry and return true.
  EXPECT_FALSE(Viewer().GoToPage(0));
  EXPECT_EQ(window.Count("FlashMainWindow"), 2);
  EXPECT_EQ(window.Count("ShowPages"), 0);
  EXPECT_FALSE(viewer_globals.PageChangeBusy);
}

// Errors, a window that closes and a document that starts while events
// run: the page change ends and leaves the window usable.
TEST_F(GoToPageTest, EveryWayOutLetsGo) {
  // Page 6 is not the page asked for but the neighbour that is preloaded for 5. A thrown error
  // ends the whole page change with false, unlike a plain load failure, which only takes the page
  // off the list.
  backend.throw_error = {"page6.png"};
  EXPECT_FALSE(Viewer().GoToPage(5));
  EXPECT_FALSE(viewer_globals.PageChangeBusy);
  EXPECT_TRUE(window.scroll_bars_enabled) << "the reader can scroll again after an error";
  EXPECT_EQ(window.Count("FlashMainWindow"), 0);
  backend.throw_error.clear();

  // The window closes while the pages are drawn: nothing more is asked of it.
  window.on_show_pages = [&] {
    window.on_show_pages = nullptr;
    window.closed = true;
    // Emptied at the moment of closing, so whatever is in the list after the call was asked of a
    // closed window.
    window.calls.clear();
  };
  EXPECT_FALSE(Viewer().GoToPage(8));
  EXPECT_TRUE(window.calls.empty());
  EXPECT_FALSE(viewer_globals.PageChangeBusy);
  EXPECT_EQ(Held(), (std::vector<int>{8})) << "no preloading for a closed window";
}

TEST_F(GoToPageTest, NewDocumentDuringThePageChangeShowsItsOwnStartPage) {
  ASSERT_TRUE(Viewer().GoToPage(2));
  window.on_show_pages = [&] {
    window.on_show_pages = nullptr;
    // The new document has 4 pages, so the old request for 8 no longer names a page in the list.
    // The session opens its own start page inside the drawing, while the outer page change is
    // still under way, and the outer one must not write its numbers or caption over it.
    SetPages(4);
    pages.tag = "/books/other.cbz";
    Viewer().OpenViewingSession(3, false);
  };
  EXPECT_FALSE(Viewer().GoToPage(8)) << "the old document's page change gives up";
  EXPECT_EQ(current_page, 3);
  EXPECT_EQ(window.caption, "page3.png 3/4");
  EXPECT_TRUE(window.scroll_bars_enabled);
  EXPECT_FALSE(viewer_globals.PageChangeBusy);
  // The window of page 3 would normally take in page 2 as well; a session opened this way preloads
  // only ahead. Nothing of the old document around page 8 is left.
  EXPECT_EQ(Held(), (std::vector<int>{3, 4}));
}

TEST_F(GoToPageTest, ScrollMemoryAndDirection) {
  // Position first, then range: 30 of 120 gives the ratio 0.25 checked below. The horizontal bar
  // has range 0, where a division would have no meaning, so its ratio has to be 0 whatever its
  // position.
  window.vscroll = {30, 120};
  window.hscroll = {5, 0};
  ASSERT_TRUE(Viewer().GoToPage(3));
  EXPECT_EQ(viewer_globals.SavedVerticalScrollRatio, 0.0) << "not a step forward";
  ASSERT_TRUE(Viewer().GoToPage(4, 0, false, false, false, false, false, false, true));
  EXPECT_DOUBLE_EQ(viewer_globals.SavedVerticalScrollRatio, 0.25);
  EXPECT_EQ(viewer_globals.SavedHorizontalScrollRatio, 0.0) << "a bar without range stands at its start";
  EXPECT_EQ(window.direction, 1);
  ASSERT_TRUE(Viewer().GoToPage(2, 0, false, false, false, false, true, false, true));
  // The direction comes from comparing page numbers: 3 to 4 gave 1, and 4 to 2 gives -1.
  EXPECT_EQ(window.direction, -1);
  EXPECT_TRUE(window.restore_scroll) << "keepScroll shows at the current position";
  EXPECT_DOUBLE_EQ(viewer_globals.SavedVerticalScrollRatio, 0.25) << "the saved ratios come back";
}

TEST_F(GoToPageTest, AChosenEffectReachesThePagesItShows) {
  // Three different numbers, so that two fields swapped on the way to the window would show.
  ASSERT_TRUE(Viewer().GoToPage(3, 0, false, false, false, false, false, false, true, TransitionChoice{4, 1, 9}));
  EXPECT_EQ(window.transition, (TransitionChoice{4, 1, 9}));
  ASSERT_TRUE(Viewer().GoToPage(4, 0, false, false, false, false, false, false, true));
  // A choice holds for one call only; the next call, made without one, must not inherit it.
  EXPECT_FALSE(window.transition.has_value());
}

}  // namespace
}  // namespace folivant
