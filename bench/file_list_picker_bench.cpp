// "Add all" of the file-list picker with 9,999 pictures in the source list.
//   build/<rel>/bench/file_list_picker_bench
// Goal: choosing 9,999 files (full path built, duplicate test, path and name
// kept in order) takes at most twice the anchor.
// - BM_ChosenFilesAddAll: ChosenFiles::AddFromFolder over 9,999 names into
//   an empty choice, the work behind cmdAddAll.
// - BM_UnorderedSetInsertAnchor: the anchor, inserting the same 9,999 full
//   paths (built before the timing) into an empty std::unordered_set.
// - BM_PickerAddAllWindow: the whole click on the real window (offscreen),
//   rows of FileList included, for reference.
// Emptying the choice for the next round is outside the timing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/config_lines.h"
#include "authoring/file_list_picker.h"
#include "authoring/file_list_picker_choice.h"
#include "bench/offscreen_application.h"

namespace {

using namespace folivant;

constexpr int kFiles = 9999;
const std::string kFolder = "/home/reader/Comics/Scanned/Some Long Series Name/Volume 07/";

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 1; i <= kFiles; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Some Long Series v07 - page %04d.jpg", i);
    names.push_back(name);
  }
  return names;
}

void BM_ChosenFilesAddAll(benchmark::State& state) {
  const std::vector<std::string> names = Names();
  for (auto _ : state) {
    state.PauseTiming();
    auto chosen = std::make_unique<ChosenFiles>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(chosen->AddFromFolder(kFolder, names));
    state.PauseTiming();
    if (chosen->Count() != kFiles) std::abort();
    chosen.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChosenFilesAddAll)->Unit(benchmark::kMillisecond);

void BM_UnorderedSetInsertAnchor(benchmark::State& state) {
  std::vector<std::string> paths;
  for (const std::string& name : Names()) paths.push_back(kFolder + name);
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<std::unordered_set<std::string>>();
    state.ResumeTiming();
    for (const std::string& path : paths) set->insert(path);
    benchmark::DoNotOptimize(set->size());
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UnorderedSetInsertAnchor)->Unit(benchmark::kMillisecond);

void BM_PickerAddAllWindow(benchmark::State& state) {
  bench::OffscreenApplication();
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("file_list_picker_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (const std::string& name : Names()) std::fclose(std::fopen((folder / name).c_str(), "w"));
  ConfigStore store;
  store.ConfigLines[CfgLastImageDialogFolder] = folder.string();
  QWidget owner;
  FilePickerContext context;
  context.store = &store;
  context.volumes = {{"/", "/"}};
  frmSelectFiles picker(&owner, context);
  if (picker.FileSource->count() != kFiles) std::abort();
  for (auto _ : state) {
    picker.cmdAddAll_Click();
    state.PauseTiming();
    if (picker.FileList->count() != kFiles) std::abort();
    picker.cmdRemoveAll_Click();
    state.ResumeTiming();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_PickerAddAllWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
