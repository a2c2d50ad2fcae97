// Extracting pages of a CBZ into a folder, beside its anchors in the same
// run:
// - all 300 pages (1200 x 1800 JPEG, stored) without improvement, beside
//   `unzip -o -q` of the same CBZ into a folder (goal: at most 1.2 x);
// - one page with the colour improvement (decode, filters, JPEG written
//   again), beside a `djpeg | cjpeg` round trip of that page (goal: at most
//   1.5 x per page).
//   build/<rel>/bench/page_extraction_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "authoring/page_extraction_engine.h"
#include "bench/anchor_tool.h"
#include "bench/scanned_page.h"
#include "containers/zip_backend.h"
#include "imaging/filter_library.h"
#include "imaging/page_filters.h"
#include "imaging/page_loading.h"
#include "text/language.h"

namespace {

using namespace folivant;

constexpr int kPages = 300;
constexpr int kDistinctPages = 10;

struct Fixture {
  Fixture() {
    if (!dir.isValid()) Fail("no temporary folder");
    cbz = (dir.path() + "/Comic 01.cbz").toStdString();
    out = (dir.path() + "/out").toStdString();
    page = (dir.path() + "/page.jpg").toStdString();
    QStringList sources;
    for (int i = 0; i < kDistinctPages; ++i) {
      const QString file = dir.path() + QString("/source%1.jpg").arg(i);
      QImageWriter writer(file);
      writer.setQuality(85);
      if (!writer.write(bench::ScannedComicPage(1200, 1800, 100 + i))) Fail("cannot write a page");
      sources << file;
    }
    std::filesystem::copy_file(sources[0].toStdString(), page);
    QStringList arguments = {"-c",
                             "import sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                             "    for i in range(300):\n"
                             "        z.write(sys.argv[2 + i % 10], arcname='Comic/page %03d.jpg' % (i + 1))\n",
                             QString::fromStdString(cbz)};
    arguments << sources;
    if (QProcess::execute("python3", arguments) != 0) Fail("cannot make the CBZ");
  }
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  }
  QTemporaryDir dir;
  std::string cbz, out, page;
};

const Fixture& Files() {
  static const Fixture fixture;
  return fixture;
}

class SilentProgress : public ExtractionProgress {
 public:
  void IniciarProgreso(const std::string&, int, const std::string&) override {}
  void AumentarProgreso(const std::string&) override {}
  void FinalizarProgreso(bool e, int) override { error = e; }
  bool ExtraccionCancelada() const override { return false; }
  bool error = false;
};

void FreshFolder(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

class Controls : public PageFilterControls {
 public:
  bool ColourImprovementTicked() const override { return true; }
  void UntickMarginCrop() override {}
  void SwitchOffColourImprovement() override {}
};

// Extracts pages first..last of the CBZ, into a fresh folder each time.
void Extract(benchmark::State& state, bool improve, int first, int last) {
  ZipBackend zip;
  ExtractPageList list;
  list.tag = Files().cbz;
  ListRequest request;
  request.allow_prompt = false;
  request.report_errors = false;
  if (!zip.List(Files().cbz, list.items, request) || list.items.size() != kPages) {
    state.SkipWithError("cannot list the CBZ");
    return;
  }
  ConfigStore store;
  store.ConfigLines[CfgExtractNaming] = "0";
  store.ConfigLines[CfgExtractWithImprovement] = improve ? "1" : "0";
  store.ConfigLines[CfgColourImprovement] = improve ? "1" : "0";
  store.ConfigLines[CfgNormaliseLevel] = "2";
  store.ConfigLines[CfgContrastLevel] = "1";
  store.ConfigLines[CfgBrightness] = "6";
  store.ConfigLines[CfgSaturation] = "5";
  store.ConfigLines[CfgSmoothLevel] = "0";
  store.ConfigLines[CfgReduceMargins] = "0";
  std::string work_folder;
  RunUsage usage;
  ExtractionEnvironment env;
  env.document_kind = kDocumentContainer;
  env.container_format = ContainerFormat::Zip;
  env.store = &store;
  env.usage = &usage;
  env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
  env.yield = [] {};

  Controls controls;
  CLanguage catalogue;
  const std::string library_path =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "libimfx.so").string();
  FilterLibrary library({library_path});
  PageFilterBuffers buffers;
  PageFilterContext context{store, controls, catalogue, library, 0, kDocumentContainer, Files().cbz, &buffers};
  PageLoadEnvironment loading;
  loading.run_work_folder = &work_folder;
  loading.config = &store;
  loading.filters = &context;
  loading.library = &library;
  if (improve) env.page_loading = &loading;

  for (auto _ : state) {
    state.PauseTiming();
    FreshFolder(Files().out);
    state.ResumeTiming();
    SilentProgress progress;
    ExtractPagesToFolder(list, first, last, Files().out, env, progress);
    if (progress.error) state.SkipWithError("a page was not extracted");
  }
  state.SetItemsProcessed(state.iterations() * (last - first + 1));
}

void BM_ExtractAllPages(benchmark::State& state) { Extract(state, false, 1, kPages); }
void BM_UnzipAllPages(benchmark::State& state) {
  FreshFolder(Files().out);
  bench::TimeToolRuns(state, {"/usr/bin/unzip", "-o", "-q", Files().cbz, "-d", Files().out});
}

void BM_ExtractOnePageImproved(benchmark::State& state) { Extract(state, true, 1, 1); }

// `djpeg page | cjpeg > /dev/null`: two processes joined by a pipe.
void BM_DjpegCjpegRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    posix_spawn_file_actions_t decode_actions, encode_actions;
    posix_spawn_file_actions_init(&decode_actions);
    posix_spawn_file_actions_adddup2(&decode_actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&decode_actions, pipe_fds[0]);
    posix_spawn_file_actions_init(&encode_actions);
    posix_spawn_file_actions_adddup2(&encode_actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addclose(&encode_actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&encode_actions, 1, "/dev/null", O_WRONLY, 0);
    std::string djpeg = "/usr/bin/djpeg", cjpeg = "/usr/bin/cjpeg", quality = "-quality", q = "95";
    std::string input = Files().page;
    char* decode_argv[] = {djpeg.data(), input.data(), nullptr};
    char* encode_argv[] = {cjpeg.data(), quality.data(), q.data(), nullptr};
    pid_t decoder = 0, encoder = 0;
    const bool started = posix_spawn(&decoder, decode_argv[0], &decode_actions, nullptr, decode_argv, environ) == 0 &&
                         posix_spawn(&encoder, encode_argv[0], &encode_actions, nullptr, encode_argv, environ) == 0;
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    int status = 0;
    if (decoder > 0) ::waitpid(decoder, &status, 0);
    if (encoder > 0) ::waitpid(encoder, &status, 0);
    posix_spawn_file_actions_destroy(&decode_actions);
    posix_spawn_file_actions_destroy(&encode_actions);
    if (!started) {
      state.SkipWithError("djpeg or cjpeg not found");
      break;
    }
  }
}

BENCHMARK(BM_ExtractAllPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnzipAllPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractOnePageImproved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DjpegCjpegRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return folivant::bench::RunPictureBenchmarks(argc, argv, [] {
    Files();
    return 0;
  });
}
