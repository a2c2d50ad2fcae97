// A 300-pixel thumbnail of a 24-megapixel JPEG (6000 x 4000, quality 90)
// beside the full decode of the same file in the same run, for a scanned
// comic page and for a photograph full of colour grain.
//   build/<rel>/bench/thumbnail_bench
// The ratio to look at: BM_FullDecode_X's time / BM_Thumbnail300_X's (the
// goal for the page is at least 6). The thumbnail cannot skip the JPEG's
// entropy decoding, so the ratio shrinks as the file carries more detail.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/scanned_page.h"
#include "imaging/mem_dc.h"
#include "imaging/thumbnail_generator.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

auto Clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };

// A photograph with strong colour grain in every channel: the most detail
// a JPEG of this size carries, which makes its entropy decoding (the part
// no scaling can skip) as long as it gets.
QImage GrainyPhoto() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::mt19937 rnd(7);
  for (int y = 0; y < kHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      auto grain = [&] { return static_cast<int>(rnd() % 25) - 12; };
      line[x] = qRgb(Clamp(x * 255 / kWidth + grain()), Clamp(y * 255 / kHeight + grain()),
                     Clamp(((x + y) / 20) % 256 + grain()));
    }
  }
  return image;
}

// The picture written once as a quality-90 JPEG into a temporary folder.
class JpegFile {
 public:
  explicit JpegFile(const QImage& picture) : path_((dir_.path() + "/page.jpg").toStdString()) {
    QImageWriter writer(QString::fromStdString(path_));
    writer.setQuality(90);
    if (!dir_.isValid() || !writer.write(picture)) {
      std::fprintf(stderr, "cannot write %s\n", path_.c_str());
      std::exit(1);
    }
  }
  const std::string& path() const { return path_; }

 private:
  QTemporaryDir dir_;
  std::string path_;
};

const JpegFile& Page() {
  static const JpegFile file(folivant::bench::ScannedComicPage(kWidth, kHeight, 7));
  return file;
}
const JpegFile& Photo() {
  static const JpegFile file(GrainyPhoto());
  return file;
}

bool Thumbnail(const std::string& path, folivant::CMemDC& dc) {
  folivant::cThumbnailGenerator generator;
  generator.DesiredWidth = 300;
  generator.DesiredHeight = 300;
  generator.FileName = path;
  return generator.GetThumbnail(dc);
}

void FullDecode(benchmark::State& state, const JpegFile& jpeg) {
  const QString file = QString::fromStdString(jpeg.path());
  for (auto _ : state) {
    QImageReader reader(file);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) state.SkipWithError("full decode failed");
    benchmark::DoNotOptimize(image.constBits());
  }
}

void Thumbnail300(benchmark::State& state, const JpegFile& jpeg) {
  for (auto _ : state) {
    folivant::CMemDC dc;
    if (!Thumbnail(jpeg.path(), dc)) state.SkipWithError("no thumbnail");
    benchmark::DoNotOptimize(dc.hdc().constBits());
  }
}

void BM_FullDecode_Page(benchmark::State& state) { FullDecode(state, Page()); }
void BM_Thumbnail300_Page(benchmark::State& state) { Thumbnail300(state, Page()); }
void BM_FullDecode_GrainyPhoto(benchmark::State& state) { FullDecode(state, Photo()); }
void BM_Thumbnail300_GrainyPhoto(benchmark::State& state) { Thumbnail300(state, Photo()); }

BENCHMARK(BM_FullDecode_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail300_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecode_GrainyPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail300_GrainyPhoto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Write both files before timing and check what the thumbnail gives.
  return folivant::bench::RunPictureBenchmarks(argc, argv, [] {
    for (const JpegFile* jpeg : {&Page(), &Photo()}) {
      folivant::CMemDC dc;
      if (!Thumbnail(jpeg->path(), dc) || dc.Width() != 300 || dc.Height() != 200) {
        std::fprintf(stderr, "the thumbnail of %s is not 300 x 200\n", jpeg->path().c_str());
        return 1;
      }
      const double bytes = static_cast<double>(QFileInfo(QString::fromStdString(jpeg->path())).size());
      std::fprintf(stderr, "%s: %d x %d, %.0f KB, %.2f bits per pixel\n",
                   jpeg == &Page() ? "page" : "grainy photo", kWidth, kHeight, bytes / 1024,
                   bytes * 8 / (double(kWidth) * kHeight));
    }
    return 0;
  });
}
