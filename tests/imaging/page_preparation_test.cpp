// Pages prepared by the page workers: the cache ends up exactly as when
// every page is loaded on the interface thread (which pages, which slots,
// turn states, ratios and pixels, the pages removed, the caption and the
// side list), and a page change, a new document, a closed window or the
// viewer going away while a worker is busy is handled safely.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "imaging/background_work.h"
#include "tests/support/held_page_workers.h"
#include "tests/support/posted_events.h"
#include "imaging/page_copy.h"
#include "imaging/page_viewer.h"
#include "imaging/picture_rotation.h"
#include "tests/imaging/viewer_fakes.h"

namespace folivant {
namespace {

using namespace folivant::testing;

class FakeTurnMenus : public TurnAllMenus {
 public:
  bool TurnAllClockwiseChecked() const override { return state == 1; }
  bool TurnAllAnticlockwiseChecked() const override { return state == 3; }
  int state = 0;
};

class FakeFilterControls : public PageFilterControls {
 public:
  bool ColourImprovementTicked() const override { return ticked; }
  void UntickMarginCrop() override {}
  void SwitchOffColourImprovement() override { ticked = false; }
  bool ticked = false;
};

// One side of a comparison: a viewer over a scripted container, with the
// turn-all menus and the page filters of its own.
struct Side : ViewerSetup {
  explicit Side(bool workers, int page_count) : ViewerSetup(page_count) {
    catalogue.SetLanguageSelected(0);
    cache_env.turn_menus = &menus;
    Viewer().PreparePagesOnWorkers(workers);
  }
  void Filters(bool on) {
    if (on) {
      filter_context = std::make_unique<PageFilterContext>(
          PageFilterContext{config, controls, catalogue, library, 0, kDocumentContainer, pages.tag});
      env.filters = filter_context.get();
    } else {
      env.filters = nullptr;
    }
  }
  // Switches turn-all as the window's menu does: the menu's state, then
  // every page already in the cache turned to it. Pages still being
  // prepared for the old state are placed no more.
  void TurnAll(int state) {
    menus.state = state;
    const int wanted = WantedCacheRotation(false, 0, &menus);
    for (PictureCache& slot : cache) {
      if (slot.mPagNumber == -1) continue;
      std::uint8_t reached = 0;
      ApplyCachedRotation(slot.mGirada, wanted, slot.mPictureData, reached);
      slot.mGirada = reached;
    }
  }
  // Runs a step and, with workers, lets them finish the pages asked for.
  void Step(const std::function<void(Side&)>& step) {
    step(*this);
    Viewer().FinishPreparedPages();
  }

