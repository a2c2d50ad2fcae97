// Double-page spread detection: the spread test, the typical ratio learnt
// from a sample, which pages are sampled and when sampling stops (on a fake
// clock), reuse of a completed scan, and the hourglass pointers, put back
// however the scan ends.
#include "imaging/spread_detection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <set>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "containers/rar_backend.h"
#include "containers/zip_backend.h"
#include "imaging/background_work.h"
#include "tests/imaging/page_load_fixtures.h"
#include "tests/support/hung_mount.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

using namespace folivant::testing;

// A document of the test's own: a ratio (or nothing: the page is not found)
// per page, a loader that records the pages asked for and moves a fake clock
// on by `ms_per_load` per load, and two pointers. With `workers`, the pages
// are located through the same records and decoded on the page workers,
// where `on_decode` runs first.
struct FakeDocument {
  explicit FakeDocument(std::vector<std::optional<double>> page_ratios) : ratios(std::move(page_ratios)) {
    config.ConfigLines[CfgNativeDoublePages] = "1";
  }

  SpreadScanEnvironment Environment(bool workers = false) {
    SpreadScanEnvironment env = OneByOneEnvironment();
    if (!workers) return env;
    env.load_sample = [](int page) -> std::optional<double> {
      ADD_FAILURE() << "page " << page << " loaded on the interface thread";
      return std::nullopt;
    };
    env.locate_sample = [this](int page) -> SampleDecode {
      const std::optional<double> ratio = Locate(page);
      if (!ratio) return {};
      return [this, page, ratio]() -> std::optional<double> {
        if (on_decode) on_decode(page);
        return ratio;
      };
    };
    if (still_wanted) env.still_wanted = still_wanted;
    return env;
  }

  // The records of a page asked for, and its ratio.
  std::optional<double> Locate(int page) {
    loaded.push_back(page);
    pointers_while_loading.push_back({main, view});
    clock.AdvanceMs(ms_per_load);
    if (on_load) on_load(page);
    return ratios.at(static_cast<std::size_t>(page - 1));
  }

  SpreadScanEnvironment OneByOneEnvironment() {
    SpreadScanEnvironment env;
    env.page_count = [this] {
      if (page_count_error) page_count_error();
      return static_cast<int>(ratios.size());
    };
    env.load_sample = [this](int page) -> std::optional<double> {
      const std::optional<double> ratio = Locate(page);
      if (ratio && on_decode) on_decode(page);
      return ratio;
    };
    env.stacked = [this] { return stacked; };
    env.config = &config;
    env.clock = other_clock ? other_clock : &clock;
    env.main_pointer = {[this] { return main; }, [this](MousePointer p) { main = p, ++pointer_sets; }};
    env.page_pointer = {[this] { return view; }, [this](MousePointer p) { view = p, ++pointer_sets; }};
    return env;
  }

  std::vector<std::optional<double>> ratios;
  ConfigStore config;
  bool stacked = false;
  platform::FakeClock clock;
  std::int64_t ms_per_load = 0;
  std::function<void(int page)> on_load;
  // Runs on a page worker with the workers; after the load without.
  std::function<void(int page)> on_decode;
  std::function<bool()> still_wanted;
  const platform::Clock* other_clock = nullptr;
  std::function<void()> page_count_error;
  std::vector<int> loaded;
  MousePointer main = MousePointer::Arrow;
  MousePointer view = MousePointer::Default;
  int pointer_sets = 0;
  std::vector<std::pair<MousePointer, MousePointer>> pointers_while_loading;
};

// `count` pages of `ratio`.
std::vector<std::optional<double>> Pages(int count, double ratio) {
  return std::vector<std::optional<double>>(static_cast<std::size_t>(count), ratio);
}

class SpreadDetection : public ::testing::Test {
 protected:
  void SetUp() override { ResetScanState(); }
  void TearDown() override {
    // Samples dropped by a scan may still be decoding.
    WaitForPageWorkers();
    QCoreApplication::processEvents();
    ResetScanState();
  }
  static void ResetScanState() {
    TypicalPageRatio = 0;
    SavedTypicalPageRatio = 0;
    DoublePageScanDone = false;
  }
};

