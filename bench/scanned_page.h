#pragma once
// The test page of the picture benchmarks: a scanned comic page drawn with
// QPainter (a QGuiApplication must exist), and the main() those benchmarks
// share, which runs them without a window.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdlib>
#include <functional>
#include <random>

namespace folivant::bench {

// A scanned comic page of width x height: paper with a scanner's grain, six
// panels with black borders, gradients, shapes, hatching and speech balloons
// with lines of text. The same seed gives the same page.
inline QImage ScannedComicPage(int width, int height, unsigned seed) {
  const auto Clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(0xF2, 0xEE, 0xE4));
  std::mt19937 rnd(seed);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const int margin = 150, gap = 80;
  const int pw = (width - 2 * margin - gap) / 2, ph = (height - 2 * margin - 2 * gap) / 3;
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
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int grain = static_cast<int>(rnd() % 9) - 4;
      const QRgb p = line[x];
      line[x] = qRgb(Clamp(qRed(p) + grain), Clamp(qGreen(p) + grain), Clamp(qBlue(p) + grain));
    }
  }
  return image;
}

// Runs the benchmarks of argv on the offscreen platform. `prepare` builds
// the fixtures before any timing; a non-zero result ends the run with it.
inline int RunPictureBenchmarks(int argc, char** argv, const std::function<int()>& prepare = {}) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (prepare) {
    if (const int result = prepare(); result != 0) return result;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace folivant::bench
