// The image-improvement step and the picture turns on a 24-megapixel page
// (4000 x 6000): the whole colour chain at its strongest setting (read,
// normalise with contrast, brightness and saturation, smooth with radius 4,
// grey palette, write back), the program's own turning loop beside the
// filter library's turn of the same pixels, and the turn of the page picture
// into a new picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "bench/filter_test_page.h"
#include "app/config_lines.h"
#include "imaging/filter_library.h"
#include "imaging/page_filters.h"
#include "imaging/picture_rotation.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

constexpr int kWidth = bench::kFilterPageWidth, kHeight = bench::kFilterPageHeight;

// The library as built, one folder up from the benchmark programs.
FilterLibrary& BuiltLibrary() {
  static FilterLibrary library({(std::filesystem::read_symlink("/proc/self/exe")
                                     .parent_path()
                                     .parent_path() / "libimfx.so")
                                    .string()});
  return library;
}

const std::vector<std::uint32_t>& PagePixels() { return folivant::bench::FilterTestPagePixels(); }

QImage PagePicture() {
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  const std::vector<std::uint32_t>& px = PagePixels();
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < kWidth; ++x) row[x] = 0xFF000000u | px[static_cast<std::size_t>(y) * kWidth + x];
  }
  return picture;
}

class TickedControls : public PageFilterControls {
 public:
  bool ColourImprovementTicked() const override { return true; }
  void UntickMarginCrop() override {}
  void SwitchOffColourImprovement() override {}
};

void SetRate(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StrongestColourChain(benchmark::State& state) {
  ConfigStore config;
  config.ConfigLines[CfgNormaliseLevel] = "3";
  config.ConfigLines[CfgContrastLevel] = "3";
  config.ConfigLines[CfgSmoothLevel] = "3";
  config.ConfigLines[CfgBrightness] = "10";
  config.ConfigLines[CfgSaturation] = "10";
  config.ConfigLines[CfgReduceMargins] = "0";
  config.ConfigLines[CfgAutoBackColour] = "0";
  TickedControls controls;
  CLanguage catalogue;
  catalogue.SetLanguageSelected(0);
  PageFilterBuffers buffers;
  const PageFilterContext context{config, controls, catalogue, BuiltLibrary(), 1, 2, "page.cbz",
                                  &buffers};
  const QImage page = PagePicture();
  // As page loading runs it: on the loader's own decoded picture (nothing
  // else shares it) with the buffers it keeps. The page is put back between
  // runs outside the timing.
  QImage picture = page.copy();
  platform::ScopedMessageBoxAnswerer boxes;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(picture.bits(), page.constBits(), static_cast<std::size_t>(page.sizeInBytes()));
    state.ResumeTiming();
    if (!ApplyPageFilters(picture, context)) {
      state.SkipWithError(boxes.shown().empty() ? "failed" : boxes.shown().back().text.c_str());
      break;
    }
    benchmark::DoNotOptimize(picture.constBits());
  }
  SetRate(state);
}
BENCHMARK(BM_StrongestColourChain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three library steps of that chain alone, on buffers made once: what
// the chain costs beyond them is reading and writing the picture and its
// buffers.
void BM_StrongestChainLibraryStepsOnly(benchmark::State& state) {
  const std::vector<std::uint32_t>& src = PagePixels();
  std::vector<std::uint32_t> a(src.size()), b(src.size());
  FilterLibrary& library = BuiltLibrary();
  const std::int32_t n = kWidth * kHeight;
  for (auto _ : state) {
    library.NormalizeColorsBrightSaturation(1.9, 50, 1.25, 0.16, 0.16, 1.8, n, src.data(), a.data());
    library.Smooth(4, kWidth, kHeight, a.data(), b.data());
    library.GreyScale(n, b.data(), a.data());
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  if (library.loaded_path().empty()) state.SkipWithError("library not loaded");
  SetRate(state);
}
BENCHMARK(BM_StrongestChainLibraryStepsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pixels turned by code state.range(0), through the library or (range(1))
// through the program's own loop.
void BM_RotatePixels(benchmark::State& state) {
  const int code = static_cast<int>(state.range(0));
  const bool own_loop = state.range(1) != 0;
  const std::vector<std::uint32_t>& src = PagePixels();
  std::vector<std::uint32_t> dst(src.size());
  FilterLibrary& library = BuiltLibrary();
  for (auto _ : state) {
    if (!RotatePixels(library, code, kWidth, kHeight, src.data(), dst.data(), own_loop)) {
      state.SkipWithError("not turned");
      break;
    }
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  if (!own_loop && library.loaded_path().empty()) state.SkipWithError("library not loaded");
  SetRate(state);
}
BENCHMARK(BM_RotatePixels)
    ->ArgNames({"code", "own_loop"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The page picture turned by code state.range(0) through the library, as a
// cached page is turned: a new RGB32 picture each time, the page unchanged.
// Beside BM_RotatePixels, the figure shows what the turn costs beyond the
// library's own pass.
void BM_RotatePicture(benchmark::State& state) {
  const int code = static_cast<int>(state.range(0));
  const QImage page = PagePicture();
  FilterLibrary& library = BuiltLibrary();
  for (auto _ : state) {
    QImage turned;
    if (!RotatePicture(page, turned, code, false, true, library)) {
      state.SkipWithError("not turned");
      break;
    }
    benchmark::DoNotOptimize(turned.constBits());
  }
  if (library.loaded_path().empty()) state.SkipWithError("library not loaded");
  SetRate(state);
}
BENCHMARK(BM_RotatePicture)->ArgName("code")->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace folivant

BENCHMARK_MAIN();
