// PDF import of a 50-page magazine-like PDF (one 1200x1800 JPEG picture
// per page): the converter run, the renaming into page order and the page
// list (ImportPdfPages, standard mode). Anchor: `pdfimages -all` of the same
// PDF, which writes the same pictures and nothing else. Both write into a
// folder of their own on the same disk, over their previous iteration.
//   build/<rel>/bench/pdf_import_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageWriter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/anchor_tool.h"
#include "bench/scanned_page.h"
#include "containers/backends/pdf_import.h"
#include "tests/support/pdf_writer.h"

namespace {

constexpr int kPages = 50;
constexpr int kDistinctPictures = 10;
constexpr int kWidth = 1200;
constexpr int kHeight = 1800;

struct Fixture {
  std::string folder;
  std::string pdf;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// A PDF whose page i shows JPEG picture i % 10 over the whole page.
std::string JpegPdf(const std::vector<std::string>& jpegs, int pages) {
  std::vector<std::string> objects;
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += std::to_string(3 + 3 * p) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  const std::string content = "q 600 0 0 900 0 0 cm /Im0 Do Q";
  for (int p = 0; p < pages; ++p) {
    const int page = 3 + 3 * p;
    const std::string& jpeg = jpegs[static_cast<std::size_t>(p % static_cast<int>(jpegs.size()))];
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 900] /Resources << /XObject << /Im0 " +
                      std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(kWidth) + " /Height " +
                      std::to_string(kHeight) +
                      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                      std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream");
  }
  return folivant::testing::PdfFromObjects(objects);
}

int Prepare() {
  Fixture& f = TheFixture();
  f.folder = std::filesystem::temp_directory_path().string() + "/folivant-pdf-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(f.folder + "/import");
  std::filesystem::create_directories(f.folder + "/anchor");
  std::vector<std::string> jpegs;
  for (int i = 0; i < kDistinctPictures; ++i) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(folivant::bench::ScannedComicPage(kWidth, kHeight, 100 + static_cast<unsigned>(i)))) return 2;
    jpegs.emplace_back(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size()));
  }
  f.pdf = f.folder + "/magazine.pdf";
  std::ofstream(f.pdf, std::ios::binary) << JpegPdf(jpegs, kPages);
  return 0;
}

class QuietReport final : public folivant::PdfImportReport {
 public:
  void AppendOutput(const std::string&) override {}
  void SetProgress(const std::string&) override {}
  void Yield() override {}
  bool StopRequested() override { return false; }
};

void BM_ImportPdfPages(benchmark::State& state) {
  const Fixture& f = TheFixture();
  folivant::PdfImportRequest request;
  request.pdf_path = f.pdf;
  request.converter = "/usr/bin/pdftohtml";
  request.image_folder = f.folder + "/import/";
  QuietReport report;
  for (auto _ : state) {
    const folivant::PdfImportResult result = folivant::ImportPdfPages(request, report);
    if (result.pages.size() != kPages) {
      state.SkipWithError("the import did not give every page");
      break;
    }
    benchmark::DoNotOptimize(result.pages.data());
  }
}
BENCHMARK(BM_ImportPdfPages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfimagesAll(benchmark::State& state) {
  const Fixture& f = TheFixture();
  folivant::bench::TimeToolRuns(state, {"/usr/bin/pdfimages", "-all", f.pdf, f.folder + "/anchor/magazine"});
}
BENCHMARK(BM_PdfimagesAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (const int failed = Prepare(); failed != 0) return failed;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(TheFixture().folder);
  return 0;
}
