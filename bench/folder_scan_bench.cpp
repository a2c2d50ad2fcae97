// The folder scan on a tree of 10,500 small pictures in 200 folders, against
// `find DIR -type f > /dev/null` on the same tree (find's time includes
// starting the process). The tree is built once per run in a temporary
// folder and removed at the end; both figures are taken with a warm cache.
// The scan stops at 9,999 entries, so it leaves the last folders unread.
//   build/<rel>/bench/folder_scan_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/anchor_tool.h"
#include "containers/folder_scan.h"

namespace {

constexpr int kFolders = 200;
constexpr int kFiles = 10500;

// 200 folders of 52 or 53 pictures each, removed when the program ends.
class PictureTree {
 public:
  PictureTree() {
    std::string templ = std::filesystem::temp_directory_path().string() + "/folivant-scan-bench-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    root_ = templ;
    for (int i = 0; i < kFiles; ++i) {
      const std::string folder = root_ + "/Comic " + std::to_string(1000 + i % kFolders);
      std::filesystem::create_directories(folder);
      const std::string file = folder + "/page " + std::to_string(10000 + i) + ".jpg";
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, "\xff\xd8", 2) != 2) std::abort();
      ::close(fd);
    }
  }
  ~PictureTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

const PictureTree& Tree() {
  static const PictureTree tree;
  return tree;
}

class QuietProgress : public folivant::FolderScanProgress {
 public:
  bool Cancelled() override { return false; }
  bool FullScreen() override { return false; }
  void ShowLoadingCaption(std::optional<std::size_t>) override {}
  void Yield() override {}
};

void BM_ScanFolderForPages(benchmark::State& state) {
  const std::string& root = Tree().root();
  QuietProgress progress;
  std::vector<std::string> raw;
  for (auto _ : state) {
    raw.clear();
    folivant::ScanFolderForPages(root, true, raw, progress);
    if (raw.size() != folivant::kFolderScanLimit) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(raw.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(folivant::kFolderScanLimit));
}

void BM_FindTypeF(benchmark::State& state) {
  const std::string& root = Tree().root();
  folivant::bench::TimeToolRuns(state, {"/usr/bin/find", root, "-type", "f"});
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_ScanFolderForPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTypeF)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
