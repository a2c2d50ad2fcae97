// Listing a large local folder in the file dialogs' folder model.
//   build/<rel>/bench/folder_model_bench
// Goals, for 100,000 entries: every row present, in order, within 1.5 s of
// asking for the folder; the interface thread never stalls over 150 ms
// meanwhile.
// - BM_ListFolder/<entries>: a fresh model asked for a folder of 20,000 or
//   100,000 files (made by the bench, names numbered so that the natural
//   order differs from the directory's and from the bytes'); the time is
//   from SetRootPath to the last row present (FolderLoaded).
// - BM_ListFolderInView/<entries>: the same with the model shown in a list
//   (a tree view with the four columns, on the offscreen platform), so the
//   view's handling of each step counts.
// - BM_ReenterFolder/<entries>: asking again for the folder read before, in
//   the view: the time until its rows are present.
// Counters: longest_stall_ms, the longest gap between two turns of the
// event loop while the rows arrive (a 0 ms timer's gaps), and
// first_rows_ms, the time to the first rows.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/large_folder.h"
#include "bench/offscreen_application.h"
#include "platform/file_dialog/folder_model.h"

namespace {

using folivant::platform::FolderModel;
namespace fs = std::filesystem;

std::string PageName(int i) { return "Some Long Series v07 - page " + std::to_string(i) + ".jpg"; }

// A folder of `entries` empty files, made once, in an order unlike the
// natural one.
const std::string& FolderOf(int entries) { return folivant::bench::LargeFolder("folder_model_bench", entries, PageName); }

// What one listing took, on the interface thread's clock.
struct Listing {
  double all_rows_s = 0;
  double first_rows_s = -1;
  double longest_stall_s = 0;
};

// Asks `model` for `folder` (showing it in `view` when given) and turns the
// event loop until every row is present, timing the gaps between turns.
Listing List(FolderModel& model, QTreeView* view, const std::string& folder, int entries) {
  Listing listing;
  QElapsedTimer clock;
  QEventLoop loop;
  bool loaded = false;
  const QByteArray path(folder.data(), static_cast<qsizetype>(folder.size()));
  const auto done = QObject::connect(&model, &FolderModel::FolderLoaded, &loop, [&](const QByteArray& which) {
    if (which == path) {
      loaded = true;
      loop.quit();
    }
  });
  // The folder's own rows, not those of the folders on the way to it.
  const auto first = QObject::connect(&model, &QAbstractItemModel::rowsInserted, &loop, [&](const QModelIndex& parent) {
    if (listing.first_rows_s < 0 && parent.data(FolderModel::kPathBytesRole).toByteArray() == path) {
      listing.first_rows_s = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
  });
  QTimer turns;
  turns.setInterval(0);
  qint64 last_turn = 0;
  QObject::connect(&turns, &QTimer::timeout, &loop, [&] {
    const qint64 now = clock.nsecsElapsed();
    listing.longest_stall_s = std::max(listing.longest_stall_s, static_cast<double>(now - last_turn) / 1e9);
    last_turn = now;
  });
  clock.start();
  turns.start();
  const QModelIndex root = model.SetRootPath(folder);
  if (view != nullptr) view->setRootIndex(root);
  {
    const qint64 now = clock.nsecsElapsed();
    listing.longest_stall_s = std::max(listing.longest_stall_s, static_cast<double>(now - last_turn) / 1e9);
    last_turn = now;
  }
  // A folder read before may have every row already.
  if (model.rowCount(root) == entries) {
    listing.first_rows_s =
        listing.first_rows_s < 0 ? static_cast<double>(clock.nsecsElapsed()) / 1e9 : listing.first_rows_s;
  }
  if (!loaded) loop.exec();
  listing.all_rows_s = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  turns.stop();
  QObject::disconnect(done);
  QObject::disconnect(first);
  if (listing.first_rows_s < 0) listing.first_rows_s = listing.all_rows_s;

  // Every row, in the natural order.
  if (model.rowCount(root) != entries) std::abort();
  for (int i = 0; i < entries; ++i) {
    const QByteArray bytes = model.index(i, 0, root).data(FolderModel::kPathBytesRole).toByteArray();
    if (!bytes.endsWith(QByteArray::fromStdString("/" + PageName(i + 1)))) std::abort();
  }
  return listing;
}

void Report(benchmark::State& state, double longest_stall_s, double first_rows_s) {
  state.counters["longest_stall_ms"] = longest_stall_s * 1000;
  state.counters["first_rows_ms"] = first_rows_s * 1000;
}

std::unique_ptr<QTreeView> NewView(FolderModel& model) {
  auto view = std::make_unique<QTreeView>();
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setSortingEnabled(true);
  view->header()->setSortIndicator(FolderModel::kNameColumn, Qt::AscendingOrder);
  view->setModel(&model);
  view->resize(900, 600);
  view->show();
  return view;
}

void BM_ListFolder(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const std::string& folder = FolderOf(entries);
  double stall = 0, first = 0;
  for (auto _ : state) {
    FolderModel model;
    const Listing listing = List(model, nullptr, folder, entries);
    state.SetIterationTime(listing.all_rows_s);
    stall = std::max(stall, listing.longest_stall_s);
    first = std::max(first, listing.first_rows_s);
  }
  Report(state, stall, first);
}
BENCHMARK(BM_ListFolder)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListFolderInView(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const std::string& folder = FolderOf(entries);
  double stall = 0, first = 0;
  for (auto _ : state) {
    FolderModel model;
    const std::unique_ptr<QTreeView> view = NewView(model);
    const Listing listing = List(model, view.get(), folder, entries);
    state.SetIterationTime(listing.all_rows_s);
    stall = std::max(stall, listing.longest_stall_s);
    first = std::max(first, listing.first_rows_s);
  }
  Report(state, stall, first);
}
BENCHMARK(BM_ListFolderInView)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReenterFolder(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const std::string& folder = FolderOf(entries);
  FolderModel model;
  const std::unique_ptr<QTreeView> view = NewView(model);
  List(model, view.get(), folder, entries);
  const std::string elsewhere = fs::temp_directory_path().string();
  double stall = 0, first = 0;
  for (auto _ : state) {
    view->setRootIndex(model.SetRootPath(elsewhere));
    const Listing listing = List(model, view.get(), folder, entries);
    state.SetIterationTime(listing.first_rows_s);
    stall = std::max(stall, listing.longest_stall_s);
    first = std::max(first, listing.first_rows_s);
  }
  Report(state, stall, first);
}
BENCHMARK(BM_ReenterFolder)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  const int result = folivant::bench::OffscreenBenchmarkMain(argc, argv);
  folivant::bench::RemoveLargeFolders();
  return result;
}
