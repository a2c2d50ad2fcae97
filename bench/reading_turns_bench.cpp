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
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/document_state.h"
#include "app/startup.h"
#include "bench/anchor_tool.h"
#include "bench/real_main_window.h"
#include "bench/offscreen_application.h"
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
using Clock = std::chrono::steady_clock;

constexpr int kPages = 16;
constexpr int kDistinctPages = 4;
constexpr int kPageWidth = 4000, kPageHeight = 6000;
// How long the reader looks at a pair at least, and how long the bench
// waits at most for the next pair to be prepared.
constexpr int kReadingMs = 400;
constexpr int kPrepareCapMs = 5000;
// How long a turn may take to reach the screen before the run is given up.
constexpr int kTurnCapMs = 10000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A comic-like page: white margins, panels of shaded texture with dark
// frames, a little noise so that its JPEG is about the size of a scan.
QImage DrawnPage(int seed) {
  QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
  std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(seed) * 7919u;
  for (int y = 0; y < kPageHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 0; x < kPageWidth; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const int grain = static_cast<int>(noise & 15);
      const int r = ((x >> 3) + (y >> 4) + seed * 40) & 0xFF;
      const int g = ((y >> 3) ^ (x >> 5)) & 0xFF;
      const int b = ((x + y) / 24 + seed * 70) & 0xFF;
      row[x] = qRgb(std::min(255, r / 2 + 100 + grain), std::min(255, g / 2 + 90 + grain),
                    std::min(255, b / 2 + 80 + grain));
    }
  }
  QPainter painter(&page);
  const int margin = 200, gap = 120, columns = 2, rows = 3;
  const int panel_w = (kPageWidth - 2 * margin - (columns - 1) * gap) / columns;
  const int panel_h = (kPageHeight - 2 * margin - (rows - 1) * gap) / rows;
  // White margins and gutters around the panels.
  QRegion white(0, 0, kPageWidth, kPageHeight);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      white -= QRegion(margin + c * (panel_w + gap), margin + r * (panel_h + gap), panel_w, panel_h);
  painter.setClipRegion(white);
  painter.fillRect(page.rect(), Qt::white);
  painter.setClipping(false);
  painter.setPen(QPen(Qt::black, 14));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      painter.drawRect(margin + c * (panel_w + gap), margin + r * (panel_h + gap), panel_w, panel_h);
  return page;
}

// The CBZ in a private temporary folder, made once, removed at exit.
struct ComicFolder {
  std::string root;
  std::string comic;
  std::string work;
  bool made = false;

  ComicFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/folivant-reading-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    work = root + "/work/";
    std::filesystem::create_directories(root + "/pages");
    std::filesystem::create_directories(work);
    std::vector<std::string> zip = {"/usr/bin/zip", "-q", "-0", "-j", root + "/comic.cbz"};
    std::vector<std::string> pictures;
    for (int i = 0; i < kDistinctPages; ++i) {
      pictures.push_back(root + "/pages/picture" + std::to_string(i) + ".jpg");
      if (!DrawnPage(i).save(QString::fromStdString(pictures.back()), "JPG", 90)) return;
    }
    for (int i = 1; i <= kPages; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/pages/page%02d.jpg", i);
      std::filesystem::copy_file(pictures[static_cast<std::size_t>((i - 1) % kDistinctPages)], root + name);
      zip.push_back(root + name);
    }
    if (!bench::RunToolOnce(zip)) return;
    comic = root + "/comic.cbz";
    made = true;
  }
  ~ComicFolder() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

// Runs the event loop until `done()` holds or `cap_ms` passed; whether it
// holds. The loop sleeps in the event dispatcher between events, so the
// waiting itself adds no lateness.
bool RunEventsUntil(const std::function<bool()>& done, int cap_ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  check.setTimerType(Qt::PreciseTimer);
  check.setInterval(1);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer cap;
  cap.setSingleShot(true);
  QObject::connect(&cap, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start();
  cap.start(cap_ms);
  loop.exec();
  return done();
}

// The pages whose pictures the page cache holds now.
std::set<int> CachedPages() {
  std::set<int> pages;
  for (const PictureCache& slot : PageCache())
    if (slot.mPagNumber != -1 && !slot.mPictureData.isNull()) pages.insert(slot.mPagNumber);
  return pages;
}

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

// Sees the page view's paints, and notes when the first paint that ends
// with `shown()` true ends after it was armed.
class PaintWatch final : public QObject {
 public:
  explicit PaintWatch(QWidget& view) : view_(view) { view_.installEventFilter(this); }
  ~PaintWatch() override { view_.removeEventFilter(this); }
  void Arm(std::function<bool()> shown) {
    shown_ = std::move(shown);
    drawn_ = false;
  }
  bool Drawn() const { return drawn_; }
  Clock::time_point End() const { return end_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &view_ || event->type() != QEvent::Paint || inside_) return false;
    // The widget paints inside this call, so the time after it is the end
    // of the paint.
    inside_ = true;
    static_cast<QObject&>(view_).event(event);
    inside_ = false;
    if (!drawn_ && shown_ && shown_()) {
      end_ = Clock::now();
      drawn_ = true;
    }
    return true;
  }

 private:
  QWidget& view_;
  std::function<bool()> shown_;
  bool drawn_ = false;
  bool inside_ = false;
  Clock::time_point end_;
};

void BM_ReadForwardDoublePage(benchmark::State& state) {
  bench::OffscreenApplication();
  static ComicFolder folder;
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
    PaintWatch paints(*window.ImageVisible);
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

namespace {

// The cache root of the run (the pre-extraction folder's parent), removed
// at exit.
struct PrivateCache {
  std::string root;
  PrivateCache() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/folivant-reading-cache-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    ::setenv("XDG_CACHE_HOME", root.c_str(), 1);
  }
  ~PrivateCache() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Run as the pre-extraction child: the program's child does its work at
  // the first tick of a 1 s timer, then ends.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const std::optional<folivant::PreExtractArguments> child = folivant::ParsePreExtractArguments(arguments)) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return folivant::RunBackgroundExtraction(*child);
  }
  const PrivateCache cache;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
