// Opening a CBZ of 10,000 pages up to its ordered page list, in process:
// the ZIP back-end's listing without messages, then the natural page order.
// The goal is 15 ms. The two steps are also timed alone, and `bsdtar -tf`
// on the same file is the anchor (its figure includes starting the
// process).
//   build/<rel>/bench/zip_open_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/anchor_tool.h"
#include "bench/many_entry_archive.h"
#include "containers/page_order.h"
#include "containers/zip_backend.h"

namespace {

constexpr int kPages = 10000;

// "Issue 12/page 1.jpg" to "Issue 12/page 10000.jpg" (numbers of every
// width, so the order pads them) in shuffled order, as small stored
// entries; written once per run by Python's zipfile.
const std::string& TenThousandPageCbz() {
  static const std::string path = [] {
    const std::string p = std::filesystem::temp_directory_path().string() + "/folivant-bench-10000.cbz";
    const std::string script =
        "import sys,random,zipfile\n"
        "n=list(range(1,10001))\n"
        "random.Random(12).shuffle(n)\n"
        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
        "for i in n: z.writestr('Issue 12/page %d.jpg'%i, b'\\xff\\xd8'+bytes(40))\n"
        "z.close()\n";
    folivant::bench::WriteArchiveWithPython(script, p);
    return p;
  }();
  return path;
}

bool ListSilently(const std::string& archive, folivant::PageEntries& pages) {
  std::string info, presentation;
  return folivant::ListZipPages(archive, pages, false, false, true, info, presentation, false);
}

void BM_OpenCbzToPageList(benchmark::State& state) {
  const std::string& archive = TenThousandPageCbz();
  folivant::PageEntries raw;
  std::vector<std::string> aid, page_list;
  for (auto _ : state) {
    if (!ListSilently(archive, raw)) state.SkipWithError("listing failed");
    folivant::OrderPageList(raw, aid, page_list);
    benchmark::DoNotOptimize(page_list.data());
  }
  if (page_list.size() != folivant::kZipListedEntryLimit) state.SkipWithError("wrong page count");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(page_list.size()));
}

void BM_ListZipPagesOnly(benchmark::State& state) {
  const std::string& archive = TenThousandPageCbz();
  folivant::PageEntries raw;
  for (auto _ : state) {
    if (!ListSilently(archive, raw)) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(raw.data());
  }
}

void BM_OrderPageListOnly(benchmark::State& state) {
  folivant::PageEntries raw;
  ListSilently(TenThousandPageCbz(), raw);
  std::vector<std::string> aid, page_list;
  for (auto _ : state) {
    folivant::OrderPageList(raw, aid, page_list);
    benchmark::DoNotOptimize(page_list.data());
  }
}

void BM_ListBsdtar(benchmark::State& state) {
  folivant::bench::TimeToolRuns(state, {"/usr/bin/bsdtar", "-tf", TenThousandPageCbz()});
}

BENCHMARK(BM_OpenCbzToPageList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListZipPagesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderPageListOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBsdtar)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
