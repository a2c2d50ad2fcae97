// Loading a 24-megapixel JPEG page (6000 x 4000, quality 90) out of a
// stored CBZ into a page cache slot (extraction into the work folder,
// decode, EXIF look-up, deletion of the copy) beside two anchors in the
// same run: decoding the same file from disk with QImageReader alone, and
// `djpeg` of it (libjpeg-turbo-progs; a whole process, output thrown away).
//   build/<rel>/bench/page_loading_bench
// The ratios to look at: BM_LoadPageFromCbz / BM_QImageReaderFromDisk (goal
// at most 1.2) and BM_LoadPageFromCbz / BM_DjpegFromDisk (goal at most 1.3).
// BM_LoadPageFromCbzFreshMemory shows the same load without buffer reuse.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "bench/anchor_tool.h"
#include "bench/scanned_page.h"
#include "containers/zip_backend.h"
#include "imaging/page_cache.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// The page as a JPEG file and as both entries of a stored CBZ, made once.
struct Fixture {
  Fixture() {
    jpeg = (dir.path() + "/page 001.jpg").toStdString();
    cbz = (dir.path() + "/comic.cbz").toStdString();
    QImageWriter writer(QString::fromStdString(jpeg));
    writer.setQuality(90);
    if (!dir.isValid() || !writer.write(folivant::bench::ScannedComicPage(kWidth, kHeight, 11))) Fail("cannot write the page");
    const int made = QProcess::execute(
        "python3", {"-c",
                    "import sys, zipfile\n"
                    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                    "    z.write(sys.argv[2], arcname='scans/page 001.jpg')\n"
                    "    z.write(sys.argv[2], arcname='scans/page 002.jpg')\n",
                    QString::fromStdString(cbz), QString::fromStdString(jpeg)});
    if (made != 0) Fail("cannot make the CBZ");
  }
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  }
  QTemporaryDir dir;
  std::string jpeg, cbz;
};

const Fixture& Files() {
  static const Fixture fixture;
  return fixture;
}

// Loads the CBZ's pages into the cache: with `turn_pages` pages 1 and 2 in
// turn, each replacing the other in its slot as a reader's page turns do
// (the slot's memory is reused); without, page 1 again and again after its
// slot was emptied (fresh memory every time).
void LoadFromCbz(benchmark::State& state, bool turn_pages) {
  using namespace folivant;
  folivant::ZipBackend zip;
  PageEntries entries;
  ListRequest request;
  request.allow_prompt = false;
  request.report_errors = false;
  if (!zip.List(Files().cbz, entries, request) || entries.size() != 2) {
    state.SkipWithError("cannot list the CBZ");
    return;
  }
  PageNameList pages;
  pages.names = entries;
  pages.tag = Files().cbz;
  ConfigStore config;
  config.ConfigLines[CfgUseExifOrientation] = "1";
  std::string work_folder;
  PageLoadEnvironment loading;
  loading.document_kind = kDocumentContainer;
  loading.container_format = ContainerFormat::Zip;
  loading.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
  loading.run_work_folder = &work_folder;
  loading.config = &config;
  PageCacheEnvironment env{loading};
  PageCacheArray cache;
  for (int i = 0; i < kPageCacheSlots; ++i) cache[static_cast<std::size_t>(i)].Init(static_cast<std::int16_t>(i + 1));
  std::int16_t page = 1;
  for (auto _ : state) {
    if (turn_pages)
      page = static_cast<std::int16_t>(3 - page);
    else
      for (PictureCache& slot : cache) slot.Reset();
    const std::int16_t slot = GetCacheSlot(page, page, page, cache, pages, false, 0, env);
    if (slot < 0 || cache[static_cast<std::size_t>(slot)].mPictureData.width() != kWidth)
      state.SkipWithError("the page did not load");
    benchmark::DoNotOptimize(cache[static_cast<std::size_t>(slot)].mPictureData.constBits());
  }
}

void BM_LoadPageFromCbz(benchmark::State& state) { LoadFromCbz(state, true); }
void BM_LoadPageFromCbzFreshMemory(benchmark::State& state) { LoadFromCbz(state, false); }

void BM_QImageReaderFromDisk(benchmark::State& state) {
  const QString file = QString::fromStdString(Files().jpeg);
  for (auto _ : state) {
    QImageReader reader(file);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_DjpegFromDisk(benchmark::State& state) {
  folivant::bench::TimeToolRuns(state, {"/usr/bin/djpeg", Files().jpeg});
}

BENCHMARK(BM_LoadPageFromCbz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPageFromCbzFreshMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QImageReaderFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DjpegFromDisk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return folivant::bench::RunPictureBenchmarks(argc, argv, [] {
    Files();
    return 0;
  });
}