  FakeTurnMenus menus;
  FakeFilterControls controls;
  CLanguage catalogue;
  std::unique_ptr<PageFilterContext> filter_context;
};

// The held pages with their turn, ratio and pixels. `same_slots`: each in
// the same slot too. A page that leaves the list while neighbours are still
// being prepared can leave a page in the cache that the loads one after the
// other had replaced and loaded again elsewhere, so only the held pages
// compare then.
void ExpectSameOutcome(Side& plain, Side& workers, bool same_slots = true) {
  const auto by_page = [](const Side& side) {
    std::map<int, const PictureCache*> held;
    for (const PictureCache& slot : side.cache)
      if (slot.mPagNumber != -1) held[slot.mPagNumber] = &slot;
    return held;
  };
  if (same_slots) {
    for (std::size_t i = 0; i < plain.cache.size(); ++i)
      EXPECT_EQ(plain.cache[i].mPagNumber, workers.cache[i].mPagNumber) << "slot " << i;
  }
  const auto a_held = by_page(plain), b_held = by_page(workers);
  EXPECT_EQ(plain.Held(), workers.Held());
  for (const auto& [page, a] : a_held) {
    const auto found = b_held.find(page);
    if (found == b_held.end()) continue;
    const PictureCache* b = found->second;
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_EQ(a->mGirada, b->mGirada);
    EXPECT_EQ(a->mSizeRatio, b->mSizeRatio);
    EXPECT_TRUE(a->mPictureData == b->mPictureData) << "the same pixels";
  }
  EXPECT_EQ(plain.current_page, workers.current_page);
  EXPECT_EQ(plain.second_page, workers.second_page);
  EXPECT_EQ(plain.pages.items, workers.pages.items);
  EXPECT_EQ(plain.window.side_list, workers.window.side_list);
  EXPECT_EQ(plain.window.caption, workers.window.caption);
  EXPECT_EQ(plain.window.selected, workers.window.selected);
  EXPECT_EQ(plain.viewer_globals.FirstPageRotation, workers.viewer_globals.FirstPageRotation);
  EXPECT_EQ(plain.viewer_globals.SecondPageRotation, workers.viewer_globals.SecondPageRotation);
  EXPECT_FALSE(workers.viewer_globals.PageChangeBusy);
  EXPECT_EQ(workers.Viewer().PagesBeingPrepared(), 0);
}

void Go(Side& side, int page, bool no_preload_behind = false, bool force_redraw = false) {
  side.Viewer().GoToPage(page, 0, false, no_preload_behind, force_redraw);
}

struct Scenario {
  const char* name;
  int page_count;
  bool same_slots;
  std::function<void(Side&)> setup;
  std::vector<std::function<void(Side&)>> steps;
};

TEST(PagePreparation, TheCacheEndsUpAsWithLoadsOnTheInterfaceThread) {
  const auto dp = [](Side& s) { s.DoublePage(true, "1"); };
  const auto go = [](int page) { return [page](Side& s) { Go(s, page); }; };
  const Scenario scenarios[] = {
      {"single pages forward, wrapping at the end", 8, true, nullptr, {go(1), go(2), go(3), go(7), go(8), go(1)}},
      {"single pages backward and a jump", 30, true, nullptr, {go(20), go(19), go(18), go(5), go(30)}},
      {"double page forward with wrap", 12, true, dp, {go(1), go(2), go(4), go(6), go(10), go(12), go(1)}},
      {"double page, first page paired", 9, true, [](Side& s) { s.DoublePage(true, "0"); }, {go(1), go(3), go(9), go(2)}},
      {"no preload behind", 20, true, nullptr, {[](Side& s) { Go(s, 10, true); }, [](Side& s) { Go(s, 11, true); }}},
      {"a document of two pages", 2, true, dp, {go(1), go(2), go(1)}},
      {"turn-all clockwise", 10, true, [](Side& s) { s.menus.state = 1; }, {go(1), go(2), go(3)}},
      {"turn-all switched on midway", 10, true, nullptr,
       {go(1), [](Side& s) { s.menus.state = 3; }, go(2), go(3), go(4)}},
      {"a shown page turned and redrawn keeps its turn", 10, true, nullptr,
       {go(4),
        [](Side& s) {
          for (PictureCache& slot : s.cache) slot.Reset();
          s.Viewer().ForgetPreparedPages();
          s.viewer_globals.FirstPageRotation = 2;
          Go(s, 4, false, true);
        },
        go(5)}},
      {"EXIF turns", 6, true,
       [](Side& s) {
         const std::string turned = JpegWithOrientation(Encoded(TwoHalvesPage(30, 40), "jpg"), 6);
         s.backend.contents = [turned](const std::string&) { return turned; };
       },
       {go(1), go(2), go(4)}},
      {"filters on", 8, true,
       [](Side& s) {
         s.config.ConfigLines[CfgReduceMargins] = "0";
         s.config.ConfigLines[CfgBrightness] = "8";
         s.config.ConfigLines[CfgSaturation] = "2";
         s.controls.ticked = true;
         s.Filters(true);
       },
       {go(1), go(2), go(5)}},
      {"filters switched on midway", 8, true, nullptr,
       {go(1),
        [](Side& s) {
          s.config.ConfigLines[CfgBrightness] = "2";
          s.controls.ticked = true;
          s.Filters(true);
        },
        go(2), go(3)}},
      {"unreadable pages become placeholders", 10, true,
       [](Side& s) {
         s.backend.contents = [](const std::string& entry) {
           return entry == "page3.png" || entry == "page5.png" ? std::string("not a picture")
                                                               : Encoded(TwoHalvesPage(30, 40), "png");
         };
       },
       {go(2), go(3), go(4), go(6)}},
      {"pages that cannot be extracted leave the list", 12, false,
       [](Side& s) { s.backend.fail = {"page3.png", "page5.png", "page11.png"}; },
       {go(1), go(2), go(6), go(10), go(12), go(1)}},
      {"paging onto a last page that cannot be extracted shows nothing new", 10, true, nullptr,
       {go(8), go(9),
        [](Side& s) {
          // Page 10 fails from now on, before anything found it out.
          for (PictureCache& slot : s.cache) slot.Reset();
          s.Viewer().ForgetPreparedPages();
          s.backend.fail = {"page10.png"};
          Go(s, 10);
        },
        go(9)}},
      {"a neighbour before the shown page cannot be extracted", 12, false,
       [](Side& s) {
         s.DoublePage(true, "1");
         s.backend.fail = {"page5.png"};
       },
       {go(6), go(8), go(4)}},
  };
  // Each twice: the second time every page counts as large, so that paging
  // onward prepares the page past the window too.
  for (const bool large : {false, true})
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(std::string(scenario.name) + (large ? ", large pages" : ""));
    Side plain(false, scenario.page_count);
    Side workers(true, scenario.page_count);
    if (large) workers.Viewer().SetLargePageBytes(1);
    if (scenario.setup) {
      scenario.setup(plain);
      scenario.setup(workers);
    }
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      plain.Step(scenario.steps[i]);
      workers.Step(scenario.steps[i]);
      ExpectSameOutcome(plain, workers, scenario.same_slots);
    }
  }
}

