// Importing a ratings file of 200,000 lines into an empty store, as the
// library's import command does (reload, take every line, save once).
//   build/<rel>/bench/ratings_import_bench
// Goal: the same time, about 0.25 s, whether or not the file holds a key far
// above the others. Each lookup of the import is logarithmic whatever the
// keys; an interpolation that only walked from its guess made every lookup
// linear after one such key.
// - BM_ImportEvenKeys: 200,000 evenly spread fingerprints.
// - BM_ImportWithAFarKey: the same lines, the first one with the largest key
//   a file can have.
// Writing the file and emptying the store for the next round are outside the
// timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/fingerprint_range.h"
#include "app/ratings_store.h"
#include "app/read_write_file.h"
#include "platform/file_io.h"

namespace {

using namespace folivant;

constexpr int kLines = 200'000;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "ratings_import_bench: %s\n", what);
  std::abort();
}

LineArray ImportedLines(bool far_key) {
  std::vector<std::string> lines;
  char key[64];
  if (far_key) {
    std::snprintf(key, sizeof key, "%.0f*5", kLargestFingerprint);
    lines.emplace_back(key);
  }
  for (int i = 1; i <= kLines; ++i) {
    // Spread as fingerprints of files of a few MB are.
    std::snprintf(key, sizeof key, "%lld*%d", 30'000'000'000LL + 137'000'000LL * i + i % 10'000, 1 + i % 7);
    lines.emplace_back(key);
  }
  return LineArray(std::move(lines));
}

void RunImport(benchmark::State& state, bool far_key) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ratings_import_bench." + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string store_file = (folder / kRatingsStoreFileName).string();
  const LineArray lines = ImportedLines(far_key);
  for (auto _ : state) {
    state.PauseTiming();
    Check(platform::WriteFileAtomically(store_file, "0*0\r\n"), "cannot empty the store");
    RatingsStore store;
    state.ResumeTiming();
    const RatingsStore::ImportResult result = store.ImportRatings(folder.string(), lines);
    state.PauseTiming();
    Check(result.saved && result.count == static_cast<int>(lines.size()), "the import did not take every line");
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
}

void BM_ImportEvenKeys(benchmark::State& state) { RunImport(state, false); }
void BM_ImportWithAFarKey(benchmark::State& state) { RunImport(state, true); }

BENCHMARK(BM_ImportEvenKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportWithAFarKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