TEST(IsDoublePageSpread, TellsSpreadsStrictlyInsideTheBand) {
  struct Case {
    double ratio, typical;
    bool stacked, spread;
  };
  const Case cases[] = {
      {1.4, 0, false, false},              // typical unknown: no spreads at all
      {1.4, 0.7, false, true},             // 1.19 < 1.4 < 1.61
      {0.7, 0.7, false, false},            // an ordinary page
      {1.7 * 0.7, 0.7, false, false},      // the band's ends belong to it not
      {2.3 * 0.7, 0.7, false, false},
      {1.7, 1, false, false},
      {2.3, 1, false, false},
      {1.71, 1, false, true},
      {2.29, 1, false, true},
      {0.35, 1 / 0.7, true, true},         // stacked: 2.86 inverted, 2.43 .. 3.29
      {0.7, 1 / 0.7, true, false},         // stacked: an ordinary page
      {1.4, 1 / 0.7, true, false},         // a side-by-side spread is none when stacked
      {0, 1, true, false},                 // an empty page never is one
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDoublePageSpread(c.ratio, c.typical, c.stacked), c.spread)
        << c.ratio << " against " << c.typical << (c.stacked ? " stacked" : "");
}

TEST_F(SpreadDetection, LearnsTheOrdinaryPageFromTheSample) {
  std::vector<std::optional<double>> one_spread = Pages(20, 0.7);
  one_spread[9] = 1.4;
  std::vector<std::optional<double>> one_stacked_spread = Pages(20, 0.7);
  one_stacked_spread[9] = 0.35;
  // 17 of 23 samples agree: 0.7391 per sample, just over the acceptance.
  std::vector<std::optional<double>> barely_agreeing = Pages(25, 1.0);
  for (int page = 20; page <= 25; ++page) barely_agreeing[static_cast<std::size_t>(page - 1)] = 3.0;
  // 17 of 24: 0.708, no winner.
  std::vector<std::optional<double>> not_agreeing = barely_agreeing;
  not_agreeing.push_back(3.0);
  // The first sample already scores 0.981 per sample: it is taken, though
  // the others would score higher still.
  std::vector<std::optional<double>> clear_first = Pages(22, 1.02);
  clear_first[2] = 1.0;
  // The first scores 0.905 only: the scoring goes on and the others win.
  std::vector<std::optional<double>> unclear_first = Pages(22, 1.1);
  unclear_first[2] = 1.0;
  // Narrow pages that are the halves of the others win through their
  // spread weight (7 x 0.7 + 3 against 7).
  std::vector<std::optional<double>> halves = Pages(12, 1.0);
  for (int page = 10; page <= 12; ++page) halves[static_cast<std::size_t>(page - 1)] = 0.5;

  struct Case {
    const char* name;
    std::vector<std::optional<double>> pages;
    bool stacked;
    double typical;
  };
  const Case cases[] = {
      {"one spread among pages of 0.7", one_spread, false, 0.7},
      {"stacked", one_stacked_spread, true, 1 / 0.7},
      {"barely agreeing", barely_agreeing, false, 1.0},
      {"not agreeing", not_agreeing, false, 0},
      {"clear first sample", clear_first, false, 1.0},
      {"unclear first sample", unclear_first, false, 1.1},
      {"halves of the others", halves, false, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScanState();
    FakeDocument doc(c.pages);
    doc.stacked = c.stacked;
    DetectDoublePages(true, 1200, 3, doc.Environment());
    EXPECT_DOUBLE_EQ(TypicalPageRatio, c.typical);
    EXPECT_DOUBLE_EQ(SavedTypicalPageRatio, c.typical);
    EXPECT_TRUE(DoublePageScanDone);
  }
}

TEST_F(SpreadDetection, SpreadsFoundAfterAScan) {
  std::vector<std::optional<double>> pages = Pages(20, 0.7);
  pages[9] = 1.4;
  FakeDocument doc(pages);
  DetectDoublePages(true, 1200, 1, doc.Environment());
  EXPECT_TRUE(IsDoublePageSpread(1.4, TypicalPageRatio, false));
  EXPECT_FALSE(IsDoublePageSpread(0.7, TypicalPageRatio, false));

  ResetScanState();
  pages[9] = 0.35;
  FakeDocument stacked(pages);
  stacked.stacked = true;
  DetectDoublePages(true, 1200, 1, stacked.Environment());
  EXPECT_NEAR(TypicalPageRatio, 1.43, 0.01);
  EXPECT_TRUE(IsDoublePageSpread(0.35, TypicalPageRatio, true));
  EXPECT_FALSE(IsDoublePageSpread(0.7, TypicalPageRatio, true));
}

TEST_F(SpreadDetection, TooLittleToScanLeavesNoRatioAndNoScan) {
  std::vector<std::optional<double>> two_missing = Pages(8, 0.7);  // 6 sampled, 2 of them lost
  two_missing[3] = std::nullopt;
  two_missing[5] = std::nullopt;
  struct Case {
    const char* name;
    std::vector<std::optional<double>> pages;
    std::size_t loads;
  };
  const Case cases[] = {
      {"four pages", Pages(4, 0.7), 0},
      {"four ratios", two_missing, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScanState();
    SavedTypicalPageRatio = 0.9;
    FakeDocument doc(c.pages);
    DetectDoublePages(true, 1200, 1, doc.Environment());
    EXPECT_EQ(TypicalPageRatio, 0);
    EXPECT_FALSE(DoublePageScanDone);
    EXPECT_EQ(SavedTypicalPageRatio, 0.9);
    EXPECT_EQ(doc.loaded.size(), c.loads);
    EXPECT_FALSE(IsDoublePageSpread(1.4, TypicalPageRatio, false));
  }
}

TEST_F(SpreadDetection, PagesThatFailToLoadAreNotSampled) {
  // Pages 3 .. 9 are sampled; 4 is not found and 6 raises an error, which
  // leaves five ratios: enough, and the scan goes on past the error.
  std::vector<std::optional<double>> pages = Pages(9, 0.7);
  pages[3] = std::nullopt;
  pages[5] = 5.0;
  FakeDocument doc(pages);
  doc.on_load = [](int page) {
    if (page == 6) throw std::runtime_error("cannot extract");
  };
  DetectDoublePages(true, 1200, 1, doc.Environment());
  EXPECT_EQ(doc.loaded, (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(DoublePageScanDone);
  // 5.0 never reached the sample: the five pages of 0.7 agree completely.
  EXPECT_DOUBLE_EQ(TypicalPageRatio, 0.7);
  EXPECT_EQ(doc.main, MousePointer::Arrow);
  EXPECT_EQ(doc.view, MousePointer::Default);
}

TEST_F(SpreadDetection, DetectionOffForgetsTheScanOnlyWhenForced) {
  struct Case {
    const char* line;
    bool force, done_after;
  };
  const Case cases[] = {
      {"0", true, false},
      {"0", false, true},
      {"", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line \"") + c.line + "\"" + (c.force ? " forced" : ""));
    TypicalPageRatio = 0.7;
    SavedTypicalPageRatio = 0.7;
    DoublePageScanDone = true;
    FakeDocument doc(Pages(20, 0.7));
    doc.config.ConfigLines[CfgNativeDoublePages] = c.line;
    DetectDoublePages(c.force, 1200, 1, doc.Environment());
    EXPECT_EQ(TypicalPageRatio, 0);
    EXPECT_EQ(DoublePageScanDone, c.done_after);
    EXPECT_EQ(SavedTypicalPageRatio, 0.7);
    EXPECT_TRUE(doc.loaded.empty());
    EXPECT_EQ(doc.pointer_sets, 0);
  }
}

TEST_F(SpreadDetection, ACompletedScanIsReusedUnlessForced) {
  FakeDocument doc(Pages(20, 0.7));
  DetectDoublePages(true, 1200, 1, doc.Environment());
  ASSERT_DOUBLE_EQ(TypicalPageRatio, 0.7);

  // Another document's arrangement came and went; the saved ratio returns
  // without a single page loaded.
  doc.loaded.clear();
  doc.ratios = Pages(20, 0.5);
  TypicalPageRatio = 0;
  const int pointer_sets = doc.pointer_sets;
  DetectDoublePages(false, 1200, 1, doc.Environment());
  EXPECT_DOUBLE_EQ(TypicalPageRatio, 0.7);
  EXPECT_TRUE(doc.loaded.empty());
  EXPECT_EQ(doc.pointer_sets, pointer_sets);

  DetectDoublePages(true, 1200, 1, doc.Environment());
  EXPECT_FALSE(doc.loaded.empty());
  EXPECT_DOUBLE_EQ(TypicalPageRatio, 0.5);
  EXPECT_DOUBLE_EQ(SavedTypicalPageRatio, 0.5);
}

TEST_F(SpreadDetection, SamplesFromTheStartPageWrappingPastTheFirstTwo) {
  struct Case {
    int pages, start;
    std::vector<int> loaded;
  };
  const Case cases[] = {
      {10, 1, {3, 4, 5, 6, 7, 8, 9, 10}},
      {10, 8, {8, 9, 10, 3, 4, 5, 6, 7}},
      {10, 10, {10, 3, 4, 5, 6, 7, 8, 9}},
      {10, 2, {3, 4, 5, 6, 7, 8, 9, 10}},
      {10, 0, {3, 4, 5, 6, 7, 8, 9}},  // ten positions from 0: 0, 1 and 2 give nothing
      {6, 5, {5, 6, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + " of " + std::to_string(c.pages));
    ResetScanState();
    FakeDocument doc(Pages(c.pages, 0.7));
    DetectDoublePages(true, 1200, c.start, doc.Environment());
    EXPECT_EQ(doc.loaded, c.loaded);
  }
}

TEST_F(SpreadDetection, SamplingStopsWhenTheSampleIsEnough) {
  struct Case {
    const char* name;
    int pages;
    std::int64_t ms_per_load;
    bool odd_pages_missing;
    std::size_t loads;
  };
  const Case cases[] = {
      // Within the budget: more than 30 ratios that cover more than half of
      // the document.
      {"101 pages", 101, 0, false, 51},
      {"40 pages", 40, 0, false, 33},
      // Budget spent at the third load, but 12 ratios are not enough; the
      // test at every third step stops it at 15.
      {"slow pages", 100, 1000, false, 15},
      {"budget spent at the 21st load", 100, 60, false, 21},
      // Half of the pages lost: the 13th ratio comes from page 28.
      {"slow pages, half of them lost", 100, 1000, true, 27},
      // Fast and few: every page once.
      {"20 pages", 20, 0, false, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScanState();
    std::vector<std::optional<double>> pages = Pages(c.pages, 0.7);
    if (c.odd_pages_missing)
      for (int page = 1; page <= c.pages; page += 2) pages[static_cast<std::size_t>(page - 1)] = std::nullopt;
    FakeDocument doc(pages);
    doc.ms_per_load = c.ms_per_load;
    DetectDoublePages(true, 1200, 3, doc.Environment());
    EXPECT_EQ(doc.loaded.size(), c.loads);
    EXPECT_TRUE(DoublePageScanDone);
  }
}

TEST_F(SpreadDetection, HourglassWhileSamplingAndOldPointersAfter) {
  FakeDocument doc(Pages(10, 0.7));
  DetectDoublePages(true, 1200, 1, doc.Environment());
  ASSERT_FALSE(doc.pointers_while_loading.empty());
  for (const auto& [main, view] : doc.pointers_while_loading) {
    EXPECT_EQ(main, MousePointer::Hourglass);
    EXPECT_EQ(view, MousePointer::Hourglass);
  }
  EXPECT_EQ(doc.main, MousePointer::Arrow);
  EXPECT_EQ(doc.view, MousePointer::Default);

  // A pointer something else changed meanwhile keeps its new value.
  FakeDocument changed(Pages(10, 0.7));
  changed.on_load = [&changed](int) { changed.view = MousePointer::Arrow; };
  DetectDoublePages(true, 1200, 1, changed.Environment());
  EXPECT_EQ(changed.main, MousePointer::Arrow);
  EXPECT_EQ(changed.view, MousePointer::Arrow);
}

TEST_F(SpreadDetection, PointersComeBackWhenAnErrorEndsTheScan) {
  FakeDocument doc(Pages(10, 0.7));
  doc.on_load = [&doc](int page) {
    if (page == 5) doc.page_count_error = [] { throw std::runtime_error("the page list went away"); };
  };
  EXPECT_THROW(DetectDoublePages(true, 1200, 1, doc.Environment()), std::runtime_error);
  EXPECT_EQ(doc.main, MousePointer::Arrow);
  EXPECT_EQ(doc.view, MousePointer::Default);
  EXPECT_FALSE(DoublePageScanDone);
}

// A clock that moves on by `tick_ms` at every reading, so that a budget runs
// out after the same number of stop tests however long the decodes take.
class TickingClock final : public platform::Clock {
 public:
  explicit TickingClock(std::int64_t tick_ms) : tick_ms_(tick_ms) {}
  std::int64_t MonotonicMs() const override { return now_ms_ += tick_ms_; }
  std::chrono::system_clock::time_point Now() const override { return {}; }

 private:
  std::int64_t tick_ms_;
  mutable std::int64_t now_ms_ = 0;
};

// A sample decode that blocks on a worker until the test releases it, and
// an event posted to the interface thread that runs once the decode is
// blocked (it re-posts itself until then). Neither outlives the scan: the
// decode gives up after ten seconds and the event goes with `context`.
struct BlockedDecode {
  explicit BlockedDecode(int blocked_page) : page(blocked_page), released(release.get_future().share()) {}

  void Decode(int decoded) {
    if (decoded != page) return;
    blocked = true;
    if (released.wait_for(std::chrono::seconds(10)) != std::future_status::ready) timed_out = true;
  }
  // `meanwhile` runs on the interface thread while page `page` decodes.
  void WhileBlocked(std::function<void()> meanwhile) {
    then = std::move(meanwhile);
    Post();
  }
  void Post() {
    QMetaObject::invokeMethod(
        &context,
        [this] {
          if (!blocked) return Post();
          ran = true;
          then();
          Release();
        },
        Qt::QueuedConnection);
  }
  void Release() {
    if (!released_once) release.set_value();
    released_once = true;
  }

  const int page;
  std::promise<void> release;
  std::shared_future<void> released;
  std::atomic<bool> blocked{false};
  std::atomic<bool> timed_out{false};
  bool released_once = false;
  bool ran = false;
  std::function<void()> then;
  QObject context;
};

class SpreadDetectionOnWorkers : public SpreadDetection {};

TEST_F(SpreadDetectionOnWorkers, SameOutcomeAsOneByOne) {
  std::vector<std::optional<double>> spreads = Pages(40, 0.7);
  spreads[9] = spreads[24] = 1.4;
  spreads[33] = 1.38;
  std::vector<std::optional<double>> stacked_spreads = Pages(30, 0.7);
  stacked_spreads[7] = stacked_spreads[20] = 0.35;
  std::vector<std::optional<double>> missing = Pages(30, 0.7);
  for (const int page : {4, 7, 8, 15}) missing[static_cast<std::size_t>(page - 1)] = std::nullopt;
  // The budget stops the scan at its 15th page (17): 12 of the 15 agree,
  // just enough. The pages after it are of another shape: the two or more
  // located ahead would tip the sample over if they counted.
  std::vector<std::optional<double>> tipping = Pages(100, 0.7);
  for (const int page : {5, 9, 13}) tipping[static_cast<std::size_t>(page - 1)] = 3.0;
  for (int page = 18; page <= 30; ++page) tipping[static_cast<std::size_t>(page - 1)] = 3.0;
  std::vector<std::optional<double>> alternating;
  for (int page = 1; page <= 30; ++page) alternating.push_back(page % 2 ? 0.7 : 1.0);

  struct Case {
    const char* name;
    std::vector<std::optional<double>> pages;
    int start;
    std::int64_t tick_ms;          // 0: the clock stands still
    std::set<int> unreadable;      // the decode raises an error
    std::set<int> locate_errors;   // finding the page raises an error
    bool stacked;
    double typical;
    bool done;
  };
  const Case cases[] = {
      {"portrait pages", Pages(60, 0.7), 3, 0, {}, {}, false, 0.7, true},
      {"a few spreads", spreads, 12, 0, {}, {}, false, 0.7, true},
      {"stacked spreads", stacked_spreads, 5, 0, {}, {}, true, 1 / 0.7, true},
      {"unreadable pages", Pages(25, 0.7), 20, 0, {4, 9, 10, 22}, {}, false, 0.7, true},
      {"pages not found", missing, 1, 0, {}, {11, 12}, false, 0.7, true},
      {"budget runs out", tipping, 3, 1000, {}, {}, false, 0.7, true},
      {"too few readable", Pages(9, 0.7), 1, 0, {3, 4, 5}, {}, false, 0, false},
      {"no clear winner", alternating, 3, 0, {}, {}, false, 0, true},
  };
  struct Outcome {
    double typical, saved;
    bool done;
    std::vector<int> loaded;
    std::vector<bool> spreads;
  };
  const auto scan = [](const Case& c, bool workers) {
    ResetScanState();
    FakeDocument doc(c.pages);
    doc.stacked = c.stacked;
    TickingClock ticking(c.tick_ms);
    if (c.tick_ms != 0) doc.other_clock = &ticking;
    doc.on_load = [&c](int page) {
      if (c.locate_errors.count(page) != 0) throw std::runtime_error("cannot extract");
    };
    doc.on_decode = [&c](int page) {
      if (c.unreadable.count(page) != 0) throw std::runtime_error("broken picture");
    };
    DetectDoublePages(true, 1200, c.start, doc.Environment(workers));
    WaitForPageWorkers();
    Outcome outcome{TypicalPageRatio, SavedTypicalPageRatio, DoublePageScanDone, doc.loaded, {}};
    for (const std::optional<double>& ratio : c.pages)
      outcome.spreads.push_back(ratio && IsDoublePageSpread(*ratio, TypicalPageRatio, c.stacked));
    return outcome;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome one_by_one = scan(c, false);
    EXPECT_NEAR(one_by_one.typical, c.typical, 1e-12);
    EXPECT_EQ(one_by_one.done, c.done);
    const Outcome workers = scan(c, true);
    EXPECT_EQ(workers.typical, one_by_one.typical);
    EXPECT_EQ(workers.saved, one_by_one.saved);
    EXPECT_EQ(workers.done, one_by_one.done);
    EXPECT_EQ(workers.spreads, one_by_one.spreads);
    // The same pages asked for in the same order; a few more may have been
    // located ahead of the stop.
    ASSERT_GE(workers.loaded.size(), one_by_one.loaded.size());
    EXPECT_LE(workers.loaded.size(), one_by_one.loaded.size() + 4);
    EXPECT_EQ(std::vector<int>(workers.loaded.begin(),
                               workers.loaded.begin() + static_cast<std::ptrdiff_t>(one_by_one.loaded.size())),
              one_by_one.loaded);
  }
}

TEST_F(SpreadDetectionOnWorkers, TheWindowHandlesEventsWhileASampleDecodes) {
  // The same pages as the budget case above: the budget runs out while page
  // 10 decodes, which the 15th page must stop, not an earlier or later one.
  std::vector<std::optional<double>> pages = Pages(100, 0.7);
  for (const int page : {5, 9, 13}) pages[static_cast<std::size_t>(page - 1)] = 3.0;
  for (int page = 18; page <= 30; ++page) pages[static_cast<std::size_t>(page - 1)] = 3.0;

  FakeDocument doc(pages);
  BlockedDecode slow(10);
  doc.on_decode = [&slow](int page) { slow.Decode(page); };
  std::pair<MousePointer, MousePointer> pointers_meanwhile;
  slow.WhileBlocked([&] {
    pointers_meanwhile = {doc.main, doc.view};
    doc.clock.AdvanceMs(2000);
  });
  DetectDoublePages(true, 1200, 3, doc.Environment(true));
  WaitForPageWorkers();

  EXPECT_TRUE(slow.ran);
  EXPECT_FALSE(slow.timed_out);
  EXPECT_EQ(pointers_meanwhile, std::make_pair(MousePointer::Hourglass, MousePointer::Hourglass));
  EXPECT_DOUBLE_EQ(TypicalPageRatio, 0.7);
  EXPECT_TRUE(DoublePageScanDone);
  EXPECT_EQ(doc.main, MousePointer::Arrow);
  EXPECT_EQ(doc.view, MousePointer::Default);

  // One by one, the same slow page gives the same scan.
  ResetScanState();
  FakeDocument one_by_one(pages);
  one_by_one.on_load = [&one_by_one](int page) {
    if (page == 10) one_by_one.clock.AdvanceMs(2000);
  };
  DetectDoublePages(true, 1200, 3, one_by_one.Environment());
  EXPECT_EQ(one_by_one.loaded.size(), 15u);
  EXPECT_DOUBLE_EQ(TypicalPageRatio, 0.7);
}

TEST_F(SpreadDetectionOnWorkers, AnotherDocumentOrAClosedWindowEndsTheScan) {
  for (const bool another_document : {true, false}) {
    SCOPED_TRACE(another_document ? "another document" : "window closed");
    ResetScanState();
    SavedTypicalPageRatio = 0.9;
    FakeDocument doc(Pages(60, 0.7));
    bool wanted = true;
    doc.still_wanted = [&wanted] { return wanted; };
    BlockedDecode slow(8);
    doc.on_decode = [&slow](int page) { slow.Decode(page); };
    std::size_t located_then = 0;
    slow.WhileBlocked([&] {
      located_then = doc.loaded.size();
      // The outer scan's sample is let go first: a one-worker pool would
      // otherwise have none left for this document's own scan.
      slow.Release();
      if (another_document) {
        FakeDocument other(Pages(20, 0.5));
        DetectDoublePages(true, 1200, 1, other.Environment(true));
        WaitForPageWorkers();
      }
      wanted = false;
    });
    DetectDoublePages(true, 1200, 3, doc.Environment(true));
    WaitForPageWorkers();

    ASSERT_TRUE(slow.ran);
    // Nothing located after the event, and the outer scan left the state
    // as the event made it.
    EXPECT_EQ(doc.loaded.size(), located_then);
    EXPECT_DOUBLE_EQ(TypicalPageRatio, another_document ? 0.5 : 0);
    EXPECT_DOUBLE_EQ(SavedTypicalPageRatio, another_document ? 0.5 : 0.9);
    EXPECT_EQ(DoublePageScanDone, another_document);
    EXPECT_EQ(doc.main, MousePointer::Arrow);
    EXPECT_EQ(doc.view, MousePointer::Default);
  }
}

TEST_F(SpreadDetectionOnWorkers, AnErrorOfAnotherKindReachesTheCaller) {
  // Not a standard error: it is no failed page but a fault of the caller's,
  // raised when the scan reaches the page, as it is one by one.
  struct Fault {};
  for (const bool in_decode : {false, true}) {
    SCOPED_TRACE(in_decode ? "decode" : "locate");
    ResetScanState();
    FakeDocument doc(Pages(30, 0.7));
    (in_decode ? doc.on_decode : doc.on_load) = [](int page) {
      if (page == 7) throw Fault{};
    };
    EXPECT_THROW(DetectDoublePages(true, 1200, 3, doc.Environment(true)), Fault);
    WaitForPageWorkers();
    EXPECT_FALSE(DoublePageScanDone);
    EXPECT_EQ(doc.main, MousePointer::Arrow);
    EXPECT_EQ(doc.view, MousePointer::Default);
  }
}

// The viewer's own sample loader over a ZIP of real pictures.
class PageSampleLoading : public ::testing::Test, public LoadingSetup {
 protected:
  void AddPage(const std::string& entry, const std::string& bytes) {
    const std::string file = dir.File("source " + std::to_string(zip_entries.size()));
    WriteBytes(file, bytes);
    zip_entries.push_back({file, entry});
    names.names.push_back(entry);
  }
  void MakeZip() {
    names.tag = dir.File("comic.cbz");
    MakeStoredZip(names.tag, zip_entries);
    // Listing keeps the directory in the back-end for the extractions, as
    // opening the document does.
    PageEntries listed;
    ListRequest request;
    request.allow_prompt = false;
    request.report_errors = false;
    ASSERT_TRUE(zip.List(names.tag, listed, request));
    ASSERT_EQ(listed, names.names);
    env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
  }
  // Decodes the samples `found` (a picture of 90 x 60) and `missing` (one
  // the worker does not find) on a page worker, running `meanwhile` before
  // the workers are waited for: the first gives its ratio, the second
  // nothing.
  static void ExpectDecodedOnWorker(const SampleDecode& found, const SampleDecode& missing,
                                    const std::function<void()>& meanwhile = {}) {
    ASSERT_TRUE(found);
    ASSERT_TRUE(missing);
    std::optional<double> ratio;
    std::optional<double> no_ratio = 1;
    RunOnPageWorker([&] {
      ratio = found();
      no_ratio = missing();
    });
    if (meanwhile) meanwhile();
    WaitForPageWorkers();
    EXPECT_DOUBLE_EQ(ratio.value_or(0), 1.5);
    EXPECT_EQ(no_ratio, std::nullopt);
  }
  ZipBackend zip;
  PageNameList names;
  std::vector<std::pair<std::string, std::string>> zip_entries;
};

TEST_F(PageSampleLoading, RatiosOfThumbnailsTurnedUpright) {
  const std::string landscape = Encoded(TwoHalvesPage(900, 600), "jpg");
  AddPage("a/01.jpg", landscape);
  AddPage("a/02.jpg", JpegWithOrientation(landscape, 6));
  AddPage("a/03.png", Encoded(TwoHalvesPage(40, 80), "png"));
  MakeZip();
  names.names.push_back("a/missing.jpg");

  PageSampleLoader load(names, env);
  EXPECT_DOUBLE_EQ(load(1).value_or(0), 1.5);
  EXPECT_EQ(LoadedPictureWidth, 300);  // a thumbnail, not the full page
  EXPECT_DOUBLE_EQ(load(2).value_or(0), 600.0 / 900.0);
  EXPECT_DOUBLE_EQ(load(3).value_or(0), 0.5);
  EXPECT_EQ(load(4), std::nullopt);
  EXPECT_EQ(load(0), std::nullopt);
  EXPECT_EQ(load(5), std::nullopt);

  config.ConfigLines[CfgUseExifOrientation] = "0";
  EXPECT_DOUBLE_EQ(load(2).value_or(0), 1.5);
}

TEST_F(PageSampleLoading, TheLocatorGivesTheLoadersRatiosDecodedOnAWorker) {
  const std::string landscape = Encoded(TwoHalvesPage(900, 600), "jpg");
  AddPage("a/01.jpg", landscape);
  AddPage("a/02.jpg", JpegWithOrientation(landscape, 6));
  AddPage("a/03.png", Encoded(TwoHalvesPage(40, 80), "png"));
  AddPage("a/04.jpg", "not a picture");
  MakeZip();
  names.names.push_back("a/missing.jpg");

  // Entries extracted here, or by the worker with a copy of the directory
  // (a page it cannot find then has a decode that gives nothing).
  for (const bool on_worker : {false, true}) {
    env.zip_directory = nullptr;
    if (on_worker) env.zip_directory = [] { return DocumentZipDirectory(); };
    for (const char* exif : {"1", "0"}) {
      config.ConfigLines[CfgUseExifOrientation] = exif;
      for (int page = 0; page <= 6; ++page) {
        SCOPED_TRACE("page " + std::to_string(page) + ", EXIF line " + exif + (on_worker ? ", on the worker" : ""));
        const std::optional<double> loaded = PageSampleLoader(names, env)(page);
        const SampleDecode decode = LocatePageSample(names, env, page);
        if (!on_worker) {
          EXPECT_EQ(static_cast<bool>(decode), loaded.has_value());
        }
        std::optional<double> decoded;
        if (decode) {
          RunOnPageWorker([&decode, &decoded] { decoded = decode(); });
          WaitForPageWorkers();
        }
        EXPECT_EQ(decoded, loaded);
      }
    }
  }
  env.zip_directory = nullptr;
}

// Loose pictures on a share that does not answer: locating a sample asks
// the share nothing on the calling thread; the worker looks for the file
// and decodes it once the share answers.
TEST_F(PageSampleLoading, LoosePicturesAreLookedForByTheWorker) {
  HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/01.jpg", Encoded(TwoHalvesPage(90, 60), "jpg"));
  env.document_kind = kDocumentImages;
  names.tag = mount.Slow();
  names.names = {mount.Slow() + "/01.jpg", mount.Slow() + "/missing.jpg"};

  mount.Hold();
  const SampleDecode found = LocatePageSample(names, env, 1);
  const SampleDecode missing = LocatePageSample(names, env, 2);
  EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the calling thread asked the held share";
  // The share is released once the worker waits for it.
  ExpectDecodedOnWorker(found, missing, [&] {
    EXPECT_TRUE(mount.WaitForWaiting(1));
    mount.Release();
  });
}

// A RAR container on a share that answers slowly: its samples are
// extracted by the workers, as its pages are, and the calling thread asks
// the share nothing; a sample that fails there is simply not sampled.
TEST_F(PageSampleLoading, RarSamplesAreExtractedByTheWorker) {
  HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/comic.cbr", WriteRar5Archive({Rar5Member::File("01.jpg", Encoded(TwoHalvesPage(90, 60), "jpg"))}));
  names.tag = mount.Slow() + "/comic.cbr";
  // Listing keeps the walk of the headers in the back-end, as opening the
  // document does.
  RarBackend rar;
  PageEntries listed;
  ListRequest request;
  request.allow_prompt = false;
  request.report_errors = false;
  ASSERT_TRUE(rar.List(names.tag, listed, request));
  ASSERT_EQ(listed, PageEntries{"01.jpg"});
  // An entry the worker does not find in the container.
  names.names = {"01.jpg", "02.jpg"};
  env.container_format = ContainerFormat::Rar;
  env.backends = {};
  env.backends[static_cast<std::size_t>(ContainerFormat::Rar)] = &rar;

  const int asked_here = mount.FromInterfaceThread();
  const int asked = mount.Asked();
  mount.Delay(20);
  const SampleDecode found = LocatePageSample(names, env, 1);
  const SampleDecode missing = LocatePageSample(names, env, 2);
  EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the calling thread asked the share";
  ASSERT_NO_FATAL_FAILURE(ExpectDecodedOnWorker(found, missing));
  const int asked_after = mount.Asked();
  mount.Release();
  EXPECT_GT(asked_after, asked) << "the samples were never read";
}

TEST_F(PageSampleLoading, TheViewersEnvironmentScansTheContainer) {
  const std::string page = Encoded(TwoHalvesPage(60, 90), "jpg");
  const std::string spread = Encoded(TwoHalvesPage(120, 90), "jpg");
  for (int i = 1; i <= 8; ++i) AddPage("p" + std::to_string(i) + ".jpg", i == 6 ? spread : page);
  MakeZip();
  config.ConfigLines[CfgNativeDoublePages] = "1";
  TypicalPageRatio = SavedTypicalPageRatio = 0;
  DoublePageScanDone = false;

  DetectDoublePages(true, 1200, 1, MakeSpreadScanEnvironment(names, env, config));
  EXPECT_NEAR(TypicalPageRatio, 60.0 / 90.0, 1e-9);
  EXPECT_TRUE(DoublePageScanDone);
  EXPECT_TRUE(IsDoublePageSpread(120.0 / 90.0, TypicalPageRatio, false));
  // Every extracted copy is gone once the samples are.
  WaitForPageWorkers();
  QCoreApplication::processEvents();
  ASSERT_FALSE(work_folder.empty());
  EXPECT_TRUE(std::filesystem::is_empty(work_folder));
  TypicalPageRatio = SavedTypicalPageRatio = 0;
  DoublePageScanDone = false;
}

}  // namespace
}  // namespace folivant
