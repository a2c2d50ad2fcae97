// The library search on a tree of 50,000 files in 5,000 folders holding
// 5,000 containers (one ".cbz" among ten files per folder), against
// `find DIR -iname '*.cb?'` on the same tree followed by the two small reads
// per hit that any search must do (the archive signature and the
// fingerprint: each one open, one small read, one close). Warm cache for
// both. The tree is built once per run in a temporary folder and removed at
// the end.
//   build/<rel>/bench/library_search_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "library/folder_walk.h"
#include "library/library_search.h"

extern char** environ;

namespace {

constexpr int kTopFolders = 50;
constexpr int kSubFolders = 99;  // per top folder: 50 + 50 x 99 = 5,000 folders
constexpr int kFilesPerFolder = 10;
constexpr int kContainers = kTopFolders * (kSubFolders + 1);

void WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
}

class ComicTree {
 public:
  ComicTree() {
    std::string templ = std::filesystem::temp_directory_path().string() + "/folivant-library-bench-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    root_ = templ;
    const std::string container = std::string("PK\x03\x04", 4) + std::string(2044, 'c');
    for (int t = 0; t < kTopFolders; ++t) {
      const std::string top = root_ + "/Series " + std::to_string(100 + t);
      Fill(top, container, t * 1000);
      for (int s = 0; s < kSubFolders; ++s) Fill(top + "/Issue " + std::to_string(1000 + s), container, t * 1000 + s + 1);
    }
  }
  ~ComicTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

 private:
  static void Fill(const std::string& folder, const std::string& container, int n) {
    std::filesystem::create_directories(folder);
    WriteFile(folder + "/Comic " + std::to_string(n) + ".cbz", container);
    for (int i = 1; i < kFilesPerFolder; ++i) {
      WriteFile(folder + "/page " + std::to_string(i) + (i % 3 == 0 ? ".txt" : ".jpg"), "\xff\xd8 page");
    }
  }
  std::string root_;
};

const ComicTree& Tree() {
  static const ComicTree tree;
  return tree;
}

class CountingListener : public folivant::SearchListener {
 public:
  void EnterFolder(const std::string&) override {}
  void Hit(folivant::SearchHit) override { ++hits; }
  int hits = 0;
};

// The walk itself, on the calling thread.
void BM_FolderWalk(benchmark::State& state) {
  const std::string& root = Tree().root();
  const std::atomic<bool> stop{false};
  for (auto _ : state) {
    CountingListener listener;
    folivant::FolderWalk walk(folivant::BuildSearchPatterns(false, ""), {}, listener, stop);
    walk.Walk(root);
    if (listener.hits != kContainers) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kTopFolders * (kSubFolders + 1) * kFilesPerFolder);
}

// The whole search as the dialog runs it: its own thread, polled every
// millisecond.
void BM_LibrarySearch(benchmark::State& state) {
  const std::string& root = Tree().root();
  folivant::LibrarySearch search;
  for (auto _ : state) {
    folivant::SearchRequest request;
    request.folder = root;
    search.Start(request);
    std::vector<folivant::SearchHit> hits;
    std::string folder;
    while (!search.Poll(hits, folder)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (hits.size() != kContainers) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kTopFolders * (kSubFolders + 1) * kFilesPerFolder);
}

// One small read at `offset` of the file, as the signature and fingerprint
// tests do it.
bool SmallRead(const std::string& path, off_t offset, bool with_stat) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || (with_stat && st.st_size < 0)) {
    ::close(fd);
    return false;
  }
  char bytes[10];
  const bool ok = ::pread(fd, bytes, sizeof bytes, offset) > 0;
  ::close(fd);
  return ok;
}

// find's process with its output read through a pipe, then the two reads
// per hit.
void BM_FindAndTwoReads(benchmark::State& state) {
  const std::string& root = Tree().root();
  std::string find = "/usr/bin/find", r = root, iname = "-iname", pattern = "*.cb?";
  char* argv[] = {find.data(), r.data(), iname.data(), pattern.data(), nullptr};
  for (auto _ : state) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("find not found");
      break;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    int hits = 0;
    std::size_t start = 0;
    while (start < out.size()) {
      const std::size_t end = out.find('\n', start);
      const std::string path = out.substr(start, end - start);
      start = end == std::string::npos ? out.size() : end + 1;
      if (SmallRead(path, 0, false) && SmallRead(path, 1228, true)) ++hits;
    }
    if (hits != kContainers) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kTopFolders * (kSubFolders + 1) * kFilesPerFolder);
}

BENCHMARK(BM_FolderWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibrarySearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindAndTwoReads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
