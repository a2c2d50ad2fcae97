// Every page-transition effect played at 1920 x 1080, drawn offscreen as
// the frame loop draws it: the frame's copies onto the transition surface,
// then the changed part of the surface onto a screen picture (the overlay's
// repaint). Each benchmark runs its effect through all its frames at speed
// 6 over the whole view and reports the median and the worst frame time;
// the goal is every frame within 10 ms, a third of the 30 ms frame delay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QGuiApplication>
#include <QPainter>

#include "viewer/transitions/transition_frames.h"
#include "viewer/transitions/transition_plan.h"
#include "viewer/transitions/transition_player.h"

namespace {

using folivant::EffectArguments;
using folivant::Edges;
using folivant::TransitionEffect;
using folivant::TransitionFrame;
using folivant::TransitionFrames;

constexpr int kWidth = 1920, kHeight = 1080;

QImage View(int seed) {
  QImage view(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(view.scanLine(y));
    for (int x = 0; x < kWidth; ++x) row[x] = qRgb((x + seed) & 0xFF, (y >> 2) & 0xFF, ((x ^ y) + seed * 7) & 0xFF);
  }
  return view;
}

void BM_TransitionFrames(benchmark::State& state) {
  const auto effect = static_cast<TransitionEffect>(state.range(0));
  const bool vertical = state.range(1) != 0;
  static const QImage old_view = View(1), new_view = View(2);
  EffectArguments a;
  a.forward = true;
  a.vertical = vertical;
  a.old_rect = a.new_rect = a.union_rect = Edges{0, kWidth, 0, kHeight};
  a.width = kWidth;
  a.height = kHeight;
  a.step = folivant::TransitionStep(effect, vertical, 6, 15, a.union_rect, kWidth, kHeight);
  QImage screen(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<double> times;
  int frames_per_run = 0;
  for (auto _ : state) {
    QImage surface = old_view.copy();
    TransitionFrames frames(effect, a, [] { return 0.37; });
    TransitionFrame frame;
    frames_per_run = 0;
    while (frames.Next(frame)) {
      const auto start = std::chrono::steady_clock::now();
      {
        QPainter painter(&surface);
        folivant::PaintTransitionFrame(painter, surface.rect(), frame, new_view, old_view, Qt::black);
      }
      const QRect changed = folivant::FrameChangedArea(frame, surface.rect());
      if (!changed.isEmpty()) {
        QPainter painter(&screen);
        painter.drawImage(changed.topLeft(), surface, changed);
      }
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      ++frames_per_run;
    }
    benchmark::DoNotOptimize(screen.constBits());
  }
  std::sort(times.begin(), times.end());
  state.counters["frames"] = frames_per_run;
  state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
  state.counters["worst_ms"] = times.empty() ? 0 : times.back();
}

void Effects(benchmark::internal::Benchmark* b) {
  for (int effect = 0; effect <= static_cast<int>(TransitionEffect::Checkerboard); ++effect) {
    for (int vertical : {0, 1}) b->Args({effect, vertical});
  }
}

BENCHMARK(BM_TransitionFrames)->Apply(Effects)->ArgNames({"effect", "vertical"})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