// A page asked for while the workers are busy is waited for with events
// running: a timer fires meanwhile, and the result is the same as without
// workers.
// The pages the next turn forward shows are prepared with the shrunk copy
// the window planned for them when their jobs started; the copy reaches the
// window with the picture that entered the cache, and nothing else changes.
TEST(PagePreparation, ThePagesOfTheNextTurnComeWithTheirPlannedCopies) {
  Side plain(false, 10);
  Side workers(true, 10);
  for (Side* side : {&plain, &workers}) side->window.checked.insert("menuDoublePage");
  const QSize page_size(30, 40);
  workers.window.copy_plans[0] = {page_size, QSize(15, 20), 7};
  workers.window.copy_plans[1] = {page_size, QSize(10, 13), 7};
  plain.Step([](Side& s) { Go(s, 2); });
  workers.Step([](Side& s) { Go(s, 2); });
  ExpectSameOutcome(plain, workers);
  ASSERT_EQ(workers.current_page, 2);
  ASSERT_EQ(workers.second_page, 3);

  const auto held = [&](int page) {
    for (const PictureCache& slot : workers.cache)
      if (slot.mPagNumber == page) return slot.mPictureData;
    return QImage();
  };
  // Pages 4 and 5 come next, as first and second page; page 1 (behind)
  // gets no copy.
  ASSERT_EQ(workers.window.adopted.size(), 2u);
  for (const auto& adopted : workers.window.adopted) {
    const int element = adopted.page.cacheKey() == held(4).cacheKey() ? 0 : 1;
    const int page = 4 + element;
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_EQ(adopted.page.cacheKey(), held(page).cacheKey()) << "the picture in the cache";
    EXPECT_EQ(adopted.plan.drawn, workers.window.copy_plans[element].drawn);
    EXPECT_EQ(adopted.plan.layout, 7u);
    EXPECT_EQ(adopted.copy, ShrunkPageCopy(held(page), adopted.plan.drawn));
  }
  EXPECT_EQ(workers.window.coming_next.first.cacheKey(), held(4).cacheKey());
  EXPECT_EQ(workers.window.coming_next.second.cacheKey(), held(5).cacheKey());
  // Without workers nothing is planned.
  EXPECT_TRUE(plain.window.adopted.empty());

  // A plan for pages of another size makes no copy.
  workers.window.adopted.clear();
  workers.window.copy_plans[0].page_size = workers.window.copy_plans[1].page_size = QSize(40, 30);
  plain.Step([](Side& s) { Go(s, 4); });
  workers.Step([](Side& s) { Go(s, 4); });
  ExpectSameOutcome(plain, workers);
  EXPECT_TRUE(workers.window.adopted.empty());
  EXPECT_EQ(workers.window.coming_next.first.cacheKey(), held(6).cacheKey());
}

// In double-page view the turn past the window is two pages, shown as the
// pages of a later turn forward: they come with the copies planned for the
// next turn's first and second page.
TEST(PagePreparation, ThePagesPreparedPastTheWindowComeWithTheCopiesOfTheNextTurn) {
  Side workers(true, 20);
  workers.Viewer().SetLargePageBytes(1);
  workers.window.checked.insert("menuDoublePage");
  const QSize page_size(30, 40);
  workers.window.copy_plans[0] = {page_size, QSize(15, 20), 7};
  workers.window.copy_plans[1] = {page_size, QSize(10, 13), 7};
  workers.Step([](Side& s) { Go(s, 2); });
  workers.Step([](Side& s) { Go(s, 4); });
  ASSERT_EQ(workers.Viewer().PagesKeptPastWindow(), 2) << "pages 8 and 9, past the window of pages 2 to 7";
  workers.Extracted();
  workers.window.adopted.clear();
  workers.Step([](Side& s) { Go(s, 6); });
  EXPECT_EQ(workers.Extracted(), (std::vector<std::string>{"page10.png", "page11.png"}))
      << "pages 8 and 9 are not prepared again";
  EXPECT_EQ(workers.Viewer().PagesKeptPastWindow(), 2);
  for (const int page : {8, 9}) {
    SCOPED_TRACE("page " + std::to_string(page));
    const QImage picture = [&] {
      for (const PictureCache& slot : workers.cache)
        if (slot.mPagNumber == page) return slot.mPictureData;
      return QImage();
    }();
    ASSERT_FALSE(picture.isNull());
    const auto adopted = std::find_if(workers.window.adopted.begin(), workers.window.adopted.end(),
                                      [&](const auto& a) { return a.page.cacheKey() == picture.cacheKey(); });
    ASSERT_NE(adopted, workers.window.adopted.end()) << "the page came without a copy";
    EXPECT_EQ(adopted->plan.drawn, workers.window.copy_plans[page - 8].drawn);
    EXPECT_EQ(adopted->copy, ShrunkPageCopy(picture, adopted->plan.drawn));
  }
}

