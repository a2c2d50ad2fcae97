// The magnifier over a 24 MP page (4000 x 6000) at level 3 (2.5 times the
// view): one lens frame per pointer move, the lens's region drawn from the
// page and handed to the screen as a pixmap. Views at fit height on a
// 1920 x 1080 screen (the page shrinks under the lens) and at 100 % (it
// grows), lenses of a quarter and of half the screen. Counters: the rise
// of VmRSS and VmHWM over the frames (what the magnifier adds to resident
// memory; run one case alone for a clean high-water mark),
// and for comparison the size a whole magnified page picture would take.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QPixmap>

#include "viewer/lens_render.h"
#include "viewer/magnifier.h"
#include "bench/offscreen_application.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int kPageWidth = 4000, kPageHeight = 6000;

QImage Page() {
  QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
  for (int y = 0; y < kPageHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 0; x < kPageWidth; ++x) row[x] = qRgb(x & 0xFF, (y >> 4) & 0xFF, (x ^ y) & 0xFF);
  }
  return page;
}

const QImage& SharedPage() {
  static const QImage page = Page();
  return page;
}

long StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::string(key).size(), nullptr, 10);
  return -1;
}

// Arguments: the view's zoom in per cent (0: fit height) and the lens
// divisor (4: a quarter of the screen, 2: half).
void BM_LensFrameLevel3(benchmark::State& state) {
  const QImage& page = SharedPage();
  const double zoom = state.range(0) == 0 ? static_cast<double>(kScreenHeight) / kPageHeight
                                          : static_cast<double>(state.range(0)) / 100;
  const int divisor = static_cast<int>(state.range(1));
  const folivant::MagnifierScale scale = folivant::MagnifiedScale(2, zoom, zoom);
  folivant::LensPicture picture;
  picture.picture_size = QSize(static_cast<int>(kPageWidth * scale.x), static_cast<int>(kPageHeight * scale.y));
  picture.scale_x = scale.x;
  picture.scale_y = scale.y;
  picture.gap_factor_x = picture.gap_factor_y = scale.x / zoom;
  picture.arrangement.screen_width = kScreenWidth;
  picture.arrangement.screen_height = kScreenHeight;
  picture.back_colour = 0x202020;

  const long rss_before = StatusKiB("VmRSS:");
  const long before = StatusKiB("VmHWM:");
  QImage lens(kScreenWidth / divisor, kScreenHeight / divisor, QImage::Format_RGB32);
  QPixmap shown;
  // The pointer sweeps the page diagonally, a new place every frame.
  const int span_x = std::max(1, picture.picture_size.width() - lens.width());
  const int span_y = std::max(1, picture.picture_size.height() - lens.height());
  long step = 0;
  for (auto _ : state) {
    step += 37;
    const QPoint origin(static_cast<int>(step * 13 % span_x), static_cast<int>(step * 7 % span_y));
    folivant::RenderLensRegion(lens, page, QImage(), picture, origin);
    shown = QPixmap::fromImage(lens);
    benchmark::DoNotOptimize(shown.cacheKey());
  }
  const long after = StatusKiB("VmHWM:");
  state.counters["VmHWM_rise_MiB"] = static_cast<double>(after - before) / 1024;
  state.counters["VmRSS_rise_MiB"] = static_cast<double>(StatusKiB("VmRSS:") - rss_before) / 1024;
  state.counters["lens_MiB"] = static_cast<double>(lens.sizeInBytes()) * 2 / (1 << 20);  // buffer and pixmap
  state.counters["whole_picture_MiB"] =
      static_cast<double>(picture.picture_size.width()) * picture.picture_size.height() * 4 / (1 << 20);
  state.counters["scale"] = scale.x;
}
BENCHMARK(BM_LensFrameLevel3)
    ->Args({0, 4})
    ->Args({0, 2})
    ->Args({100, 4})
    ->Args({100, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The page is decoded once, before any figure is taken.
  return folivant::bench::OffscreenBenchmarkMain(argc, argv, [] { SharedPage(); });
}
