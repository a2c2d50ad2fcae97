// Listing a ZIP of 40,000 entries with our reader against `bsdtar -tf` on
// the same file (bsdtar's time includes starting the process), and
// OrderPageList on 10,000 page names.
//   build/<rel>/bench/zip_listing_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/anchor_tool.h"
#include "bench/many_entry_archive.h"
#include "containers/page_order.h"
#include "containers/zip/zip_reader.h"

namespace {

using folivant::bench::ManyEntryArchive;

void BM_ListOurs(benchmark::State& state) {
  const std::string& archive = ManyEntryArchive();
  for (auto _ : state) {
    folivant::zip::CZip zip;
    zip.Get_Contents(archive);
    if (zip.FileCount() != 40000) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(zip.FileName(40000));
  }
  state.SetItemsProcessed(state.iterations() * 40000);
}

void BM_ListBsdtar(benchmark::State& state) {
  const std::string& archive = ManyEntryArchive();
  folivant::bench::TimeToolRuns(state, {"/usr/bin/bsdtar", "-tf", archive});
  state.SetItemsProcessed(state.iterations() * 40000);
}

std::vector<std::string> PageNames(std::size_t n) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < n; ++i) {
    names.push_back("Saga " + std::to_string(i / 500) + "/Chapter " + std::to_string((i / 50) % 10) + "/page" +
                    std::to_string(i % 50 + 1) + ".jpg");
  }
  std::mt19937 rng(42);
  std::shuffle(names.begin(), names.end(), rng);
  return names;
}

void BM_OrderPageList10000Plain(benchmark::State& state) {
  const std::vector<std::string> names = PageNames(10000);
  std::vector<std::string> aid, target;
  for (auto _ : state) folivant::OrderPageList(names, aid, target);
  state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_OrderPageList10000Padded(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 1; i <= 10000; ++i) names.push_back("scans/Issue 7 page " + std::to_string(i) + ".jpg");
  std::mt19937 rng(7);
  std::shuffle(names.begin(), names.end(), rng);
  std::vector<std::string> aid, target;
  for (auto _ : state) folivant::OrderPageList(names, aid, target);
  state.SetItemsProcessed(state.iterations() * 10000);
}

BENCHMARK(BM_ListOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBsdtar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderPageList10000Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderPageList10000Padded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
