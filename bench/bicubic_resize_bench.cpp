// Bicubic enlargement of a 3000 x 4500 page by 1.2 (to 3600 x 5400) with
// the program's resampler, beside `vips resize --kernel cubic` on one thread
// (VIPS_CONCURRENCY=1) in the same run.
//
// The vips figure is a whole process: start-up, reading the page and
// writing the result (both in vips's own uncompressed format, the cheapest
// it has). BM_VipsCopy times `vips copy` of the same file, the same
// process and I/O without the resampling, so vips's resampling alone is
// BM_VipsResize minus BM_VipsCopy.
//
// BM_CompareWithVips checks the pixels once: vips resize samples output x
// at x / 1.2 - 0.5, a grid shifted by 1/12 of a source pixel against the
// centre-on-centre grid the program uses ((x + 0.5) / 1.2 - 0.5), so the
// like-for-like reference is vips's same bicubic interpolator through
// `vips affine` on the centred grid (the transform vips resize runs, with
// the displacement that centres it). The counters give the largest
// difference per channel and the pixels beyond +-2, without the outermost
// pixel border; the same figures against vips resize's own grid are given
// for information.
//
// The anchor needs Debian's libvips-tools (not installed by scripts/setup,
// since only this benchmark uses it); without it the vips rows are skipped.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/anchor_tool.h"
#include "imaging/bicubic_resampler.h"

namespace {

constexpr int kWidth = 3000, kHeight = 4500;
constexpr int kOutWidth = 3600, kOutHeight = 5400;  // x 1.2
const std::string kVips = "/usr/bin/vips";

// A scanned page: paper-coloured margins, a block of text-like dots with
// hard edges, and a picture of smooth gradients.
QImage Page() {
  QImage page(kWidth, kHeight, QImage::Format_RGB32);
  page.fill(qRgb(0xF2, 0xEE, 0xE4));
  std::mt19937 rnd(1);
  for (int y = 200; y < kHeight - 200; ++y) {
    auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 180; x < kWidth - 180; ++x) {
      if (y < kHeight / 2) {
        if (((x / 3) + (y / 3)) % 7 == 0 || rnd() % 9 == 0) row[x] = qRgb(0x10, 0x10, 0x18);
      } else {
        row[x] = qRgb(x * 255 / kWidth, y * 255 / kHeight, ((x + y) / 8) & 0xFF);
      }
    }
  }
  return page;
}

// The page as a PNG and in vips's format, in a folder removed at exit.
struct Files {
  std::string dir, png, v;
  bool ok = false;
  Files() {
    setenv("VIPS_CONCURRENCY", "1", 1);
    std::string base = std::filesystem::temp_directory_path().string() + "/folivant-bicubic-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) return;
    dir = base;
    png = dir + "/page.png";
    v = dir + "/page.v";
    ok = Page().save(QString::fromStdString(png), "png", 100) && folivant::bench::RunToolOnce({kVips, "copy", png, v});
  }
  ~Files() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};
const Files& PageFiles() {
  static const Files files;
  return files;
}

void BM_BicubicResize(benchmark::State& state) {
  const QImage page = Page();
  folivant::BicubicResampler resampler;
  for (auto _ : state) {
    QImage out = resampler.Resize(page, kOutWidth, kOutHeight);
    benchmark::DoNotOptimize(out.constBits());
  }
  state.counters["out_MP/s"] = benchmark::Counter(kOutWidth * kOutHeight / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BicubicResize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsResize(benchmark::State& state) {
  const Files& f = PageFiles();
  if (!f.ok) return state.SkipWithError("cannot make the page files");
  folivant::bench::TimeToolRuns(state, {kVips, "resize", f.v, f.dir + "/resized.v", "1.2", "--kernel", "cubic"});
}
BENCHMARK(BM_VipsResize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsCopy(benchmark::State& state) {
  const Files& f = PageFiles();
  if (!f.ok) return state.SkipWithError("cannot make the page files");
  folivant::bench::TimeToolRuns(state, {kVips, "copy", f.v, f.dir + "/copied.v"});
}
BENCHMARK(BM_VipsCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Largest channel difference and pixels beyond +-2 of `reference`, without
// the outermost pixel border.
void Compare(const QImage& ours, const QImage& reference, double& worst, double& beyond) {
  worst = -1;
  beyond = -1;
  if (reference.size() != ours.size()) return;
  int max = 0;
  long count = 0;
  for (int y = 1; y < ours.height() - 1; ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
    for (int x = 1; x < ours.width() - 1; ++x) {
      const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x]))});
      max = std::max(max, d);
      if (d > 2) ++count;
    }
  }
  worst = max;
  beyond = static_cast<double>(count);
}

void BM_CompareWithVips(benchmark::State& state) {
  const Files& f = PageFiles();
  if (!f.ok) return state.SkipWithError("cannot make the page files");
  const std::string centred = f.dir + "/centred.ppm", resized = f.dir + "/resized.ppm";
  if (!folivant::bench::RunToolOnce({kVips, "affine", f.v, centred, "1.2 0 0 1.2", "--interpolate", "bicubic", "--idx",
                "0.5", "--idy", "0.5", "--odx", "-0.5", "--ody", "-0.5", "--oarea",
                "0 0 " + std::to_string(kOutWidth) + " " + std::to_string(kOutHeight), "--extend",
                "copy"}) ||
      !folivant::bench::RunToolOnce({kVips, "resize", f.v, resized, "1.2", "--kernel", "cubic"}))
    return state.SkipWithError("vips failed");
  QImage ours;
  for (auto _ : state) ours = folivant::BicubicResize(Page(), kOutWidth, kOutHeight);
  const QImage vips_centred(QString::fromStdString(centred));
  const QImage vips_resized(QString::fromStdString(resized));
  double worst, beyond;
  Compare(ours, vips_centred.convertToFormat(QImage::Format_RGB32), worst, beyond);
  state.counters["max_diff_centred"] = worst;
  state.counters["px_beyond_2_centred"] = beyond;
  Compare(ours, vips_resized.convertToFormat(QImage::Format_RGB32), worst, beyond);
  state.counters["max_diff_resize_grid"] = worst;
  state.counters["px_beyond_2_resize_grid"] = beyond;
}
BENCHMARK(BM_CompareWithVips)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
