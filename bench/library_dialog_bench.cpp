// The library dialog during a search of 100,000 files (10,000 folders of
// ten files, one of them a container): the search runs beside the window,
// so the window's event loop keeps turning. Reported: the search as the
// dialog shows it (from the click until its buttons come back, the cache
// written), the longest time the event loop went without a turn
// (max_gap_ms), the same search without the window, and the time from Stop
// until the dialog is unlocked again with the partial results written to
// the cache (stop_ms).
// Offscreen; warm cache.
//   build/<rel>/bench/library_dialog_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/config_lines.h"
#include "library/frm_search_cb.h"
#include "library/library_search.h"
#include "text/language.h"
#include "bench/offscreen_application.h"

namespace {

constexpr int kFolders = 10000;
constexpr int kFilesPerFolder = 10;

void WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
}

class BigTree {
 public:
  BigTree() {
    std::string templ = std::filesystem::temp_directory_path().string() + "/folivant-library-dialog-bench-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    root_ = templ;
    data_ = root_ + "/data";
    std::filesystem::create_directories(data_);
    const std::string container = std::string("PK\x03\x04", 4) + std::string(1020, 'c');
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = root_ + "/comics/Series " + std::to_string(f / 100) + "/Issue " + std::to_string(f);
      std::filesystem::create_directories(folder);
      WriteFile(folder + "/Comic " + std::to_string(f) + ".cbz", container);
      for (int i = 1; i < kFilesPerFolder; ++i) WriteFile(folder + "/page " + std::to_string(i) + ".jpg", "\xff\xd8");
    }
  }
  ~BigTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string comics() const { return root_ + "/comics"; }
  const std::string& data() const { return data_; }

 private:
  std::string root_;
  std::string data_;
};

const BigTree& Tree() {
  static const BigTree tree;
  return tree;
}

class BenchHost : public folivant::LibraryDialogHost {
 public:
  int DocumentKind() const override { return -1; }
  std::string OpenContainerPath() const override { return {}; }
  bool AlwaysOnTopChecked() const override { return false; }
  std::string DataFolder() const override { return Tree().data(); }
  std::string PickFolder(QWidget*, const std::string&, const std::string&) override { return {}; }
};

// Watches the event loop: the longest interval between two turns.
class GapMeter {
 public:
  GapMeter() {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      max_gap_ = std::max(max_gap_, clock_.nsecsElapsed());
      clock_.restart();
    });
    clock_.start();
    timer_.start();
  }
  double MaxGapMs() const { return static_cast<double>(max_gap_) / 1e6; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 max_gap_ = 0;
};

void Pump(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void BM_DialogSearch100k(benchmark::State& state) {
  BenchHost host;
  folivant::ConfigStore store;
  double worst_gap = 0;
  for (auto _ : state) {
    folivant::LibraryState library;
    folivant::frmSearchCb dialog(host, store, library);
    dialog.Form_Load();
    dialog.show();
    dialog.optNoGlobal_Click();
    dialog.txtPath->setText(QString::fromStdString(Tree().comics()));
    GapMeter gaps;
    QElapsedTimer search;
    search.start();
    dialog.cmdSearch->click();
    Pump([&] { return !dialog.SearchRunning(); });
    state.SetIterationTime(static_cast<double>(search.nsecsElapsed()) / 1e9);
    worst_gap = std::max(worst_gap, gaps.MaxGapMs());
    if (library.LibraryResults.size() != kFolders) state.SkipWithError("wrong count");
  }
  state.counters["max_gap_ms"] = worst_gap;
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

// The same search without the window, for comparison.
void BM_SearchWithoutWindow100k(benchmark::State& state) {
  folivant::LibrarySearch search;
  for (auto _ : state) {
    folivant::SearchRequest request;
    request.folder = Tree().comics();
    search.Start(request);
    std::vector<folivant::SearchHit> hits;
    std::string folder;
    while (!search.Poll(hits, folder)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (hits.size() != kFolders) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

void BM_DialogStop(benchmark::State& state) {
  BenchHost host;
  folivant::ConfigStore store;
  double worst_stop = 0;
  for (auto _ : state) {
    folivant::LibraryState library;
    folivant::frmSearchCb dialog(host, store, library);
    dialog.Form_Load();
    dialog.show();
    dialog.optNoGlobal_Click();
    dialog.txtPath->setText(QString::fromStdString(Tree().comics()));
    dialog.cmdSearch->click();
    Pump([&] { return library.LibraryResults.size() >= 1000; });
    QElapsedTimer stop;
    stop.start();
    dialog.cmdStop->click();
    Pump([&] { return !dialog.SearchRunning(); });
    worst_stop = std::max(worst_stop, static_cast<double>(stop.nsecsElapsed()) / 1e6);
  }
  state.counters["stop_ms"] = worst_stop;
}

BENCHMARK(BM_DialogSearch100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SearchWithoutWindow100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DialogStop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return folivant::bench::OffscreenBenchmarkMain(argc, argv, [] { folivant::LanguageCatalogue().SetLanguageSelected(0); });
}
