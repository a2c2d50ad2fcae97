// The page view on a 3840 x 2160 screen showing a pair of 24 MP pages
// (4000 x 6000 each) side by side at fit width: a repaint of the whole
// screen and a scroll by one screen (each a full repaint of what shows),
// the one-off scaled copies of a new layout, and the memory a zoom to the
// largest page picture adds (VmHWM before and after, as counters).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QPainter>

#include "viewer/page_layout.h"
#include "viewer/page_view.h"
#include "bench/offscreen_application.h"

namespace {

using folivant::BlitArrangement;
using folivant::PageView;

constexpr int kScreenWidth = 3840, kScreenHeight = 2160;
constexpr int kPageWidth = 4000, kPageHeight = 6000;

// A page with gradients and fine detail, filled row by row.
QImage Page(int seed) {
  QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
  for (int y = 0; y < kPageHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 0; x < kPageWidth; ++x)
      row[x] = qRgb((x + seed) & 0xFF, (y >> 4) & 0xFF, ((x ^ y) + seed * 7) & 0xFF);
  }
  return page;
}

BlitArrangement SideBySide() {
  BlitArrangement pair;
  pair.double_page = pair.side_by_side = pair.second_shown = pair.separation = true;
  pair.screen_width = kScreenWidth;
  pair.screen_height = kScreenHeight;
  return pair;
}

// The pair laid out at fit width on the screen.
struct FitWidthView {
  QImage first = Page(1), second = Page(2);
  PageView view;
  QImage screen{kScreenWidth, kScreenHeight, QImage::Format_RGB32};
  double zoom = 0;
  FitWidthView() {
    const int gap = folivant::DoublePageGap(kScreenWidth, 1, 250, true);
    zoom = static_cast<double>(kScreenWidth - gap) / (2 * kPageWidth);
    view.SetPages(first, second, SideBySide());
    view.resize(kScreenWidth, static_cast<int>(kPageHeight * zoom + 0.5));
    view.SetZoom(zoom, zoom, true);
    view.SetBackColour(0x202020);
  }
  // Paints the screen's worth of the page picture starting at row `top`.
  void Paint(int top) {
    QPainter painter(&screen);
    painter.translate(0, -top);
    view.PaintArea(painter, QRect(0, top, kScreenWidth, kScreenHeight));
  }
};

FitWidthView& Shared() {
  static FitWidthView view;
  return view;
}

void BM_RepaintFitWidthPair(benchmark::State& state) {
  FitWidthView& v = Shared();
  v.Paint(0);  // the layout's copies, made once
  const int made = v.view.CopiesMade();
  for (auto _ : state) {
    v.Paint(0);
    benchmark::DoNotOptimize(v.screen.constBits());
  }
  if (v.view.CopiesMade() != made) state.SkipWithError("a repaint made a copy");
  state.counters["held_MiB"] = static_cast<double>(v.view.HeldBytes()) / (1 << 20);
}
BENCHMARK(BM_RepaintFitWidthPair)->Unit(benchmark::kMillisecond);

void BM_ScrollOneScreenFitWidthPair(benchmark::State& state) {
  FitWidthView& v = Shared();
  const int last_top = v.view.height() - kScreenHeight;
  int top = 0;
  v.Paint(0);
  for (auto _ : state) {
    top = top + kScreenHeight <= last_top ? top + kScreenHeight : (top == 0 ? last_top : 0);
    v.Paint(top);
    benchmark::DoNotOptimize(v.screen.constBits());
  }
  state.counters["page_picture_height"] = v.view.height();
}
BENCHMARK(BM_ScrollOneScreenFitWidthPair)->Unit(benchmark::kMillisecond);

// A new layout: both scaled copies made again, then the first repaint.
void BM_NewLayoutFitWidthPair(benchmark::State& state) {
  FitWidthView& v = Shared();
  bool nudge = false;
  for (auto _ : state) {
    nudge = !nudge;
    const double zoom = v.zoom * (nudge ? 0.999 : 1.0);
    v.view.SetZoom(zoom, zoom, true);
    v.Paint(0);
  }
  v.view.SetZoom(v.zoom, v.zoom, true);
}
BENCHMARK(BM_NewLayoutFitWidthPair)->Unit(benchmark::kMillisecond);

long VmHwmKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// One 24 MP page zoomed to the largest page picture, the screen's worth in
// the middle painted, high-quality enlarging on (arg 1) or off (arg 0).
// Run alone (--benchmark_filter=MaxZoom) for a clean high-water mark.
void BM_MaxZoomSinglePage(benchmark::State& state) {
  const bool high_quality = state.range(0) == 1;
  const QImage page = Page(3);
  QImage screen(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
  screen.fill(0);
  PageView view;
  view.SetPages(page, QImage(), BlitArrangement{});
  view.resize(kPageWidth, kPageHeight);  // 100 %: drawn from the page itself
  view.SetZoom(1, 1, high_quality);
  {
    QPainter painter(&screen);
    view.PaintArea(painter, QRect(0, 0, kScreenWidth, kScreenHeight));
  }
  const long before = VmHwmKiB();
  const int largest = folivant::MaxImageHeight / 15;  // pixels at 96 DPI
  const double zoom = static_cast<double>(largest) / kPageHeight;
  view.resize(static_cast<int>(kPageWidth * zoom), largest);
  view.SetZoom(zoom, zoom, high_quality);
  int left = view.width() / 2;
  for (auto _ : state) {
    left += kScreenWidth;  // a new part every time
    QPainter painter(&screen);
    painter.translate(-left, -largest / 2);
    view.PaintArea(painter, QRect(left, largest / 2, kScreenWidth, kScreenHeight));
  }
  const long after = VmHwmKiB();
  state.counters["VmHWM_rise_MiB"] = static_cast<double>(after - before) / 1024;
  state.counters["held_MiB"] = static_cast<double>(view.HeldBytes()) / (1 << 20);
  state.counters["zoom"] = zoom;
}
BENCHMARK(BM_MaxZoomSinglePage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return folivant::bench::OffscreenBenchmarkMain(argc, argv); }
