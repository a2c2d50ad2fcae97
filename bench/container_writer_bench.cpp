// Writing a 1,000-page CBZ from a folder of JPEG-sized pages with the
// container writer (the whole run: names, members none, pages stored as the
// writer's level 0 asks, directory, flush to disk and the rename into
// place), beside its anchor: Debian's `zip -0 -q -j` storing the same files.
// Goal: the writer takes at most 1.2 times the anchor.
//   build/<rel>/bench/container_writer_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/comic_archive_writer.h"
#include "bench/anchor_tool.h"
#include "containers/page_list_control.h"

namespace {

constexpr int kPages = 1000;
constexpr std::size_t kPageBytes = 180 * 1024;  // a scanned page as JPEG

struct PageFolder {
  std::string root;
  std::vector<std::string> pages;

  PageFolder() {
    root = std::filesystem::temp_directory_path().string() + "/folivant-bench-writer-" + std::to_string(::getpid());
    std::filesystem::create_directories(root + "/pages");
    std::filesystem::create_directories(root + "/work");
    std::string bytes(kPageBytes, '\0');
    std::uint32_t x = 12345;
    for (int i = 0; i < kPages; ++i) {
      // JPEG data does not compress: pseudo-random bytes behind a JPEG start.
      for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
      }
      bytes[0] = '\xFF';
      bytes[1] = '\xD8';
      char name[32];
      std::snprintf(name, sizeof name, "/pages/page%04d.jpg", i + 1);
      pages.push_back(root + name);
      std::ofstream(pages.back(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  }
  ~PageFolder() { std::filesystem::remove_all(root); }
};

const PageFolder& Pages() {
  static const PageFolder folder;
  return folder;
}

class SilentWindow final : public folivant::CreateProgressWindow {
 public:
  void IniciarProgreso(const std::string&, const std::string&, int) override {}
  void AumentarProgreso(const std::string&) override {}
  void FinalizarProgreso(bool error) override { failed = error; }
  bool CreacionCancelada() const override { return false; }
  void UnloadForFailure() override { failed = true; }
  bool failed = false;
};

void BM_WriteComicArchive(benchmark::State& state) {
  const PageFolder& folder = Pages();
  folivant::VectorPageList list;
  list.items = folder.pages;
  folivant::NewContainerChoices choices;
  choices.NewContainerProtection = folivant::kProtectionNone;
  folivant::CreateArchiveEnvironment env;
  env.document_kind = 1;
  env.work_folder = [&] { return folder.root + "/work/"; };
  env.choices = &choices;
  const std::string target = folder.root + "/ours.cbz";
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(target.c_str());
    state.ResumeTiming();
    SilentWindow window;
    if (folivant::CreateZipArchive(list, target, env, window) != folivant::CreateArchiveResult::kCreated) {
      state.SkipWithError("the container was not made");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPages * kPageBytes));
}

void BM_ZipStoreAnchor(benchmark::State& state) {
  const PageFolder& folder = Pages();
  const std::string target = folder.root + "/anchor.zip";
  std::vector<std::string> args = {"/usr/bin/zip", "-0", "-q", "-j", target};
  args.insert(args.end(), folder.pages.begin(), folder.pages.end());
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(target.c_str());
    state.ResumeTiming();
    if (!folivant::bench::RunToolOnce(args)) {
      state.SkipWithError("zip failed or is missing");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPages * kPageBytes));
}

BENCHMARK(BM_WriteComicArchive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipStoreAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
