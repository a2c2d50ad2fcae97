// Reading a solid CBR of 300 pages page by page, in order, through the RAR
// back-end, as the page loader and the pre-extraction child do: every page
// extracted to a file of its own. The anchor is one `bsdtar -xf` of the same
// archive (its figure includes starting the process); the goal is 1.3 times
// the anchor. Beside it, what opening the CBR costs before page 1 can be
// shown: listing its pages, and listing them then extracting page 1 (the
// whole of the first page's budget is 0.25 s from launch). The archive is written by the tests' RAR writer: compressed
// blocks in a solid stream, so that a reader that started from the first
// entry for every page would decode the archive 150 times over.
//   build/<rel>/bench/rar_solid_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/anchor_tool.h"
#include "containers/rar_backend.h"
#include "tests/support/rar5_writer.h"

namespace {

namespace fs = std::filesystem;
using folivant::testing::Rar5Member;

constexpr int kPages = 300;
constexpr std::size_t kPageBytes = 100 * 1024;

fs::path BenchFolder() {
  static const fs::path folder = [] {
    const fs::path p = fs::temp_directory_path() / "folivant-bench-rar";
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
  }();
  return folder;
}

std::string PageName(int page) { return "comic/page " + std::to_string(page) + ".jpg"; }

// "page 1.jpg" to "page 300.jpg", each of incompressible bytes as pictures
// are, in one solid stream; written once per run.
const std::string& ThreeHundredPageSolidCbr() {
  static const std::string path = [] {
    std::mt19937 random(11);
    std::vector<Rar5Member> members;
    for (int page = 1; page <= kPages; ++page) {
      std::string bytes(kPageBytes, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      members.push_back(Rar5Member::File(PageName(page), std::move(bytes)));
    }
    folivant::testing::Rar5WriteOptions solid;
    solid.solid = true;
    const std::string archive = (BenchFolder() / "comic.cbr").string();
    std::ofstream(archive, std::ios::binary) << folivant::testing::WriteRar5Archive(members, solid);
    return archive;
  }();
  return path;
}

void BM_ReadSolidPagesInOrder(benchmark::State& state) {
  const std::string& archive = ThreeHundredPageSolidCbr();
  const fs::path out = BenchFolder() / "out";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    folivant::RarBackend backend;
    for (int page = 1; page <= kPages; ++page) {
      if (!backend.Extract(archive, PageName(page), out.string() + "/", "page" + std::to_string(page) + ".jpg",
                           false)) {
        state.SkipWithError("extraction failed");
        return;
      }
    }
  }
  if (fs::file_size(out / "page300.jpg") != kPageBytes) state.SkipWithError("wrong page size");
}

folivant::ListRequest QuietListing() {
  folivant::ListRequest request;
  request.allow_prompt = false;
  request.report_errors = false;
  return request;
}

void BM_ListSolidCbr(benchmark::State& state) {
  const std::string& archive = ThreeHundredPageSolidCbr();
  folivant::PageEntries pages;
  for (auto _ : state) {
    folivant::RarBackend backend;
    if (!backend.List(archive, pages, QuietListing()) || pages.size() != kPages) {
      state.SkipWithError("listing failed");
      return;
    }
  }
}

void BM_ListAndExtractFirstPage(benchmark::State& state) {
  const std::string& archive = ThreeHundredPageSolidCbr();
  const fs::path out = BenchFolder() / "first";
  fs::create_directories(out);
  folivant::PageEntries pages;
  for (auto _ : state) {
    folivant::RarBackend backend;
    if (!backend.List(archive, pages, QuietListing()) || pages.empty() ||
        !backend.Extract(archive, pages.front(), out.string() + "/", "page1.jpg", false)) {
      state.SkipWithError("listing or extraction failed");
      return;
    }
  }
  if (fs::file_size(out / "page1.jpg") != kPageBytes) state.SkipWithError("wrong page size");
}

void BM_UnpackBsdtar(benchmark::State& state) {
  const fs::path target = BenchFolder() / "anchor";
  fs::create_directories(target);
  folivant::bench::TimeToolRuns(state, {"/usr/bin/bsdtar", "-xf", ThreeHundredPageSolidCbr(), "-C",
                                        target.string()});
}

BENCHMARK(BM_ReadSolidPagesInOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListSolidCbr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListAndExtractFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackBsdtar)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(BenchFolder());
  return 0;
}
