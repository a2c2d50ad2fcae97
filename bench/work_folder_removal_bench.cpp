// Closing the window after a PDF of many pages: the PDF's picture folder
// holds 100,000 files of 4 KiB (a PDF of 100,000 small pictures), and the
// window's unload removes its work folders.
//   build/<rel>/bench/work_folder_removal_bench
// Goal: the close holds the window for under 1 s.
// - BM_CloseWithLargePdfFolder: the real main window (offscreen, shown)
//   with that folder as its PDF folder; Form_Unload timed whole. Waiting
//   for the folder's deletion to finish in the background is outside the
//   timing.
// - BM_DeleteTreeOnTheCallingThread (anchor): the same folder deleted on
//   the calling thread, as the window's unload once did.
// FOLIVANT_BENCH_FILES sets another count of files. The private cache root
// and the other folders of the program are new folders below $TMPDIR
// (else /tmp), removed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/work_folders.h"
#include "bench/offscreen_application.h"
#include "bench/real_main_window.h"
#include "containers/page_list_control.h"
#include "mainwindow/frm_main.h"

namespace {

using namespace folivant;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "work_folder_removal_bench: %s\n", what);
  std::abort();
}

int FileCount() {
  const char* count = std::getenv("FOLIVANT_BENCH_FILES");
  return count != nullptr && std::atoi(count) > 0 ? std::atoi(count) : 100'000;
}

// A private cache root of the bench's own.
const std::string& BenchRoot() {
  static const std::string root = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/folivant-removal-XXXXXX";
    Check(::mkdtemp(base.data()) != nullptr, "no folder for the cache root");
    // Every folder of the program goes below it, none of the user's.
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
      const std::string folder = base + "/" + name;
      Check(::mkdir(folder.c_str(), 0700) == 0, "no folder for the program's folders");
      setenv(name, folder.c_str(), 1);
    }
    return base;
  }();
  return root;
}

// The PDF work folder of this process, filled with the pictures.
std::string FilledPdfFolder() {
  BenchRoot();
  const std::string folder = GetTempWorkFolder("FLPDF", false);
  Check(!folder.empty(), "no work folder");
  const std::string picture(4096, 'p');
  const int count = FileCount();
  for (int i = 1; i <= count; ++i) {
    const std::string path = folder + "page-" + std::to_string(i) + "_1.png";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(fd >= 0, "a picture could not be written");
    Check(::write(fd, picture.data(), picture.size()) == static_cast<ssize_t>(picture.size()), "short write");
    ::close(fd);
  }
  return folder;
}

// Waits until the cache root holds no discarded folder any more.
void WaitForBackgroundRemoval() {
  for (;;) {
    bool pending = false;
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolder())) {
      if (entry.path().filename().string().starts_with("FLGONE_")) pending = true;
    }
    if (!pending) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void BM_CloseWithLargePdfFolder(benchmark::State& state) {
  bench::OffscreenApplication();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = FilledPdfFolder();
    ResourcePageList pages;
    auto real = std::make_unique<bench::RealMainWindow>(pages, kDocumentPdf);
    real->folders.PdfPageFolder = folder;
    QApplication::processEvents();
    state.ResumeTiming();
    real->window->Form_Unload();
    state.PauseTiming();
    Check(!std::filesystem::exists(folder), "the PDF folder is still there after the close");
    real.reset();
    WaitForBackgroundRemoval();
    state.ResumeTiming();
  }
  state.counters["files"] = FileCount();
}
BENCHMARK(BM_CloseWithLargePdfFolder)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DeleteTreeOnTheCallingThread(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = FilledPdfFolder();
    state.ResumeTiming();
    DeleteWorkFolderTree(folder);
    state.PauseTiming();
    Check(!std::filesystem::exists(folder), "the folder is still there");
    state.ResumeTiming();
  }
  state.counters["files"] = FileCount();
}
BENCHMARK(BM_DeleteTreeOnTheCallingThread)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  BenchRoot();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code error;
  std::filesystem::remove_all(BenchRoot(), error);
  return 0;
}
