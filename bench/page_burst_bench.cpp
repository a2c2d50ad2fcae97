// Flipping fast through a comic on the real main window (offscreen, 1600 x
// 1000), as a reader holding Page Down does: the CBZ is opened at page 1,
// the double-page key (D) pressed for the double-page cases, the window
// left a while to prepare its neighbours, then PageDown pressed eight
// times, each press as soon as the page view has drawn the pages of the one
// before.
//   build/<rel>/bench/page_burst_bench
// This is the quick in-process view of what bench/page_burst measures on
// the screen (the Release program under Xvfb, pixels polled from the X
// server): here the turn ends with the page view's paint, so the times
// leave out the X server's part, and the goals below are checked there.
// Cases: 4000 x 6000 (24 MP) pages and 1600 x 2400 pages, single and
// double page. Goal: the 24 MP burst's median turn at most 1.25 times the
// 1600 x 2400 burst's, and no 24 MP turn over 200 ms.
// Counters, over the eight turns:
// - median_turn_ms, worst_turn_ms: the time from the key press to the end
//   of the page view's paint of the new pages;
// - peak_rss_MiB: the process's peak resident memory during the burst
//   (VmHWM, reset just before the first press).
// The CBZs (24 pages, four distinct noisy pictures, stored with `zip -0`)
// are made at start-up in private temporary folders and removed at the end.
// As in the program, the pre-extraction child starts once the first page is
// on the screen (this program run with the child's arguments) and extracts
// into the run's own cache root.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <numeric>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/document_state.h"
#include "app/startup.h"
#include "bench/offscreen_application.h"
#include "bench/reading_comic.h"
#include "bench/real_main_window.h"
#include "containers/background_extraction.h"
#include "containers/container_kind.h"
#include "containers/page_list_control.h"
#include "containers/pre_extraction.h"
#include "containers/zip_backend.h"
#include "imaging/background_work.h"
#include "imaging/page_cache.h"
#include "mainwindow/frm_main.h"
#include "viewer/page_view.h"

namespace {

using namespace folivant;
using bench::Clock;
using bench::Ms;
using bench::RunEventsUntil;

constexpr int kPages = 24;
constexpr int kDistinctPages = 4;
constexpr int kPresses = 8;
// How long the window is left to prepare the pages after page 1 before
// the burst, and how long a turn may take before the run is given up.
constexpr int kSettleMs = 1500;
constexpr int kTurnCapMs = 10000;

// A /proc/self/status figure in KiB ("VmHWM:"); -1 when missing.
long StatusKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return -1;
}

// Resets the peak resident memory to the present resident memory.
void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

const bench::DrawnComic& Comic(int width, int height) {
  static std::map<std::pair<int, int>, std::unique_ptr<bench::DrawnComic>> made;
  auto& comic = made[{width, height}];
  if (!comic) comic = std::make_unique<bench::DrawnComic>("burst", kPages, kDistinctPages, width, height);
  return *comic;
}

void BM_PageBurst(benchmark::State& state) {
  bench::OffscreenApplication();
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const bool double_page = state.range(2) != 0;
  const bench::DrawnComic& folder = Comic(width, height);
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
    DocumentKind = kDocumentContainer;
    frmMain& window = *real.window;
    const int& current = real.current;

    real.opening->OpenDocumentAt(folder.comic, 1);
    if (!RunEventsUntil([&] { return current == 1 && pages.ListCount() == kPages; }, kTurnCapMs)) {
      state.SkipWithError("the CBZ did not open at page 1");
      break;
    }
    if (double_page) {
      QTest::keyClick(&window, Qt::Key_D);
      if (!window.Item("menuDoublePage")->isChecked()) {
        state.SkipWithError("the D key did not switch double-page view on");
        break;
      }
    }
    const Clock::time_point settle = Clock::now();
    RunEventsUntil([&] { return Ms(Clock::now() - settle) >= kSettleMs; }, kSettleMs + 100);

    bench::PaintWatch paints(*window.ImageVisible);
    std::vector<double> turns;
    ResetPeakResident();
    for (int press = 0; press < kPresses; ++press) {
      const int before = current;
      paints.Arm([&] { return current != before; });
      const Clock::time_point pressed = Clock::now();
      QTest::keyClick(&window, Qt::Key_PageDown);
      if (!RunEventsUntil([&] { return paints.Drawn(); }, kTurnCapMs)) break;
      turns.push_back(Ms(paints.End() - pressed));
    }
    const long peak = StatusKiB("VmHWM:");
    state.SetIterationTime(0.001 * std::accumulate(turns.begin(), turns.end(), 0.0));
    if (static_cast<int>(turns.size()) != kPresses) {
      state.SkipWithError("a turn was not drawn");
      break;
    }
    std::vector<double> sorted = turns;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_turn_ms"] = (sorted[kPresses / 2 - 1] + sorted[kPresses / 2]) / 2;
    state.counters["worst_turn_ms"] = sorted.back();
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024;
    std::string each;
    for (const double turn : turns) each += std::to_string(static_cast<int>(turn)) + " ";
    state.SetLabel(each);

    ProgramPreExtraction().StopBackgroundExtraction();
    WaitForPageWorkers();
    real.opening.reset();
    for (PictureCache& slot : PageCache()) slot.Reset();
  }
}
BENCHMARK(BM_PageBurst)
    ->ArgNames({"width", "height", "double"})
    ->Args({4000, 6000, 0})
    ->Args({1600, 2400, 0})
    ->Args({4000, 6000, 1})
    ->Args({1600, 2400, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return folivant::bench::ReadingBenchMain(argc, argv); }
