// Reading the EXIF orientation, as every page load does, from large pictures
// of each format the pages come in (noise, so the files are as large as real
// photographs). The anchor is reading the whole file's bytes, the least a
// decode of the page costs: the EXIF read must stay far below it and must
// not grow with the picture. The counter bytes_read is what the call read
// through read() (files mapped into memory, as exiv2 does with TIFF, are
// not counted there).
//   build/<rel>/bench/exif_properties_bench
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "imaging/exif_properties.h"
#include "platform/file_io.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

struct Format {
  const char* name;
  int width, height;
};

// JPEG pages at 24 MP; the lossless formats at 6 MP, which already makes
// files of tens of megabytes.
const Format kFormats[] = {
    {"jpg", 6000, 4000}, {"png", 2000, 3000}, {"tif", 2000, 3000}, {"webp", 2000, 3000}};

// A noise picture in `format` with an orientation and a date item, written
// once per run.
const std::string& Picture(int index) {
  static std::map<int, std::string> paths;
  auto it = paths.find(index);
  if (it != paths.end()) return it->second;
  const Format& format = kFormats[index];
  const std::string path = std::filesystem::temp_directory_path().string() +
                           "/folivant-bench-exif." + format.name;
  QImage picture(format.width, format.height, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) line[x] = random() | 0xFF000000u;
  }
  if (!picture.save(QString::fromStdString(path), format.name, 90)) std::abort();
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  image->exifData()["Exif.Image.Orientation"] = std::uint16_t{6};
  image->exifData()["Exif.Photo.DateTimeOriginal"] = std::string("2021:03:04 05:06:07");
  image->writeMetadata();
  return paths.emplace(index, path).first->second;
}

// Bytes this process has read through read() so far.
std::int64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

void SetLabels(benchmark::State& state, const std::string& path, std::int64_t bytes_before) {
  state.SetLabel(kFormats[state.range(0)].name);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["bytes_read"] = benchmark::Counter(static_cast<double>(BytesRead() - bytes_before),
                                                    benchmark::Counter::kAvgIterations);
}

void BM_ExifOrientation(benchmark::State& state) {
  const std::string& path = Picture(static_cast<int>(state.range(0)));
  std::string date_text;
  std::int16_t orientation = 0;
  const std::int64_t before = BytesRead();
  for (auto _ : state) {
    folivant::ReadExifOrientationAndDate(path, false, true, date_text, orientation);
    benchmark::DoNotOptimize(orientation);
  }
  if (orientation != 6) state.SkipWithError("orientation not read");
  SetLabels(state, path, before);
}
BENCHMARK(BM_ExifOrientation)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_ExifOrientationAndDate(benchmark::State& state) {
  const std::string& path = Picture(static_cast<int>(state.range(0)));
  std::string date_text;
  std::int16_t orientation = 0;
  const std::int64_t before = BytesRead();
  for (auto _ : state) {
    folivant::ReadExifOrientationAndDate(path, true, true, date_text, orientation);
    benchmark::DoNotOptimize(date_text.data());
  }
  if (orientation != 6 || date_text.size() != 21) state.SkipWithError("items not read");
  SetLabels(state, path, before);
}
BENCHMARK(BM_ExifOrientationAndDate)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Anchor: the whole file into memory (from the page cache, as the EXIF read).
void BM_ReadWholeFile(benchmark::State& state) {
  const std::string& path = Picture(static_cast<int>(state.range(0)));
  std::string bytes;
  const std::int64_t before = BytesRead();
  for (auto _ : state) {
    bytes.clear();
    if (!folivant::platform::ReadWholeFile(path, bytes)) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(bytes.data());
  }
  SetLabels(state, path, before);
}
BENCHMARK(BM_ReadWholeFile)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
