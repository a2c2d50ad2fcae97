// The pre-extraction child's own work on a 600-page CBZ of JPEG pages:
// listing, ordering and unpacking every page under its partial name and
// renaming it into place (PreExtractPage), without the half-second pauses
// the child takes every 30 pages. Anchor: `unzip -o -q` of the same
// container into a folder on the same disk. Both write over the files of
// their previous iteration. Stored and deflated containers are measured.
//   build/<rel>/bench/pre_extraction_bench
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImageWriter>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/anchor_tool.h"
#include "bench/scanned_page.h"
#include "containers/background_extraction.h"
#include "containers/page_order.h"
#include "containers/zip_backend.h"

namespace {

constexpr int kPages = 600;
constexpr int kDistinctPictures = 10;

struct Fixture {
  std::string folder;  // the archives and the output folders
  std::string stored;
  std::string deflated;
  long long bytes = 0;  // of the 600 pages unpacked
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// Ten scanned pages as JPEG files, and the two containers that hold them 60
// times each as "page 001.jpg" ... "page 600.jpg".
int Prepare() {
  Fixture& f = TheFixture();
  f.folder = std::filesystem::temp_directory_path().string() + "/folivant-prex-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(f.folder + "/pictures");
  for (int i = 0; i < kDistinctPictures; ++i) {
    QImageWriter writer(QString::fromStdString(f.folder + "/pictures/" + std::to_string(i) + ".jpg"), "jpeg");
    writer.setQuality(85);
    if (!writer.write(folivant::bench::ScannedComicPage(1200, 1800, 100 + static_cast<unsigned>(i)))) return 2;
  }
  const std::string script =
      "import sys,zipfile\n"
      "folder, out, method = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
      "pics=[open('%s/pictures/%d.jpg'%(folder,i),'rb').read() for i in range(10)]\n"
      "z=zipfile.ZipFile(out,'w',method)\n"
      "for i in range(600): z.writestr('page %03d.jpg'%(i+1), pics[i%10])\n"
      "z.close()\n";
  f.stored = f.folder + "/stored.cbz";
  f.deflated = f.folder + "/deflated.cbz";
  for (const auto& [path, method] : {std::pair{f.stored, "0"}, std::pair{f.deflated, "8"}}) {
    if (!folivant::bench::RunToolOnce({"/usr/bin/python3", "-c", script, f.folder, path, method})) return 3;
  }
  for (int i = 0; i < kPages; ++i) {
    f.bytes += static_cast<long long>(
        std::filesystem::file_size(f.folder + "/pictures/" + std::to_string(i % kDistinctPictures) + ".jpg"));
  }
  return 0;
}

void BM_ChildExtraction(benchmark::State& state, const std::string& (*archive)()) {
  const Fixture& f = TheFixture();
  const std::string out = f.folder + "/child-out/";
  std::filesystem::create_directories(out);
  folivant::ZipBackend zip(nullptr);
  for (auto _ : state) {
    folivant::PageEntries listed;
    folivant::ListRequest request;
    request.allow_prompt = false;
    request.report_errors = false;
    if (!zip.List(archive(), listed, request)) {
      state.SkipWithError("the listing failed");
      break;
    }
    std::vector<std::string> aid;
    folivant::PageEntries pages;
    folivant::OrderPageList(listed, aid, pages);
    for (int page = 1; page <= static_cast<int>(pages.size()); ++page) {
      if (!folivant::PreExtractPage(page, pages, archive(), out, zip, folivant::ContainerFormat::Zip)) {
        state.SkipWithError("a page did not unpack");
        break;
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
  state.SetItemsProcessed(state.iterations() * kPages);
}

void BM_UnzipAnchor(benchmark::State& state, const std::string& (*archive)()) {
  const Fixture& f = TheFixture();
  const std::string out = f.folder + "/unzip-out";
  std::filesystem::create_directories(out);
  folivant::bench::TimeToolRuns(state, {"/usr/bin/unzip", "-o", "-q", archive(), "-d", out});
  state.SetBytesProcessed(state.iterations() * f.bytes);
  state.SetItemsProcessed(state.iterations() * kPages);
}

const std::string& Stored() { return TheFixture().stored; }
const std::string& Deflated() { return TheFixture().deflated; }

BENCHMARK_CAPTURE(BM_ChildExtraction, stored, Stored)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_UnzipAnchor, stored, Stored)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_ChildExtraction, deflated, Deflated)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_UnzipAnchor, deflated, Deflated)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const int result = folivant::bench::RunPictureBenchmarks(argc, argv, Prepare);
  std::error_code error;
  if (!TheFixture().folder.empty()) std::filesystem::remove_all(TheFixture().folder, error);
  return result;
}
