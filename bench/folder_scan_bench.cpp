// The folder scan on a tree of 10,500 small pictures in 200 folders, against
// `find DIR -type f > /dev/null` on the same tree (find's time includes
// starting the process). The tree is built once per run in a temporary
// folder and removed at the end; both figures are taken with a warm cache.
// The scan stops at 9,999 entries, so it leaves the last folders unread.
//   build/<rel>/bench/folder_scan_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "containers/folder_scan.h"

extern char** environ;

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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"/usr/bin/find", root, "-type", "f"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("find not found");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("find failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_ScanFolderForPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTypeF)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
