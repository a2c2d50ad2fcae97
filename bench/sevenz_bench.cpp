// Opening a CB7 of 300 pages up to its first page on disk, in process: the
// 7z back-end's listing without messages (which unpacks the archive with
// 7zz), the natural page order, then the first page copied out as the page
// loader does. The anchor is `7zz x` of the same file (its figure includes
// starting the process); the goal is 1.1 times the anchor.
//   build/<rel>/bench/sevenz_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/anchor_tool.h"
#include "containers/page_order.h"
#include "containers/sevenz_backend.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 300;
constexpr std::size_t kPageBytes = 100 * 1024;

fs::path BenchFolder() {
  static const fs::path folder = [] {
    const fs::path p = fs::temp_directory_path() / "folivant-bench-7z";
    fs::remove_all(p);
    fs::create_directories(p / "pages");
    return p;
  }();
  return folder;
}

// "page 1.jpg" to "page 300.jpg" of incompressible bytes, as pictures are,
// packed by 7zz with its default settings; written once per run.
const std::string& ThreeHundredPageCb7() {
  static const std::string path = [] {
    const fs::path pages = BenchFolder() / "pages";
    std::mt19937 random(7);
    std::string bytes(kPageBytes, '\0');
    for (int i = 1; i <= kPages; ++i) {
      for (char& c : bytes) c = static_cast<char>(random());
      std::ofstream((pages / ("page " + std::to_string(i) + ".jpg")).string(), std::ios::binary) << bytes;
    }
    const std::string archive = (BenchFolder() / "comic.cb7").string();
    std::string pattern = pages.string() + "/*";
    std::vector<std::string> args = {"/usr/bin/7zz", "a", "-bso0", "-bsp0", archive, pattern};
    if (!folivant::bench::RunToolOnce(args)) std::abort();
    return archive;
  }();
  return path;
}

void BM_OpenCb7ToFirstPage(benchmark::State& state) {
  const std::string& archive = ThreeHundredPageCb7();
  const std::string base = (BenchFolder() / "work").string() + "/";
  const std::string out = (BenchFolder() / "out").string();
  fs::create_directories(base);
  fs::create_directories(out);
  folivant::SevenZipBackend backend([&base] { return base; });
  folivant::ListRequest quiet;
  quiet.report_errors = false;
  folivant::PageEntries raw;
  std::vector<std::string> aid, page_list;
  for (auto _ : state) {
    if (!backend.List(archive, raw, quiet) || raw.empty()) {
      state.SkipWithError("listing failed");
      break;
    }
    folivant::OrderPageList(raw, aid, page_list);
    if (!backend.Extract(archive, page_list.front(), out, "page.jpg", false)) {
      state.SkipWithError("extraction failed");
      break;
    }
  }
  if (page_list.size() != kPages) state.SkipWithError("wrong page count");
}

void BM_Unpack7zz(benchmark::State& state) {
  const std::string target = "-o" + (BenchFolder() / "anchor").string();
  folivant::bench::TimeToolRuns(state, {"/usr/bin/7zz", "x", "-y", "-bso0", "-bsp0", target, "--",
                                        ThreeHundredPageCb7()});
}

BENCHMARK(BM_OpenCb7ToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unpack7zz)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The back-end runs 7zz through QProcess, which wants an application.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(BenchFolder());
  return 0;
}
