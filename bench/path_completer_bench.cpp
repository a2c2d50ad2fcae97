// Completing a name typed into a file dialog's field in a large folder.
//   build/<rel>/bench/path_completer_bench
// Goals, for 100,000 entries: the interface thread never stalls over a few
// tens of milliseconds while the popup fills or while the reader types on.
// - BM_CompleteInFolder/<entries>: the folder's path typed with its "/" into
//   a field with a completer (all its entries offered, made by the bench);
//   the time is until the popup offers every entry.
// - BM_TypeOn/<entries>: in the folder read, one more character typed that
//   keeps half the entries, then one that keeps none; the time is until
//   the popup shows the half.
// Counters: longest_stall_ms, the longest gap between two turns of the
// event loop meanwhile (a 0 ms timer's gaps), typing included.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bench/large_folder.h"
#include "bench/offscreen_application.h"
#include "platform/file_dialog/path_completer.h"

namespace {

using folivant::platform::PathCompleter;

// A folder of `entries` empty files, half named "a…", half "b…".
const std::string& FolderOf(int entries) {
  return folivant::bench::LargeFolder("path_completer_bench", entries, [](int i) {
    return std::string(i % 2 ? "a" : "b") + " page " + std::to_string(i) + ".jpg";
  });
}

int Offered(const QAbstractItemView& popup) {
  return popup.isVisible() ? popup.model()->rowCount(popup.rootIndex()) : 0;
}

// Runs `act` and turns the event loop until `done`, giving the seconds
// taken and the longest gap between two turns.
std::pair<double, double> Timed(const std::function<void()>& act, const std::function<bool()>& done) {
  QElapsedTimer clock;
  QEventLoop loop;
  QTimer turns;
  turns.setInterval(0);
  qint64 last_turn = 0;
  double longest = 0;
  QObject::connect(&turns, &QTimer::timeout, &loop, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, static_cast<double>(now - last_turn) / 1e9);
    last_turn = now;
    if (done()) loop.quit();
  });
  clock.start();
  turns.start();
  act();
  const qint64 now = clock.nsecsElapsed();
  longest = std::max(longest, static_cast<double>(now - last_turn) / 1e9);
  last_turn = now;
  if (!done()) loop.exec();
  return {static_cast<double>(clock.nsecsElapsed()) / 1e9, longest};
}

struct Field {
  Field() {
    field.resize(400, 24);
    field.show();
  }
  QLineEdit field;
  PathCompleter completer{&field, [] { return std::string("/"); }, PathCompleter::Entries::FoldersAndFiles};
};

void BM_CompleteInFolder(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const QString typed = QString::fromStdString(FolderOf(entries) + "/");
  double stall = 0;
  for (auto _ : state) {
    Field field;
    const auto [seconds, longest] = Timed([&] { QTest::keyClicks(&field.field, typed); },
                                          [&] { return Offered(*field.completer.Popup()) == entries; });
    state.SetIterationTime(seconds);
    stall = std::max(stall, longest);
  }
  state.counters["longest_stall_ms"] = stall * 1000;
}
BENCHMARK(BM_CompleteInFolder)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypeOn(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const QString typed = QString::fromStdString(FolderOf(entries) + "/");
  Field field;
  Timed([&] { QTest::keyClicks(&field.field, typed); },
        [&] { return Offered(*field.completer.Popup()) == entries; });
  double stall = 0;
  for (auto _ : state) {
    const auto [seconds, longest] = Timed([&] { QTest::keyClick(&field.field, 'a'); },
                                          [&] { return Offered(*field.completer.Popup()) == entries / 2; });
    const auto [none, none_longest] = Timed([&] { QTest::keyClick(&field.field, 'x'); },
                                            [&] { return Offered(*field.completer.Popup()) == 0; });
    // Back to the whole folder for the next round.
    Timed([&] {
      QTest::keyClick(&field.field, Qt::Key_Backspace);
      QTest::keyClick(&field.field, Qt::Key_Backspace);
    }, [&] { return Offered(*field.completer.Popup()) == entries; });
    state.SetIterationTime(seconds);
    stall = std::max({stall, longest, none_longest});
  }
  state.counters["longest_stall_ms"] = stall * 1000;
}
BENCHMARK(BM_TypeOn)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const int result = folivant::bench::OffscreenBenchmarkMain(argc, argv);
  folivant::bench::RemoveLargeFolders();
  return result;
}
