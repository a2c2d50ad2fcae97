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

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "app/document_state.h"
#include "app/mouse_actions.h"
#include "containers/opening_engine.h"
#include "imaging/page_viewer.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_side_panel.h"
#include "mainwindow/main_window_viewer.h"

namespace {

using namespace folivant;

constexpr int kPictures = 4000;

class BenchValidationEnvironment : public ConfigValidationEnvironment {
 public:
  std::string CommonFontName() override { return "DejaVu Sans"; }
};

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "side_list_removal_bench: %s\n", what);
  std::abort();
}

// The real window with a document of kPictures pictures whose folder is
// gone, the side list shown.
struct VanishedFolder {
  VanishedFolder() {
    ValidateConfigLines(store.ConfigLines, globals, mouse, environment);
    store.ConfigLines[CfgFirstPageAlone] = "1";
    store.ConfigLines[CfgTransitionType] = "0";
    context.store = &store;
    context.folders = &folders;
    window = std::make_unique<frmMain>(context);
    window->Form_Load();
    window->resize(1600, 1000);
    window->show();
    window->Item("menuVerAmbos")->setChecked(true);
    window->SidePanel().FP_Mostrar();
    QApplication::processEvents();

    for (int i = 1; i <= kPictures; ++i) {
      char picture[64];
      std::snprintf(picture, sizeof picture, "/vanished/scans/page %04d.jpg", i);
      entries.push_back(picture);
    }
    pages.SetTag("/vanished/scans");
    OpeningState opening_state = ProgramOpeningState();
    opening_state.DocumentKind = &kind;
    opening_state.CurrentPage = &current;
    opening_state.SecondPage = &second;
    opening_state.store = &store;
    opening_state.globals = &globals;
    opening_state.folders = &folders;
    OpeningEngineParts parts;
    parts.state = opening_state;
    parts.page_list = &pages;
    engine = std::make_unique<OpeningEngine>(std::move(parts));
    opening = std::make_unique<MainWindowOpening>(*window, *engine, pages, opening_state);
    GetViewerGlobals().DocumentShownBefore = true;
    GetViewerGlobals().TryMeChecked = true;
  }
  ~VanishedFolder() { opening.reset(); }

  // Both lists hold every picture again, page 1 selected.
  void Refill() {
    pages.SetItems(entries);
    current = 1;
    second = -1;
    QListWidget& list = *window->List_FP;
    FillSidePageList(list, pages);
    list.item(0)->setSelected(true);
    QApplication::processEvents();
  }
  void CheckEmpty() {
    Check(pages.ListCount() == 0 && window->List_FP->count() == 0, "pages were left in the lists");
  }

  ConfigStore store;
  ConfigGlobals globals;
  MouseActionTables mouse;
  BenchValidationEnvironment environment;
  RunFolders folders;
  MainWindowContext context;
  std::unique_ptr<frmMain> window;
  std::vector<std::string> entries;
  // The program's page list: the resource window's hidden list.
  ResourcePageList pages;
  int kind = kDocumentImages;
  int current = 1;
  int second = -1;
  std::unique_ptr<OpeningEngine> engine;
  std::unique_ptr<MainWindowOpening> opening;
};

QApplication& Application() {
  static int argc = 1;
  static char name[] = "side_list_removal_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

void BM_RemoveVanishedPagesFromShownList(benchmark::State& state) {
  Application();
  VanishedFolder folder;
  MainWindowViewer& side = folder.opening->ViewerSide();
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
  Application();
  VanishedFolder folder;
  PageViewer& viewer = folder.opening->Viewer();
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
