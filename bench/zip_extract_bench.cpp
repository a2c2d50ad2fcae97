// Unpacking every entry of a ZIP of 40,000 entries by name with our reader.
// Each UnPackOneFile finds its entry by name, so the lookup must not grow
// with the entry count (a search through the names made the whole run
// quadratic). Every page is written over one output file, so that the
// output folder does not grow either.
//   build/<rel>/bench/zip_extract_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/many_entry_archive.h"
#include "containers/zip/zip_reader.h"

namespace {

void BM_UnpackEveryEntryByName(benchmark::State& state) {
  const std::string& archive = folivant::bench::ManyEntryArchive();
  const std::string out =
      std::filesystem::temp_directory_path().string() + "/folivant-bench-unpack-" + std::to_string(::getpid());
  folivant::zip::CZip zip;
  zip.Get_Contents(archive);
  std::vector<std::string> names;
  for (int i = 1; i <= zip.FileCount(); ++i) names.push_back(zip.FileName(i));
  if (names.size() != static_cast<std::size_t>(folivant::bench::kManyEntryCount)) state.SkipWithError("wrong count");
  for (auto _ : state) {
    for (const std::string& name : names) {
      if (zip.UnPackOneFile(archive, name, out, "page.jpg", "") != folivant::zip::kZipDone) {
        state.SkipWithError("an entry did not unpack");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
  std::filesystem::remove_all(out);
}

BENCHMARK(BM_UnpackEveryEntryByName)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
