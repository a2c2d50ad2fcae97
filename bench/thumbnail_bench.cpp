// A 300-pixel thumbnail of a 24-megapixel JPEG (6000 x 4000, quality 90)
// beside the full decode of the same file in the same run, for a scanned
// comic page and for a photograph full of colour grain.
//   build/<rel>/bench/thumbnail_bench
// The ratio to look at: BM_FullDecode_X's time / BM_Thumbnail300_X's (the
// goal for the page is at least 6). The thumbnail cannot skip the JPEG's
// entropy decoding, so the ratio shrinks as the file carries more detail.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>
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

#include "imaging/mem_dc.h"
#include "imaging/thumbnail_generator.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

auto Clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };

// A scanned comic page: paper with a scanner's grain, six panels with
// black borders, gradients, shapes, hatching and speech balloons with lines
// of text.
QImage ScannedPage() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(qRgb(0xF2, 0xEE, 0xE4));
  std::mt19937 rnd(7);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const int margin = 150, gap = 80;
  const int pw = (kWidth - 2 * margin - gap) / 2, ph = (kHeight - 2 * margin - 2 * gap) / 3;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col) {
      const QRect panel(margin + col * (pw + gap), margin + row * (ph + gap), pw, ph);
      QLinearGradient sky(panel.topLeft(), panel.bottomLeft());
      sky.setColorAt(0, QColor::fromRgb(rnd() & 0xFFFFFF));
      sky.setColorAt(1, QColor::fromRgb(rnd() & 0xFFFFFF));
      painter.fillRect(panel, sky);
      painter.setClipRect(panel);
      for (int i = 0; i < 12; ++i) {
        painter.setPen(QPen(Qt::black, 6));
        painter.setBrush(QColor::fromRgb(rnd() & 0xFFFFFF));
        painter.drawEllipse(panel.x() + static_cast<int>(rnd() % pw) - 200,
                            panel.y() + static_cast<int>(rnd() % ph) - 150, 200 + rnd() % 600,
                            150 + rnd() % 500);
      }
      painter.setPen(QPen(Qt::black, 3));
      for (int i = 0; i < 150; ++i) {
        const int x = panel.x() + static_cast<int>(rnd() % pw), y = panel.y() + static_cast<int>(rnd() % ph);
        painter.drawLine(x, y, x + 40 + static_cast<int>(rnd() % 80), y + 40 + static_cast<int>(rnd() % 80));
      }
      const QRect balloon(panel.x() + 60, panel.y() + 60, 900, 420);
      painter.setPen(QPen(Qt::black, 5));
      painter.setBrush(Qt::white);
      painter.drawEllipse(balloon);
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::black);
      for (int line = 0; line < 5; ++line)
        for (int x = balloon.x() + 180; x < balloon.right() - 180; x += 30 + static_cast<int>(rnd() % 40))
          painter.drawRect(x, balloon.y() + 90 + line * 55, 12 + static_cast<int>(rnd() % 25), 30);
      painter.setClipping(false);
      painter.setPen(QPen(Qt::black, 12));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(panel);
    }
  painter.end();
  for (int y = 0; y < kHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      const int grain = static_cast<int>(rnd() % 9) - 4;
      const QRgb p = line[x];
      line[x] = qRgb(Clamp(qRed(p) + grain), Clamp(qGreen(p) + grain), Clamp(qBlue(p) + grain));
    }
  }
  return image;
}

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
  static const JpegFile file(ScannedPage());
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
  // The pages are drawn with QPainter; no window is needed.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Write both files before timing and check what the thumbnail gives.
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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
