// Reading a CBZ of 24 MP pages forward in double-page view, on the real main
// window (offscreen, 1600 x 1000) as a reader does it: the CBZ is opened,
// the double-page key (D) pressed, then PageDown pressed pair after pair to
// the last page, the event loop running between the turns for at least
// 400 ms and until the pages of the next pair are in the page cache (at most
// 5 s), as a reader who looks at each pair a while.
//   build/<rel>/bench/reading_turns_bench
// Goals: the interface thread never goes more than 50 ms without handling
// events, and a turn to a pair already in the page cache is drawn within
// 16 ms.
// Counters, over the reading (from the first turn to the end of the wait
// after the last one):
// - worst_lateness_ms, p99_lateness_ms: how much later than its 1 ms
//   interval a precise 1 ms timer fired (the time between consecutive
//   timeouts minus 1 ms), worst and 99th percentile;
// - worst_preloaded_turn_ms: of the turns whose pages were all in the page
//   cache when the key went down, the longest time from the key press to the
//   end of the page view's paint of the new pages; worst_turn_ms the same
//   over every turn;
// - turns, preloaded_turns: how many turns there were and how many of them
//   found their pages in the cache.
// The CBZ (16 pages of 4000 x 6000 JPEG, stored with `zip -0`) is made at
// start-up in a private temporary folder and removed at the end.
// As in the program, the window has the program's services: once the first
// page is on the screen the pre-extraction child starts (this program run
// with the child's arguments, which does what the program's child does) and
// extracts the pages around it into a folder under the run's own cache root
// (XDG_CACHE_HOME points to a private temporary folder, removed at the end),
// where page loading then finds them.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/document_state.h"
#include "app/startup.h"
#include "bench/real_main_window.h"
#include "bench/offscreen_application.h"
#include "bench/reading_comic.h"
#include "containers/background_extraction.h"
#include "containers/container_kind.h"
#include "containers/pre_extraction.h"
#include "containers/page_list_control.h"
#include "containers/zip_backend.h"
#include "imaging/background_work.h"
#include "imaging/page_cache.h"
#include "mainwindow/frm_main.h"
#include "viewer/page_view.h"

namespace {

using namespace folivant;
using bench::CachedPages;
using bench::Clock;
using bench::Ms;
using bench::RunEventsUntil;

constexpr int kPages = 16;
constexpr int kDistinctPages = 4;
constexpr int kPageWidth = 4000, kPageHeight = 6000;
// How long the reader looks at a pair at least, and how long the bench
// waits at most for the next pair to be prepared.
constexpr int kReadingMs = 400;
constexpr int kPrepareCapMs = 5000;
// How long a turn may take to reach the screen before the run is given up.
constexpr int kTurnCapMs = 10000;

// The time between consecutive timeouts of a precise 1 ms timer.
class LatenessProbe {
 public:
  LatenessProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const Clock::time_point now = Clock::now();
      if (running_) intervals_ms_.push_back(Ms(now - last_));
      last_ = now;
      running_ = true;
    });
  }
  void Start() { timer_.start(); }
  void Stop() { timer_.stop(); }
  // The lateness (interval minus 1 ms, at least 0) at quantile `q`; 1 the
  // worst.
  double Lateness(double q) const {
    if (intervals_ms_.empty()) return 0;
    std::vector<double> sorted = intervals_ms_;
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - 1;
    return std::max(0.0, sorted[std::min(at, sorted.size() - 1)] - 1.0);
  }

 private:
  QTimer timer_;
  bool running_ = false;
  Clock::time_point last_;
  std::vector<double> intervals_ms_;
};