TEST(PagePreparation, AShownPageIsWaitedForWithTheEventLoopRunning) {
  Side plain(false, 10);
  Side workers(true, 10);
  plain.Step([](Side& s) { Go(s, 2); });
  workers.Step([](Side& s) { Go(s, 2); });

  auto busy = std::make_unique<testing::HeldPageWorkers>();
  bool timer_ran = false;
  QTimer::singleShot(20, [&] {
    timer_ran = true;
    busy->Release();
  });
  EXPECT_TRUE(workers.Viewer().GoToPage(7));
  EXPECT_TRUE(timer_ran) << "the event loop ran while the page was prepared";
  workers.Viewer().FinishPreparedPages();
  plain.Step([](Side& s) { Go(s, 7); });
  ExpectSameOutcome(plain, workers);
}

// Page changes asked while a shown page is waited for (a timer's) are
// refused, as during any running change; the next page change goes on.
TEST(PagePreparation, APageChangeDuringTheWaitIsRefusedAndTheReaderCanGoOn) {
  Side workers(true, 10);
  workers.Step([](Side& s) { Go(s, 1); });
  auto busy = std::make_unique<testing::HeldPageWorkers>();
  bool refused_answer = false;
  QTimer::singleShot(10, [&] {
    refused_answer = workers.Viewer().GoToPage(9);
    busy->Release();
  });
  EXPECT_TRUE(workers.Viewer().GoToPage(5));
  EXPECT_TRUE(refused_answer) << "a change already running is answered true";
  EXPECT_EQ(workers.current_page, 5);
  workers.Step([](Side& s) { Go(s, 6); });
  EXPECT_EQ(workers.current_page, 6);
  EXPECT_EQ(workers.Held(), (std::vector<int>{5, 6, 7}));
}

// A new document started while the old one's page is prepared: the old
// change gives up, the new document's start page shows, and nothing of the
// old document reaches the cache.
TEST(PagePreparation, ANewDocumentDuringTheWaitShowsItsOwnStartPage) {
  Side workers(true, 10);
  workers.Step([](Side& s) { Go(s, 2); });
  auto busy = std::make_unique<testing::HeldPageWorkers>();
  QTimer::singleShot(10, [&] {
    workers.SetPages(4);
    workers.pages.tag = "/books/other.cbz";
    workers.backend.contents = [](const std::string&) { return Encoded(TwoHalvesPage(50, 20), "png"); };
    workers.Viewer().OpenViewingSession(3, false);
    busy->Release();
  });
  EXPECT_FALSE(workers.Viewer().GoToPage(8)) << "the old document's page change gives up";
  workers.Viewer().FinishPreparedPages();
  WaitForPageWorkers();
  QCoreApplication::processEvents();
  EXPECT_EQ(workers.current_page, 3);
  EXPECT_EQ(workers.window.caption, "page3.png 3/4");
  EXPECT_FALSE(workers.viewer_globals.PageChangeBusy);
  EXPECT_EQ(workers.Held(), (std::vector<int>{3, 4})) << "the start page shows without preloading behind";
  for (const PictureCache& slot : workers.cache) {
    if (slot.mPagNumber != -1) {
      EXPECT_EQ(slot.mPictureData.width(), 50) << "page " << slot.mPagNumber << " is new";
    }
  }
}

// The window closing while a page is prepared ends the change; the jobs
// still running end on their own and nothing more reaches the cache.
TEST(PagePreparation, TheWindowClosingDuringTheWaitEndsTheChange) {
  Side workers(true, 10);
  workers.Step([](Side& s) { Go(s, 2); });
  const std::vector<int> before = workers.Held();
  auto busy = std::make_unique<testing::HeldPageWorkers>();
  QTimer::singleShot(10, [&] {
    workers.window.closed = true;
    busy->Release();
  });
  EXPECT_FALSE(workers.Viewer().GoToPage(8));
  WaitForPageWorkers();
  QCoreApplication::processEvents();
  EXPECT_EQ(workers.Held(), before);
  EXPECT_FALSE(workers.viewer_globals.PageChangeBusy);
}

// The viewer going away with jobs queued and running waits for none of
// them (a job may wait on a mount that does not answer): the jobs own what
// they use, end later, and their arrivals reach nothing.
TEST(PagePreparation, TheViewerGoingAwayWithJobsInFlight) {
  auto workers = std::make_unique<Side>(true, 10);
  workers->Step([](Side& s) { Go(s, 2); });
  // The page to show is cached; its neighbours go to busy workers.
  ASSERT_NE(workers->Viewer().ShownPageSlot(5), -1);
  testing::HeldPageWorkers busy;
  ASSERT_TRUE(workers->Viewer().GoToPage(5));
  EXPECT_GT(workers->Viewer().PagesBeingPrepared(), 0);
  // Returns with every worker still held.
  workers.reset();
  busy.Release();
  WaitForPageWorkers();
  // Their arrivals are delivered now and reach nothing (the sanitizers
  // watch this).
  QCoreApplication::processEvents();
}

