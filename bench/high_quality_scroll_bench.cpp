// Scrolling a 24 MP page (4000 x 6000) enlarged 2x with high-quality
// enlarging on, in a 3840 x 2160 view: the page picture is moved step by
// step as a wheel would, one step per 60 Hz frame, each step repainted at
// once and the rest of the frame left to the event loop (where finished
// windows arrive and repaint what they cover).
//
// Arg 1 is the view as it paints (windows made on page workers); arg 0
// paints every exposure with the window made on the spot, as the view did
// before the workers made them, and arg 2 has high-quality enlarging off
// (every paint stretched), for comparison in the same run.
//
// Counters: frames whose paint made a bicubic window itself (the reader
// waited for it; the goal is none), the worst and the mean paint time of
// every paint of the view (the first paint at the new zoom, the steps and
// the repaints of arriving windows), the windows kept, and how long after
// the last step the view showed only resampled pixels (settle_ms). The
// shown view is then checked against the resampler's own output.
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
#include "platform/answering/answer_wait.h"
#include "imaging/bicubic_resampler.h"
#include "viewer/page_view.h"
#include "bench/offscreen_application.h"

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
    const bool high_quality = state.range(0) != 2;
    auto* view = new TimedPageView(&viewport, state.range(0) != 0);
    view->SetPages(page, QImage(), BlitArrangement{});
    const int width = static_cast<int>(kPageWidth * kZoom), height = static_cast<int>(kPageHeight * kZoom);
    const int left = (width - kScreenWidth) / 2;
    int top = 0;
    // The window first shows the page at 100 %, so that frame 0 below is
    // the zoom's first paint, not the window's.
    view->setGeometry(0, 0, kPageWidth, kPageHeight);
    view->SetZoom(1, 1, high_quality);
    viewport.show();
    viewport.repaint();
    QApplication::processEvents();
    view->paints = view->waited = 0;
    view->worst_ms = view->total_ms = 0;
    view->setGeometry(-left, -top, width, height);
    view->SetZoom(kZoom, kZoom, high_quality);
    int steps = 0, frame_waits = 0;
    // Frame 0 is the first paint at the zoom; every later one a step.
    for (int frame = 0; frame <= kFrames; ++frame) {
      QElapsedTimer clock;
      clock.start();
      if (frame > 0) {
        top = std::min(top + kStep, height - kScreenHeight);
        view->move(-left, -top);
      }
      const int waited_before = view->waited;
      viewport.repaint();
      ++steps;
      // The rest of the frame belongs to the event loop.
      while (clock.nsecsElapsed() < kFrameNs)
        QApplication::processEvents(QEventLoop::AllEvents,
                                    static_cast<int>(std::max<qint64>(1, (kFrameNs - clock.nsecsElapsed()) / 1'000'000)));
      if (view->waited != waited_before) ++frame_waits;
    }
    QElapsedTimer settle;
    settle.start();
    folivant::platform::WaitOnInterface([&] { return !view->WindowsPending(); }, folivant::platform::kWindowPaintingOnly);
    QApplication::processEvents();
    const double settle_ms = static_cast<double>(settle.nsecsElapsed()) / 1e6;
    const int paints = view->paints, windows = view->CopiesMade();
    const double worst_ms = view->worst_ms, total_ms = view->total_ms;
    if (high_quality) {
      const QImage shown = viewport.grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QImage resampled = folivant::BicubicResampler().ResizeRegion(
          page, width, height, QRect(left, top, kScreenWidth, kScreenHeight));
      if (shown != resampled) state.SkipWithError("the view does not show the resampled page");
    }
    state.counters["frames"] = steps;
    state.counters["settle_ms"] = settle_ms;
    state.counters["frames_waited_for_window"] = frame_waits;
    state.counters["paints"] = paints;
    state.counters["worst_paint_ms"] = worst_ms;
    state.counters["mean_paint_ms"] = total_ms / std::max(1, paints);
    state.counters["windows_made"] = windows;
  }
}
BENCHMARK(BM_ScrollEnlargedPageHighQuality)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return folivant::bench::OffscreenBenchmarkMain(argc, argv); }