void BM_ReadForwardDoublePage(benchmark::State& state) {
  bench::OffscreenApplication();
  static bench::DrawnComic folder("reading", kPages, kDistinctPages, kPageWidth, kPageHeight);
  if (!folder.made) {
    state.SkipWithError("could not make the CBZ (zip -0 and a JPEG writer are needed)");
    return;
  }
  for (auto _ : state) {
    VectorPageList pages;
    ZipBackend zip;
    std::array<ContainerBackend*, 4> backends{};
    backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
    bench::RealMainWindow real(pages, kDocumentNone, backends);
    real.folders.RunWorkFolder = folder.work;
    real.opening->UseProgramServices();
    // The pre-extraction asks the program's document kind, which this
    // window keeps apart; the program's says a container is open, as it
    // does once the CBZ opens.
    DocumentKind = kDocumentContainer;
    frmMain& window = *real.window;
    const int& current = real.current;
    const int& second = real.second;

    real.opening->OpenDocumentAt(folder.comic, 1);
    if (!RunEventsUntil([&] { return current == 1 && pages.ListCount() == kPages; }, kTurnCapMs)) {
      state.SkipWithError("the CBZ did not open at page 1");
      break;
    }
    // The pages after the ones shown, as the next turn forward shows them.
    const auto next_pair = [&] {
      const int last_shown = second != -1 ? second : current;
      std::set<int> next;
      for (int page = last_shown + 1; page <= std::min(last_shown + 2, kPages); ++page) next.insert(page);
      return next;
    };
    const auto next_pair_cached = [&] {
      const std::set<int> cached = CachedPages();
      return std::ranges::all_of(next_pair(), [&](int page) { return cached.count(page) != 0; });
    };
    // The reader looks at the pages a while; the program prepares the next.
    const auto read_a_while = [&] {
      const Clock::time_point start = Clock::now();
      RunEventsUntil([&] { return Ms(Clock::now() - start) >= kReadingMs && next_pair_cached(); }, kPrepareCapMs);
    };

    QTest::keyClick(&window, Qt::Key_D);
    if (!window.Item("menuDoublePage")->isChecked()) {
      state.SkipWithError("the D key did not switch double-page view on");
      break;
    }
    read_a_while();

    LatenessProbe lateness;
    bench::PaintWatch paints(*window.ImageVisible);
    int turns = 0, preloaded_turns = 0;
    double worst_turn_ms = 0, worst_preloaded_turn_ms = 0;
    bool failed = false;
    const Clock::time_point reading_start = Clock::now();
    lateness.Start();
    while ((second != -1 ? second : current) < kPages) {
      const int before = current;
      const std::set<int> cached = CachedPages();
      paints.Arm([&] { return current != before; });
      const Clock::time_point pressed = Clock::now();
      QTest::keyClick(&window, Qt::Key_PageDown);
      if (!RunEventsUntil([&] { return paints.Drawn(); }, kTurnCapMs)) {
        failed = true;
        break;
      }
      const double turn_ms = Ms(paints.End() - pressed);
      ++turns;
      worst_turn_ms = std::max(worst_turn_ms, turn_ms);
      const bool preloaded = cached.count(current) != 0 && (second == -1 || cached.count(second) != 0);
      if (preloaded) {
        ++preloaded_turns;
        worst_preloaded_turn_ms = std::max(worst_preloaded_turn_ms, turn_ms);
      }
      read_a_while();
    }
    lateness.Stop();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - reading_start).count());
    if (failed || current != kPages) {
      state.SkipWithError("a turn was not drawn, or the reading stopped before the last page");
      break;
    }
    state.counters["worst_lateness_ms"] = lateness.Lateness(1.0);
    state.counters["p99_lateness_ms"] = lateness.Lateness(0.99);
    state.counters["worst_preloaded_turn_ms"] = worst_preloaded_turn_ms;
    state.counters["worst_turn_ms"] = worst_turn_ms;
    state.counters["turns"] = turns;
    state.counters["preloaded_turns"] = preloaded_turns;

    // Nothing of the document may still be at work when the window goes.
    ProgramPreExtraction().StopBackgroundExtraction();
    WaitForPageWorkers();
    real.opening.reset();
    for (PictureCache& slot : PageCache()) slot.Reset();
  }
}
BENCHMARK(BM_ReadForwardDoublePage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return folivant::bench::ReadingBenchMain(argc, argv); }
