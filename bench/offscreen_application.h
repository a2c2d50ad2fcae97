#pragma once
// The benches that build widgets: one QApplication for the whole program,
// on Qt's offscreen platform unless QT_QPA_PLATFORM names another (so a
// bench can also be watched under a real display).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <functional>

namespace folivant::bench {

inline void UseOffscreenPlatformUnlessSet() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// For benches run by BENCHMARK_MAIN(): made on first use, so a bench that
// needs widgets calls it before making any. It is never destroyed: as a
// static object it went at exit before objects of Qt's own that still use
// it, and the bench crashed on its way out after reporting.
inline QApplication& OffscreenApplication() {
  static int argc = 1;
  static char name[] = "folivant_bench";
  static char* argv[] = {name, nullptr};
  UseOffscreenPlatformUnlessSet();
  static QApplication* const app = new QApplication(argc, argv);
  return *app;
}

// A GUI bench's main(): the application, Google Benchmark's own arguments,
// then `prepare` (inputs made once, before any figure is taken) and the
// benchmarks.
// The application lives in main()'s frame, so it goes before the
// program's static objects and Qt's own.
inline int OffscreenBenchmarkMain(int argc, char** argv, const std::function<void()>& prepare = {}) {
  UseOffscreenPlatformUnlessSet();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (prepare) prepare();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace folivant::bench
