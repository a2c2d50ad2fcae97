// Spread detection on a 600-page stored CBZ of 24-megapixel JPEG pages
// (4000 x 6000 portrait pages, quality 85, with a 6000 x 4000 spread every
// 40th page), opened at page 300 with the budget of 1.2 s, through the
// viewer's own sample loader: each page extracted by the ZIP back-end into
// the work folder and decoded as a 300-pixel thumbnail.
//   build/<rel>/bench/spread_detection_bench
// What to look at: BM_DetectDoublePages's time (goal: within the budget),
// its `samples` counter (goal: at least 13) and `longest_gap_ms`, the
// longest stretch the interface thread went without handling events during
// a scan (a 1 ms timer's worst lateness): /0 loads every sample on the
// interface thread, /1 decodes them on the page workers. BM_SamplePage is the cost
// of one sample through the same loader, BM_ThumbnailFromDisk the scaled
// decode of one page already on disk, its anchor.
#include <benchmark/benchmark.h>

#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "bench/many_entry_archive.h"
#include "bench/scanned_page.h"
#include "containers/zip_backend.h"
#include "imaging/background_work.h"
#include "imaging/mem_dc.h"
#include "imaging/page_cache.h"
#include "imaging/spread_detection.h"
#include "imaging/thumbnail_generator.h"

namespace {

constexpr int kPages = 600;
constexpr int kStartPage = 300;
constexpr int kBudgetMs = 1200;
constexpr int kSpreadEvery = 40;
constexpr int kDistinctPages = 3;
// Python's zipfile writes ZIP64 records past 2 GiB, which the reader does not
// take; at quality 90 the 600 pages would need 2.4 GiB.
constexpr int kJpegQuality = 85;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

// Three distinct pages and one spread as JPEG files, and the CBZ that
// stores them over and over, made once.
struct Fixture {
  Fixture() {
    if (!dir.isValid()) Fail("no temporary folder");
    std::string sources = "[";
    for (int i = 0; i <= kDistinctPages; ++i) {
      const bool spread = i == kDistinctPages;
      const std::string path = (dir.path() + "/source " + QString::number(i) + ".jpg").toStdString();
      QImageWriter writer(QString::fromStdString(path));
      writer.setQuality(kJpegQuality);
      const QImage page = spread ? folivant::bench::ScannedComicPage(6000, 4000, 100)
                                 : folivant::bench::ScannedComicPage(4000, 6000, 20 + static_cast<unsigned>(i));
      if (!writer.write(page)) Fail("cannot write a page");
      sources += "'" + path + "',";
      if (!spread) single_page = path;
    }
    sources += "]";
    cbz = (dir.path() + "/comic.cbz").toStdString();
    const std::string script = "import sys, zipfile\n"
                               "src = " + sources + "\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                               "    for n in range(1, " + std::to_string(kPages + 1) + "):\n"
                               "        f = src[3] if n % " + std::to_string(kSpreadEvery) + " == 0 else src[n % 3]\n"
                               "        z.write(f, arcname='pages/page %03d.jpg' % n)\n";
    folivant::bench::WriteArchiveWithPython(script, cbz);
    std::fprintf(stderr, "%d pages, CBZ of %.0f MiB\n", kPages,
                 static_cast<double>(std::filesystem::file_size(cbz)) / (1 << 20));
  }
  QTemporaryDir dir;
  std::string cbz, single_page;
};

const Fixture& Files() {
  static const Fixture fixture;
  return fixture;
}

// The open document as the viewer holds it: the CBZ listed by the ZIP
// back-end (which keeps its directory for the extractions), the page list,
// and a page loading environment with EXIF turns on.
struct OpenDocument {
  OpenDocument() {
    using namespace folivant;
    PageEntries entries;
    ListRequest request;
    request.allow_prompt = false;
    request.report_errors = false;
    if (!zip.List(Files().cbz, entries, request) || entries.size() != kPages) Fail("cannot list the CBZ");
    pages.names = entries;
    pages.tag = Files().cbz;
    config.ConfigLines[CfgUseExifOrientation] = "1";
    config.ConfigLines[CfgNativeDoublePages] = "1";
    loading.document_kind = kDocumentContainer;
    loading.container_format = ContainerFormat::Zip;
    loading.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
    loading.run_work_folder = &work_folder;
    loading.config = &config;
  }
  folivant::ZipBackend zip;
  folivant::PageNameList pages;
  folivant::ConfigStore config;
  std::string work_folder;
  folivant::PageLoadEnvironment loading;
};

// The longest time the interface thread went without handling events while
// it was watched: the gaps between the ticks of a 1 ms timer, the first
// from the start and the last to the end.
class EventGapProbe {
 public:
  EventGapProbe() {
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    last_ = std::chrono::steady_clock::now();
    timer_.start();
  }
  void Stop() {
    Tick();
    timer_.stop();
  }
  double LongestMs() const { return longest_ms_; }

