// Every imfx filter on a 24-megapixel page (4000 x 6000), in megapixels per
// second, beside memcpy of the same buffer in the same run: the copy is the
// memory system's limit for a filter that reads one array and writes another.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/filter_test_page.h"
#include "filters/imfx.h"

namespace {

constexpr std::int32_t kWidth = folivant::bench::kFilterPageWidth, kHeight = folivant::bench::kFilterPageHeight;
constexpr std::int32_t kCount = kWidth * kHeight;

const std::vector<std::uint32_t>& Page() { return folivant::bench::FilterTestPagePixels(); }

void SetRate(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kCount) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kCount * 4);
}

template <typename Filter>
void Run(benchmark::State& state, Filter filter) {
  const std::vector<std::uint32_t>& src = Page();
  std::vector<std::uint32_t> dst(src.size());
  for (auto _ : state) {
    filter(src.data(), dst.data());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetRate(state);
}

void BM_Memcpy(benchmark::State& state) {
  Run(state, [](const std::uint32_t* s, std::uint32_t* d) { std::memcpy(d, s, kCount * 4u); });
}
void BM_GreyScale(benchmark::State& state) {
  Run(state, [](const std::uint32_t* s, std::uint32_t* d) { imfx_GreyScale(FilterCallGuard, kCount, s, d); });
}
void BM_BlackWhite(benchmark::State& state) {
  Run(state, [](const std::uint32_t* s, std::uint32_t* d) { imfx_BlackWhite(FilterCallGuard, kCount, s, d); });
}
void BM_ChangeSaturation(benchmark::State& state) {
  Run(state, [](const std::uint32_t* s, std::uint32_t* d) { imfx_ChangeSaturation(FilterCallGuard, kCount, s, 0.75, d); });
}
void BM_Rotate(benchmark::State& state) {
  const auto kind = static_cast<std::int32_t>(state.range(0));
  Run(state, [kind](const std::uint32_t* s, std::uint32_t* d) { imfx_Rotate(FilterCallGuard, kind, kWidth, kHeight, s, d); });
}
void BM_Smooth(benchmark::State& state) {
  const auto radius = static_cast<std::int32_t>(state.range(0));
  Run(state, [radius](const std::uint32_t* s, std::uint32_t* d) { imfx_Smooth(FilterCallGuard, radius, kWidth, kHeight, s, d); });
}
// The viewer's strongest normalisation: cut 0.16, gain 1.8, contrast 1.9,
// brightness +20, saturation 0.5.
void BM_NormalizeColors(benchmark::State& state) {
  Run(state, [](const std::uint32_t* s, std::uint32_t* d) {
    imfx_NormalizeColorsBrightSaturation(FilterCallGuard, 1.9, 20, 0.5, 0.16, 0.16, 1.8, kCount, s, d);
  });
}
void BM_NormalizeColorsNoSaturation(benchmark::State& state) {
  Run(state, [](const std::uint32_t* s, std::uint32_t* d) {
    imfx_NormalizeColorsBrightSaturation(FilterCallGuard, 1.15, 0, 0.0, 0.06, 0.06, 1.2, kCount, s, d);
  });
}
void BM_AverageBackColour(benchmark::State& state) {
  Run(state, [](const std::uint32_t* s, std::uint32_t*) {
    benchmark::DoNotOptimize(imfx_AverageBackColour(FilterCallGuard, 0.01, 0.008, 1.1, kWidth, kHeight, s));
  });
}
void BM_CropMarg(benchmark::State& state) {
  Run(state, [](const std::uint32_t* s, std::uint32_t* d) {
    std::int32_t w = 0, h = 0;
    imfx_CropMarg(FilterCallGuard, kWidth, kHeight, s, 0.003, 0.1, 10, 4, 2, 0.003, 0.035, 1600, 3, &w, &h, d);
  });
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlackWhite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smooth)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeColors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeColorsNoSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AverageBackColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropMarg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
