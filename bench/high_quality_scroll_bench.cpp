// Scrolling a 24 MP page (4000 x 6000) enlarged 2x with high-quality
// enlarging on, in a 3840 x 2160 view: the page picture is moved step by
// step as a wheel would, one step per 60 Hz frame, each step repainted at
// once and the rest of the frame left to the event loop (where finished
// windows arrive and repaint what they cover).
//
// Arg 1 is the view as it paints (windows made on page workers); arg 0
// paints every exposure with the window made on the spot, as the view did
// before the workers made them, for comparison in the same run.
//
// Counters: frames whose paint made a bicubic window itself (the reader
// waited for it; the goal is none), the worst and the mean paint time of
// every paint of the view (steps and the repaints of arriving windows), and
// the windows kept.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "imaging/background_work.h"
#include "viewer/page_view.h"

namespace {

using folivant::BlitArrangement;
using folivant::PageView;

constexpr int kScreenWidth = 3840, kScreenHeight = 2160;
constexpr int kPageWidth = 4000, kPageHeight = 6000;
constexpr double kZoom = 2;
constexpr int kStep = 160;  // pixels per frame: a brisk wheel scroll
constexpr int kFrames = 60;
constexpr qint64 kFrameNs = 16'666'667;

QImage Page() {
  QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
  for (int y = 0; y < kPageHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 0; x < kPageWidth; ++x)
      row[x] = qRgb((x * 3) & 0xFF, (y >> 3) & 0xFF, ((x ^ y) * 5) & 0xFF);
  }
  return page;
}

// The page view with every paint timed. A paint during which a window was
// made (the copies count rose) is one the reader waited through.
class TimedPageView : public PageView {
 public:
  TimedPageView(QWidget* parent, bool on_workers) : PageView(parent), on_workers_(on_workers) {}
  int paints = 0, waited = 0;
  double worst_ms = 0, total_ms = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    const int made = CopiesMade();
    QElapsedTimer timer;
    timer.start();
    if (on_workers_) {
      PageView::paintEvent(event);
    } else {
      QPainter painter(this);
      PaintArea(painter, event->rect(), WindowMaking::OnTheSpot);
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ++paints;
    total_ms += ms;
    worst_ms = std::max(worst_ms, ms);
    if (CopiesMade() != made) ++waited;
  }

 private:
  bool on_workers_;
};

void BM_ScrollEnlargedPageHighQuality(benchmark::State& state) {
  const QImage page = Page();
  for (auto _ : state) {
    QWidget viewport;
    viewport.resize(kScreenWidth, kScreenHeight);
    auto* view = new TimedPageView(&viewport, state.range(0) == 1);
    view->SetPages(page, QImage(), BlitArrangement{});
    const int width = static_cast<int>(kPageWidth * kZoom), height = static_cast<int>(kPageHeight * kZoom);
    const int left = (width - kScreenWidth) / 2;
    int top = 0;
    view->setGeometry(-left, -top, width, height);
    view->SetZoom(kZoom, kZoom, true);
    viewport.show();
    QApplication::processEvents();
    view->paints = view->waited = 0;
    view->worst_ms = view->total_ms = 0;
    int steps = 0, frame_waits = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      QElapsedTimer clock;
      clock.start();
      top = std::min(top + kStep, height - kScreenHeight);
      view->move(-left, -top);
      const int waited_before = view->waited;
      viewport.repaint();
      ++steps;
      // The rest of the frame belongs to the event loop.
      while (clock.nsecsElapsed() < kFrameNs)
        QApplication::processEvents(QEventLoop::AllEvents,
                                    static_cast<int>(std::max<qint64>(1, (kFrameNs - clock.nsecsElapsed()) / 1'000'000)));
      if (view->waited != waited_before) ++frame_waits;
    }
    folivant::WaitForPageWorkers();
    QApplication::processEvents();
    state.counters["frames"] = steps;
    state.counters["frames_waited_for_window"] = frame_waits;
    state.counters["paints"] = view->paints;
    state.counters["worst_paint_ms"] = view->worst_ms;
    state.counters["mean_paint_ms"] = view->total_ms / std::max(1, view->paints);
    state.counters["windows_made"] = view->CopiesMade();
  }
}
BENCHMARK(BM_ScrollEnlargedPageHighQuality)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
