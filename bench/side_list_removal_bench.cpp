// Pages leaving a shown side page list: a folder of 4,000 pictures that
// vanished while it was open, met by the next page change.
//   build/<rel>/bench/side_list_removal_bench
// Goal: at most 100 ms for taking the 4,000 pages out of the lists.
// - BM_RemoveVanishedPagesFromShownList: the real main window (offscreen,
//   shown, the side list visible and filled with the 4,000 pictures); the
//   window calls the viewer makes for them, one page at a time: the entry
//   leaves the page list and its row the side list; then the rows left are
//   renumbered once.
// - BM_VanishedFolderPageChange: the same window with page 1 shown again
//   (forceRedraw), which finds no picture left, so every page leaves the
//   lists one after the other and the page change gives up. Beside the
//   removals it tries to load each page and puts each one's name into the
//   window caption while it tries.
// Refilling the lists for the next round is outside the timing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/real_main_window.h"
#include "imaging/page_viewer.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_side_panel.h"
#include "mainwindow/main_window_viewer.h"
#include "bench/offscreen_application.h"

namespace {

using namespace folivant;

constexpr int kPictures = 4000;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "side_list_removal_bench: %s\n", what);
  std::abort();
}

// The real window with a document of kPictures pictures whose folder is
// gone, the side list shown.
struct VanishedFolder {
  VanishedFolder() {
    for (int i = 1; i <= kPictures; ++i) {
      char picture[64];
      std::snprintf(picture, sizeof picture, "/vanished/scans/page %04d.jpg", i);
      entries.push_back(picture);
    }
    pages.SetTag("/vanished/scans");
    real.window->SidePanel().FP_Mostrar();
    QApplication::processEvents();
  }

  // Both lists hold every picture again, page 1 shown and selected.
  void Refill() {
    pages.SetItems(entries);
    real.current = 1;
    real.second = -1;
    QListWidget& list = *real.window->List_FP;
    FillSidePageList(list, pages);
    list.item(0)->setSelected(true);
    QApplication::processEvents();
  }
  void CheckEmpty() {
    Check(pages.ListCount() == 0 && real.window->List_FP->count() == 0, "pages were left in the lists");
  }

  std::vector<std::string> entries;
  // The program's page list: the resource window's hidden list.
  ResourcePageList pages;
  bench::RealMainWindow real{pages, kDocumentImages};
};

void BM_RemoveVanishedPagesFromShownList(benchmark::State& state) {
  bench::OffscreenApplication();
  VanishedFolder folder;
  MainWindowViewer& side = folder.real.opening->ViewerSide();
  for (auto _ : state) {
    state.PauseTiming();
    folder.Refill();
    state.ResumeTiming();
    for (int i = 0; i < kPictures; ++i) {
      folder.pages.RemoveItem(0);
      side.RemoveSidePageRows(1, 1);
    }
    side.FP_ActualizarListBox();
    state.PauseTiming();
    folder.CheckEmpty();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemoveVanishedPagesFromShownList)->Unit(benchmark::kMillisecond);

void BM_VanishedFolderPageChange(benchmark::State& state) {
  bench::OffscreenApplication();
  VanishedFolder folder;
  PageViewer& viewer = folder.real.opening->Viewer();
  for (auto _ : state) {
    state.PauseTiming();
    folder.Refill();
    state.ResumeTiming();
    Check(!viewer.GoToPage(1, 0, false, false, /*forceRedraw=*/true), "a page of the vanished folder was shown");
    state.PauseTiming();
    folder.CheckEmpty();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VanishedFolderPageChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