 private:
  void Tick() {
    const auto now = std::chrono::steady_clock::now();
    longest_ms_ = std::max(longest_ms_, std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
  }
  QTimer timer_;
  std::chrono::steady_clock::time_point last_;
  double longest_ms_ = 0;
};

// Argument 0: every sample loaded on the interface thread, one after the
// other (as before the workers); 1: located on the interface thread and
// decoded on the page workers while the event loop runs.
void BM_DetectDoublePages(benchmark::State& state) {
  using namespace folivant;
  const bool workers = state.range(0) != 0;
  OpenDocument doc;
  SpreadScanEnvironment env = MakeSpreadScanEnvironment(doc.pages, doc.loading, doc.config);
  std::atomic<long long> samples = 0;
  long long loads = 0;
  if (workers) {
    // Decodes located ahead of the stop and dropped are counted as loads.
    env.locate_sample = [locate = env.locate_sample, &samples, &loads](int page) -> SampleDecode {
      ++loads;
      SampleDecode decode = locate(page);
      if (!decode) return decode;
      return [decode = std::move(decode), &samples] {
        const std::optional<double> ratio = decode();
        if (ratio) ++samples;
        return ratio;
      };
    };
  } else {
    env.locate_sample = nullptr;
    env.load_sample = [loader = env.load_sample, &samples, &loads](int page) {
      ++loads;
      const std::optional<double> ratio = loader(page);
      if (ratio) ++samples;
      return ratio;
    };
  }
  double typical = 0, longest_gap_ms = 0;
  for (auto _ : state) {
    DoublePageScanDone = false;
    EventGapProbe probe;
    probe.Start();
    DetectDoublePages(true, kBudgetMs, kStartPage, env);
    probe.Stop();
    WaitForPageWorkers();
    longest_gap_ms = std::max(longest_gap_ms, probe.LongestMs());
    typical = TypicalPageRatio;
  }
  if (typical == 0) state.SkipWithError("no typical ratio found");
  state.counters["samples"] =
      benchmark::Counter(static_cast<double>(samples.load()), benchmark::Counter::kAvgIterations);
  state.counters["loads"] = benchmark::Counter(static_cast<double>(loads), benchmark::Counter::kAvgIterations);
  state.counters["typical"] = typical;
  state.counters["longest_gap_ms"] = longest_gap_ms;
}

void BM_SamplePage(benchmark::State& state) {
  using namespace folivant;
  OpenDocument doc;
  PageSampleLoader loader(doc.pages, doc.loading);
  int page = kStartPage;
  for (auto _ : state) {
    if (!loader(page)) state.SkipWithError("the page did not load");
    page = page % kPages + 1;
  }
}

void BM_ThumbnailFromDisk(benchmark::State& state) {
  for (auto _ : state) {
    folivant::cThumbnailGenerator generator;
    generator.DesiredWidth = 300;
    generator.DesiredHeight = 300;
    generator.FileName = Files().single_page;
    folivant::CMemDC thumbnail;
    if (!generator.GetThumbnail(thumbnail)) state.SkipWithError("no thumbnail");
  }
}

BENCHMARK(BM_DetectDoublePages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SamplePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailFromDisk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return folivant::bench::RunPictureBenchmarks(argc, argv, [] {
    Files();
    return 0;
  });
}
