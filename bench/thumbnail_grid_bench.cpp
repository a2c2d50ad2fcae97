// The thumbnail window's first screen of a 1,000-page CBZ whose first 20
// pages are 1600 x 2400 JPEGs (quality 90, scanned comic pages), beside its
// anchor in the same run: extracting and scale-decoding those 20 pages one
// after the other on one thread, as the window's loader does.
//   build/<rel>/bench/thumbnail_grid_bench
// The figures to look at: BM_GridFirstScreen (goal at most 500 ms, and at
// most 1.5 x BM_ExtractAndDecode20) and BM_GridPageDownHandler, the time the
// interface thread spends in one Page Down (goal far below 100 ms: the
// thumbnails themselves are made on the loader's thread).
// The pages after the first screen are small pictures, so that the archive
// stays small; the grid never reads them for its first screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "bench/scanned_page.h"
#include "containers/page_list_control.h"
#include "containers/zip_backend.h"
#include "imaging/page_loading.h"
#include "printing/frm_preview.h"
#include "bench/offscreen_application.h"

namespace {

using namespace folivant;

constexpr int kPages = 1000;
constexpr int kBigPages = 20;

struct Fixture {
  Fixture() {
    if (!dir.isValid()) Fail("no temporary folder");
    const std::string folder = dir.path().toStdString();
    cbz = folder + "/comic.cbz";
    for (int i = 1; i <= kBigPages; ++i) {
      QImageWriter writer(QString::fromStdString(folder + "/big" + std::to_string(i) + ".jpg"));
      writer.setQuality(90);
      if (!writer.write(folivant::bench::ScannedComicPage(1600, 2400, static_cast<unsigned>(i)))) Fail("page");
    }
    QImage small(16, 24, QImage::Format_RGB32);
    small.fill(Qt::gray);
    if (!small.save(QString::fromStdString(folder + "/small.jpg"))) Fail("small page");
    const int made = QProcess::execute(
        "python3", {"-c",
                    "import sys, zipfile\n"
                    "folder = sys.argv[2]\n"
                    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                    "    for i in range(1, 1001):\n"
                    "        src = folder + ('/big%d.jpg' % i if i <= 20 else '/small.jpg')\n"
                    "        z.write(src, arcname='comic/page %04d.jpg' % i)\n",
                    QString::fromStdString(cbz), QString::fromStdString(folder)});
    if (made != 0) Fail("cannot make the CBZ");
    std::string info, presentation;
    if (!ListZipPages(cbz, entries, false, false, false, info, presentation, false)) Fail("cannot list the CBZ");
    if (static_cast<int>(entries.size()) != kPages) Fail("wrong page count");
    pages.items = entries;
    pages.tag = cbz;
    work_folder = folder + "/work/";
    std::filesystem::create_directories(work_folder);
    env.document_kind = kDocumentContainer;
    env.container_format = ContainerFormat::Zip;
    env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
    env.run_work_folder = &work_folder;
    env.config = &store;
  }
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  }
  QTemporaryDir dir;
  std::string cbz;
  PageEntries entries;
  VectorPageList pages;
  std::string work_folder;
  ConfigStore store;
  ZipBackend zip;
  PageLoadEnvironment env;
};

Fixture& Files() {
  static Fixture fixture;
  return fixture;
}

// The thumbnail size of the grid's cells at 96 DPI.
constexpr std::int32_t kThumbnail = 140;

class BenchHost final : public ThumbnailGridHost {
 public:
  int PageCount() const override { return kPages; }
  int CurrentPage() const override { return 1; }
  ThumbnailSource Thumbnails() override { return DetachedPageThumbnails(Files().pages, Files().env); }
  void GoToPage(int) override {}
  bool ItemEnabled(std::string_view) const override { return true; }
  QString ItemText(std::string_view) const override { return {}; }
  void RunPageCommand(GridPageCommand, int) override {}
  void SetHideAfterPreviews() override {}
  const ConfigLineArray& ConfigLines() const override { return Files().store.ConfigLines; }
};

void WaitForRedraws(const frmPreview& grid) {
  while (!grid.RedrawsFinished()) {
    QApplication::processEvents(QEventLoop::AllEvents, 1);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void BM_ExtractAndDecode20(benchmark::State& state) {
  Fixture& files = Files();
  PageLoadEnvironment env = files.env;
  for (auto _ : state) {
    for (int page = 1; page <= kBigPages; ++page) {
      QImage picture;
      if (!LoadPageImage(picture, files.entries[static_cast<std::size_t>(page - 1)], files.cbz, false, kThumbnail,
                         true, false, env)) {
        state.SkipWithError("page not loaded");
      }
      benchmark::DoNotOptimize(picture.constBits());
    }
  }
}

void BM_GridFirstScreen(benchmark::State& state) {
  BenchHost host;
  QWidget owner;
  for (auto _ : state) {
    frmPreview grid(host, &owner);
    grid.show();
    WaitForRedraws(grid);
    if (!grid.CellDrawn(19)) state.SkipWithError("the first screen did not arrive");
  }
}

void BM_GridPageDownHandler(benchmark::State& state) {
  BenchHost host;
  QWidget owner;
  frmPreview grid(host, &owner);
  grid.show();
  WaitForRedraws(grid);
  for (auto _ : state) {
    // The interface thread's share of a Page Down: the screen is laid out
    // and the loader told; the thumbnails come later.
    if (grid.cmdSig->isEnabled()) {
      grid.cmdSig_Click();
    } else {
      grid.cmdAnt_Click();
    }
  }
  WaitForRedraws(grid);
}

BENCHMARK(BM_ExtractAndDecode20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPageDownHandler)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return folivant::bench::OffscreenBenchmarkMain(argc, argv, [] { Files(); }); }
