// Printing 50 two-up sheets of 24 MP pages (4000 x 6000 JPEG) to a PDF
// file at high resolution, through the print engine and Qt's PDF printer,
// beside its anchor in the same run: decoding the same 100 pages and
// joining the 50 pairs as the engine does (goal: at most 1.5 x).
// The print also reports its resident memory: the peak above the start of
// the run ("peak_above_start_MiB") against three sheets' pixels
// ("three_sheets_MiB"; goal: within).
//   build/<rel>/bench/print_sheets_bench
#include <benchmark/benchmark.h>

#include <QImageWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/scanned_page.h"
#include "imaging/picture_decoder.h"
#include "printing/print_engine.h"
#include "printing/qt_printer.h"
#include "viewer/page_blit.h"

namespace {

using namespace folivant;

constexpr int kPageWidth = 4000;
constexpr int kPageHeight = 6000;
constexpr int kPages = 100;  // 50 two-up sheets
constexpr int kDistinctPages = 4;

struct Fixture {
  Fixture() {
    if (!dir.isValid()) Fail("no temporary folder");
    for (int i = 0; i < kDistinctPages; ++i) {
      const QString file = dir.path() + QString("/page%1.jpg").arg(i);
      QImageWriter writer(file);
      writer.setQuality(85);
      if (!writer.write(bench::ScannedComicPage(kPageWidth, kPageHeight, 300 + i))) Fail("cannot write a page");
    }
    for (int i = 0; i < kPages; ++i) {
      list.items.push_back((dir.path() + QString("/page%1.jpg").arg(i % kDistinctPages)).toStdString());
    }
    list.tag = dir.path().toStdString();
    pdf = (dir.path() + "/printed.pdf").toStdString();
  }
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  }
  QTemporaryDir dir;
  PrintPageListItems list;
  std::string pdf;
};

const Fixture& Files() {
  static const Fixture fixture;
  return fixture;
}

BlitArrangement SideBySide() {
  BlitArrangement arrangement;
  arrangement.double_page = true;
  arrangement.side_by_side = true;
  arrangement.second_shown = true;
  return arrangement;
}

bool Decode(QImage& picture, const std::string& item) {
  DecodedPicture decoded = DecodePictureFile(item);
  picture = std::move(decoded.image);
  return decoded.status == PictureStatus::kLoaded;
}

// A /proc/self/status figure in KiB ("VmRSS", "VmHWM"); -1 when missing.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

// Starts the peak resident size afresh from the present size; false when
// the kernel refused (the peak then covers the whole process's life).
bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

class SilentProgress final : public PrintProgress {
 public:
  void IniciarProgreso(const std::string&, int) override {}
  void AumentarProgreso(const std::string&) override {}
  void FinalizarProgreso(bool e) override { error = e; }
  bool ImpresionCancelada() const override { return false; }
  bool error = false;
};

void BM_PrintTwoUpSheetsToPdf(benchmark::State& state) {
  PrintEnvironment env;
  env.load_page = [](QImage& picture, const std::string& item, const std::string&) { return Decode(picture, item); };
  env.shown_name = [](const std::string& item) { return item; };
  env.yield = [] {};
  env.double_page_view = true;
  env.arrangement = SideBySide();
  env.parity = "0";
  long peak_above_start = 0;
  int sheets = 0;
  bool peak_reset = true;
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(Files().pdf));
    QtPrinter target(printer);
    SilentProgress progress;
    const long start = StatusKiB("VmRSS");
    peak_reset = ResetPeakResident() && peak_reset;
    const PrintOutcome outcome = PrintPageList(target, progress, Files().list, 1, kPages, 1, true, true, 100, false,
                                               false, true, env);
    peak_above_start = std::max(peak_above_start, StatusKiB("VmHWM") - start);
    sheets = outcome.sheets_drawn;
    if (outcome.failed || progress.error) state.SkipWithError("the print failed");
  }
  const double sheet_bytes = 4.0 * 2 * kPageWidth * kPageHeight;
  state.counters["sheets"] = sheets;
  state.counters["peak_above_start_MiB"] = static_cast<double>(peak_above_start) / 1024;
  state.counters["three_sheets_MiB"] = 3 * sheet_bytes / (1024 * 1024);
  state.counters["peak_reset"] = peak_reset ? 1 : 0;
}

// The anchor: the same pages decoded and joined in pairs, nothing printed.
void BM_DecodeAndComposeThePairs(benchmark::State& state) {
  const BlitArrangement arrangement = SideBySide();
  for (auto _ : state) {
    for (int i = 0; i + 1 < kPages; i += 2) {
      QImage first, second;
      if (!Decode(first, Files().list.items[static_cast<std::size_t>(i)]) ||
          !Decode(second, Files().list.items[static_cast<std::size_t>(i + 1)])) {
        state.SkipWithError("a page did not decode");
        return;
      }
      const QImage sheet = ComposeDoublePage(true, first, second, arrangement);
      benchmark::DoNotOptimize(sheet.constBits());
    }
  }
}

BENCHMARK(BM_PrintTwoUpSheetsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DecodeAndComposeThePairs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return folivant::bench::RunPictureBenchmarks(argc, argv, [] {
    Files();
    return 0;
  });
}
