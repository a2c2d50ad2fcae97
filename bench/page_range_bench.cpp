// FillPageRangeList on a 10,000-page document: typical typed lists, a range
// far beyond the document, and a long list of repeated parts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/page_range.h"

namespace {

const std::vector<std::string>& TenThousandPages() {
  static const std::vector<std::string> pages = [] {
    std::vector<std::string> p;
    for (int i = 1; i <= 10000; ++i) p.push_back("page" + std::to_string(i) + ".jpg");
    return p;
  }();
  return pages;
}

void RunFill(benchmark::State& state, const std::string& text) {
  const std::vector<std::string>& pages = TenThousandPages();
  for (auto _ : state) benchmark::DoNotOptimize(folivant::FillPageRangeList(text, pages));
}

void BM_FewPages(benchmark::State& state) { RunFill(state, "1,3,5-9,120, 4000 - 4010"); }
void BM_WholeDocument(benchmark::State& state) { RunFill(state, "1-10000"); }
void BM_RangeBeyondDocument(benchmark::State& state) { RunFill(state, "1-999999999"); }
void BM_ManyParts(benchmark::State& state) {
  std::string text;
  for (int i = 1; i <= 10000; i += 3) text += std::to_string(i) + ",";
  RunFill(state, text);
}
void BM_HugeBoundsNamingNoPage(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "20000-2147483647,";
  RunFill(state, text);
}

BENCHMARK(BM_FewPages);
BENCHMARK(BM_WholeDocument);
BENCHMARK(BM_RangeBeyondDocument);
BENCHMARK(BM_ManyParts);
BENCHMARK(BM_HugeBoundsNamingNoPage);

}  // namespace

BENCHMARK_MAIN();