// Paging on faster than pages are prepared: the page asked for and the
// next neighbour on the way are prepared side by side, the neighbour's job
// starting before the page asked for is in the cache, both ways; the cache
// holds what loads one after the other give.
TEST(PagePreparation, PagingOnPreparesThePageAndItsNeighbourSideBySide) {
  struct Case {
    const char* name;
    bool double_page;
    int start;
    std::vector<int> steps;
    // Jobs running while the second step's page is waited for.
    int jobs_during_wait;
  };
  const Case cases[] = {
      {"single pages forward", false, 1, {2, 3}, 2},
      {"single pages backward", false, 9, {8, 7}, 2},
      {"double pages forward", true, 2, {4, 6}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Side plain(false, 12);
    Side workers(true, 12);
    for (Side* side : {&plain, &workers}) {
      if (c.double_page) side->DoublePage(true, "1");
      side->Step([&](Side& s) { Go(s, c.start); });
    }
    // The workers are held: the first step finds its page in the cache and
    // only queues the next neighbour; the second waits for its page.
    auto busy = std::make_unique<testing::HeldPageWorkers>();
    EXPECT_TRUE(workers.Viewer().GoToPage(c.steps[0]));
    int jobs_seen = -1;
    QTimer::singleShot(10, [&] {
      jobs_seen = workers.Viewer().PagesBeingPrepared();
      busy->Release();
    });
    EXPECT_TRUE(workers.Viewer().GoToPage(c.steps[1]));
    EXPECT_EQ(jobs_seen, c.jobs_during_wait) << "the pages shown and the neighbours on the way, waited for together";
    workers.Viewer().FinishPreparedPages();
    // The same pages, turns and pixels; a page that was still being
    // prepared when the next change came goes into a slot of that change's
    // window, which may be another than a load at its own change took.
    for (const int page : c.steps) plain.Step([page](Side& s) { Go(s, page); });
    ExpectSameOutcome(plain, workers, false);
  }
}

// Whether the side keeps a spare picture within `ms` of events.
bool SpareReady(Side& side, int ms) {
  for (int waited = 0; waited < ms && side.cache_env.loading.spare.isNull(); waited += 10) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !side.cache_env.loading.spare.isNull();
}

// Lets the side come to rest: every page and spare started on the workers
// has ended and what they posted back has run, and no spare is still being
// made. A spare the viewer should not make is then there to be seen,
// however slow the workers are.
void Settle(Side& side) {
  for (int round = 0; round < 100; ++round) {
    WaitForPageWorkers();
    ASSERT_TRUE(testing::RunEventsPostedSoFar());
    if (side.Viewer().SparesBeingMade() == 0 && side.Viewer().PagesBeingPrepared() == 0) return;
  }
  ADD_FAILURE() << "the side never came to rest";
}

// Whether the side keeps a spare picture once at rest.
bool SpareAtRest(Side& side) {
  Settle(side);
  return !side.cache_env.loading.spare.isNull();
}

// Where the picture of a page held in the side's cache lies, or null.
const uchar* BitsOf(const Side& side, int page) {
  for (const PictureCache& slot : side.cache)
    if (slot.mPagNumber == page) return slot.mPictureData.constBits();
  return nullptr;
}

// Large pages: at rest the viewer keeps a spare picture of the shown page's
// size, its memory already mapped, and the next page prepared is decoded
// into it; paging onward prepares the page past the window too, into the
// memory of the page that fell behind, so paging on asks the system for no
// new memory and holds no more than one page besides the window.
TEST(PagePreparation, LargePagesAreDecodedIntoMemoryMappedBeforehand) {
  Side workers(true, 20);
  // Above the size whose memory is mapped ahead (32 MiB).
  const QSize size(3000, 3000);
  QImage page(size, QImage::Format_RGB32);
  page.fill(qRgb(200, 120, 90));
  for (int i = 0; i < size.height(); ++i) page.setPixel(i, i, qRgb(0, 0, 0));
  workers.normal_page = Encoded(page, "png");
  const auto spare_ready = [](Side& side, int ms) { return SpareReady(side, ms); };
  const auto bits_of = [&](int page_number) { return BitsOf(workers, page_number); };

  workers.Step([](Side& s) { Go(s, 5); });
  ASSERT_EQ(workers.Held(), (std::vector<int>{4, 5, 6}));
  ASSERT_TRUE(spare_ready(workers, 5000)) << "a spare is made once the pages asked for are in";
  const QImage& spare = workers.cache_env.loading.spare;
  EXPECT_EQ(spare.size(), size);
  EXPECT_EQ(spare.format(), QImage::Format_RGB32);
  const uchar* spare_bits = spare.constBits();
  const uchar* page4_bits = bits_of(4);

  workers.Step([](Side& s) { Go(s, 6); });
  ASSERT_EQ(workers.Held(), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(bits_of(7), spare_bits) << "page 7 was decoded into the spare";
  EXPECT_TRUE(workers.Viewer().HoldsPagePastWindow()) << "page 8 is prepared past the window";
  EXPECT_FALSE(SpareAtRest(workers)) << "no spare is kept besides the page past the window";

  workers.Step([](Side& s) { Go(s, 7); });
  ASSERT_EQ(workers.Held(), (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(bits_of(8), page4_bits) << "page 8 was decoded into the memory of page 4, which fell behind";

  // Smaller pages map quickly as they are decoded: no spare is made for
  // them.
  Side small(true, 10);
  small.Step([](Side& s) { Go(s, 5); });
  EXPECT_FALSE(SpareAtRest(small));
}

// Paging onward through large pages prepares the page just past the preload
// window as well; the next step onward takes it into the cache without
// preparing it again, and it is let go once it can no longer be the next
// page the window reaches. The cache is as with loads one after the other.
TEST(PagePreparation, PagingOnwardThroughLargePagesPreparesThePagePastTheWindow) {
  Side plain(false, 20);
  Side workers(true, 20);
  workers.Viewer().SetLargePageBytes(1);
  const auto both = [&](int page) {
    plain.Step([page](Side& s) { Go(s, page); });
    workers.Step([page](Side& s) { Go(s, page); });
    ExpectSameOutcome(plain, workers);
  };
  using Names = std::vector<std::string>;
  both(4);
  EXPECT_FALSE(workers.Viewer().HoldsPagePastWindow()) << "a jump prepares its window only";
  workers.Extracted();

  both(5);
  EXPECT_EQ(workers.Extracted(), (Names{"page6.png", "page7.png"}));
  EXPECT_TRUE(workers.Viewer().HoldsPagePastWindow());
  EXPECT_EQ(workers.Held(), (std::vector<int>{4, 5, 6})) << "page 7 stays out of the cache";

  both(6);
  EXPECT_EQ(workers.Extracted(), (Names{"page8.png"})) << "page 7 is not prepared again";
  EXPECT_EQ(workers.Held(), (std::vector<int>{5, 6, 7}));
  EXPECT_TRUE(workers.Viewer().HoldsPagePastWindow());

  both(5);
  EXPECT_FALSE(workers.Viewer().HoldsPagePastWindow()) << "a step back lets page 8 go";
  both(6);
  both(7);
  EXPECT_TRUE(workers.Viewer().HoldsPagePastWindow());
  both(12);
  EXPECT_FALSE(workers.Viewer().HoldsPagePastWindow()) << "a jump lets page 9 go";

  // Where the window could wrap round the end of the list, nothing is
  // prepared past it.
  both(17);
  workers.Extracted();
  both(18);
  EXPECT_EQ(workers.Extracted(), (Names{"page19.png"}));
  EXPECT_FALSE(workers.Viewer().HoldsPagePastWindow());

  // A new document lets the page go.
  both(10);
  both(11);
  ASSERT_TRUE(workers.Viewer().HoldsPagePastWindow());
  workers.Viewer().ForgetPreparedPages();
  EXPECT_FALSE(workers.Viewer().HoldsPagePastWindow());
}

// The pages prepared paging onward are decoded into memory the viewer
// holds already: the spare made at rest, and the pages leaving the window,
// including the one its window held round the end of the list at the first
// page. Besides the window, one page is held: no spare is kept with the
// page past the window.
TEST(PagePreparation, PagingOnwardFromRestHoldsOnePageBesidesTheWindow) {
  Side workers(true, 20);
  workers.Viewer().SetLargePageBytes(1);
  const auto spare_ready = [&](int ms) { return SpareReady(workers, ms); };
  const auto bits_of = [&](int page_number) { return BitsOf(workers, page_number); };
  const auto go = [&](int page) { workers.Step([page](Side& s) { Go(s, page); }); };

  go(1);
  ASSERT_EQ(workers.Held(), (std::vector<int>{1, 2, 20}));
  ASSERT_TRUE(spare_ready(5000));
  Settle(workers);
  EXPECT_TRUE(workers.Viewer().ReservedPictures().empty()) << "a full window gets one spare";
  const uchar* spare_bits = workers.cache_env.loading.spare.constBits();
  const uchar* page20_bits = bits_of(20);

  go(2);
  EXPECT_EQ(workers.Held(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(bits_of(3), spare_bits) << "page 3 was decoded into the spare";
  EXPECT_TRUE(workers.Viewer().HoldsPagePastWindow());
  EXPECT_FALSE(SpareAtRest(workers)) << "no spare is kept besides the page past the window";
  const uchar* page1_bits = bits_of(1);

  go(3);
  EXPECT_EQ(bits_of(4), page20_bits) << "page 4 was decoded into the memory of page 20";
  EXPECT_FALSE(SpareAtRest(workers));
  go(4);
  EXPECT_EQ(bits_of(5), page1_bits) << "page 5 was decoded into the memory of page 1";
  EXPECT_FALSE(SpareAtRest(workers));
  EXPECT_TRUE(workers.Viewer().ReservedPictures().empty());

  // A first page shown with no page behind it: the next step lets no page
  // go, so two spares are made, the second for the page past the window.
  Side first(true, 20);
  first.Viewer().SetLargePageBytes(1);
  first.Step([](Side& s) { Go(s, 1, /*no_preload_behind=*/true); });
  ASSERT_EQ(first.Held(), (std::vector<int>{1, 2}));
  ASSERT_TRUE(SpareReady(first, 5000));
  for (int waited = 0; waited < 5000 && first.Viewer().ReservedPictures().empty(); waited += 10) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(first.Viewer().ReservedPictures().size(), 1u);
  const uchar* first_spare = first.cache_env.loading.spare.constBits();
  const uchar* second_spare = first.Viewer().ReservedPictures().front().constBits();
  first.Step([](Side& s) { Go(s, 2); });
  EXPECT_EQ(BitsOf(first, 3), first_spare) << "page 3 was decoded into the spare";
  first.Step([](Side& s) { Go(s, 3); });
  EXPECT_EQ(BitsOf(first, 4), second_spare) << "page 4, past the window, was decoded into the second spare";
}

// The window kept within the budget of the pages held: nothing changes
// while the window and one turn more fit; then the spares and the pages
// past the window go, then the neighbours behind, then those ahead, down
// to the shown pages alone.
TEST(PagePreparation, ThePagesHeldAreFittedToTheBudget) {
  constexpr qsizetype kGiB = qsizetype{1} << 30;
  constexpr qsizetype kMiB = qsizetype{1} << 20;
  struct Case {
    const char* name;
    qsizetype page_bytes, budget;
    int shown, ahead, behind;
    PagesWithinBudget fitted;
  };
  const Case cases[] = {
      {"no page shown yet", 0, kGiB, 1, 1, 1, {1, 1, true}},
      {"24 MP pages, single view", 4000 * 6000 * 4, kGiB, 1, 1, 1, {1, 1, true}},
      {"24 MP pages, double view", 4000 * 6000 * 4, kGiB, 2, 2, 2, {2, 2, true}},
      {"32 MP pages, double view", qsizetype{32'000'000} * 4, kGiB, 2, 2, 2, {2, 2, true}},
      {"the window fits, one turn more does not", 300 * kMiB, kGiB, 1, 1, 1, {1, 1, false}},
      {"no page behind", 400 * kMiB, kGiB, 1, 1, 1, {1, 0, false}},
      {"double view, one page behind", 200 * kMiB, kGiB, 2, 2, 2, {2, 1, false}},
      {"double view, one page ahead", 300 * kMiB, kGiB, 2, 2, 2, {1, 0, false}},
      {"a page the size of the budget is held alone", kGiB, kGiB, 1, 1, 1, {0, 0, false}},
      {"a page over the budget is held alone", 2 * kGiB, kGiB, 1, 1, 1, {0, 0, false}},
      {"two shown pages over the budget", kGiB, kGiB, 2, 2, 0, {0, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PagesWithinBudget fitted = FitPagesToBudget(c.page_bytes, c.budget, c.shown, c.ahead, c.behind);
    EXPECT_EQ(fitted.ahead, c.fitted.ahead);
    EXPECT_EQ(fitted.behind, c.fitted.behind);
    EXPECT_EQ(fitted.extra_turn, c.fitted.extra_turn);
  }
}

// A page over the budget is held alone: the window shrinks to the shown
// page, nothing is preloaded, prepared past the window or kept spare, and
// paging on holds one page at a time; the cache is as with loads one after
// the other. A budget of the window without one turn more keeps the window
// and makes no spare and no page past it.
TEST(PagePreparation, APageOverTheBudgetIsHeldAlone) {
  const qsizetype page_bytes = qsizetype{30} * 40 * 4;
  Side plain(false, 12);
  Side workers(true, 12);
  for (Side* s : {&plain, &workers}) s->Viewer().SetPageBudgetBytes(page_bytes);
  workers.Viewer().SetLargePageBytes(1);
  const auto both = [&](int page) {
    plain.Step([page](Side& s) { Go(s, page); });
    workers.Step([page](Side& s) { Go(s, page); });
    ExpectSameOutcome(plain, workers, /*same_slots=*/false);
  };
  using Names = std::vector<std::string>;
  both(5);
  EXPECT_EQ(workers.Held(), (std::vector<int>{5}));
  EXPECT_EQ(workers.Extracted(), (Names{"page5.png"}));
  Settle(workers);
  EXPECT_TRUE(workers.cache_env.loading.spare.isNull());
  EXPECT_TRUE(workers.Viewer().ReservedPictures().empty());
  for (int page = 6; page <= 8; ++page) {
    both(page);
    EXPECT_EQ(workers.Held(), (std::vector<int>{page}));
    EXPECT_EQ(workers.Extracted(), (Names{"page" + std::to_string(page) + ".png"}));
    EXPECT_FALSE(workers.Viewer().HoldsPagePastWindow());
    Settle(workers);
    EXPECT_TRUE(workers.cache_env.loading.spare.isNull()) << "page " << page;
    EXPECT_TRUE(workers.Viewer().ReservedPictures().empty());
  }
  both(7);
  EXPECT_EQ(workers.Held(), (std::vector<int>{7}));
  EXPECT_TRUE(plain.cache_env.loading.spare.isNull()) << "no spare on the interface thread either";

  // In double view both shown pages are held, and nothing else.
  for (Side* s : {&plain, &workers}) s->DoublePage(true);
  both(4);
  EXPECT_EQ(workers.Held(), (std::vector<int>{4, 5}));
  both(6);
  EXPECT_EQ(workers.Held(), (std::vector<int>{6, 7}));

  // Room for three pages: the window of the single view, without spares or
  // the page past the window.
  Side three(true, 12);
  three.Viewer().SetPageBudgetBytes(3 * page_bytes);
  three.Viewer().SetLargePageBytes(1);
  three.Step([](Side& s) { Go(s, 4); });
  three.Step([](Side& s) { Go(s, 5); });
  EXPECT_EQ(three.Held(), (std::vector<int>{4, 5, 6}));
  EXPECT_FALSE(three.Viewer().HoldsPagePastWindow());
  Settle(three);
  EXPECT_TRUE(three.cache_env.loading.spare.isNull());
  // The double view's window of six shrinks to three: the shown pair and
  // one page ahead.
  three.DoublePage(true);
  three.Step([](Side& s) { Go(s, 6); });
  EXPECT_EQ(three.Held(), (std::vector<int>{6, 7, 8}));
}

// No spare is made where no step onward decodes a page: a document of one
// page, or one whose pages are all in the cache.
TEST(PagePreparation, NoSpareWhereEveryPageIsHeld) {
  for (const int count : {1, 3}) {
    SCOPED_TRACE(std::to_string(count) + " pages");
    Side workers(true, count);
    workers.Viewer().SetLargePageBytes(1);
    workers.Step([](Side& s) { Go(s, 1); });
    ASSERT_EQ(static_cast<int>(workers.Held().size()), count);
    Settle(workers);
    EXPECT_TRUE(workers.cache_env.loading.spare.isNull());
    EXPECT_TRUE(workers.Viewer().ReservedPictures().empty());
  }
  // A fourth page not held gets its spare.
  Side four(true, 4);
  four.Viewer().SetLargePageBytes(1);
  four.Step([](Side& s) { Go(s, 2); });
  EXPECT_TRUE(SpareReady(four, 5000));
}

// A random walk of page changes, view changes, list changes and settings,
// done both ways, compared after every step.
TEST(PagePreparation, RandomReadingGivesTheSameCache) {
  // A failing seed is replayed with PAGE_PREPARATION_SEED=<seed>.
  const char* replay = std::getenv("PAGE_PREPARATION_SEED");
  const unsigned seed = replay ? static_cast<unsigned>(std::stoul(replay)) : std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const int count = 6 + static_cast<int>(random() % 20);
  Side plain(false, count);
  Side workers(true, count);
  // Half the walks count every page as large (the page past the window is
  // prepared paging onward).
  if (random() % 2 == 0) workers.Viewer().SetLargePageBytes(1);
  // A third of the walks hold pages within a budget of one to four pages.
  if (random() % 3 == 0) {
    const qsizetype budget = qsizetype{30} * 40 * 4 * (1 + static_cast<int>(random() % 4));
    for (Side* s : {&plain, &workers}) s->Viewer().SetPageBudgetBytes(budget);
  }
  const std::string unloadable = "page" + std::to_string(1 + random() % count) + ".png";
  for (Side* s : {&plain, &workers}) s->backend.fail = {unloadable};
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 40; ++i) {
    const int kind = pick(10);
    const int value = pick(40) + 1;
    const bool flag = pick(2) == 1;
    const auto step = [&](Side& s) {
      const int pages = s.pages.ListCount();
      if (pages == 0) return;
      switch (kind) {
        case 0:
          s.DoublePage(flag, flag ? "1" : "0");
          Go(s, 1 + value % pages);
          break;
        case 1:
          s.TurnAll(flag ? 1 : 0);
          break;
        case 2:
          Go(s, 1 + value % pages, flag);
          break;
        case 3:
          s.Viewer().RemovePageFromList(1 + value % pages);
          break;
        default:
          Go(s, flag ? std::min(pages, s.current_page + 1) : std::max(1, s.current_page - 1));
          break;
      }
    };
    SCOPED_TRACE("step " + std::to_string(i) + " kind " + std::to_string(kind) + " value " + std::to_string(value) +
                 " flag " + std::to_string(flag));
    plain.Step(step);
    workers.Step(step);
    ExpectSameOutcome(plain, workers, /*same_slots=*/false);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace folivant
