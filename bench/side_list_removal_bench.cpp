// Pages leaving a shown side page list: a folder of 4,000 pictures that
// vanished while it was open, met by the next page change.
//   build/<rel>/bench/side_list_removal_bench
// Goal: at most 100 ms for the 4,000 pages.
// - BM_VanishedFolderPageChange: the real main window (offscreen, shown,
//   the side list visible and filled with the 4,000 pictures, page 1 on
//   screen); page 1 shown again (forceRedraw) finds no picture left, so
//   every page leaves the page list and the side list one after the other,
//   and the page change gives up. The figure is that whole page change; refilling the lists
//   for the next round is outside the timing.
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

void BM_VanishedFolderPageChange(benchmark::State& state) {
  int argc = 1;
  char name[] = "side_list_removal_bench";
  char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  ConfigStore store;
  ConfigGlobals globals;
  MouseActionTables mouse;
  BenchValidationEnvironment environment;
  ValidateConfigLines(store.ConfigLines, globals, mouse, environment);
  store.ConfigLines[CfgFirstPageAlone] = "1";
  store.ConfigLines[CfgTransitionType] = "0";
  RunFolders folders;
  MainWindowContext context;
  context.store = &store;
  context.folders = &folders;
  frmMain window(context);
  window.Form_Load();
  window.resize(1600, 1000);
  window.show();
  window.Item("menuVerAmbos")->setChecked(true);
  window.SidePanel().FP_Mostrar();
  QApplication::processEvents();

  // A folder that is gone: none of its pictures can be loaded.
  std::vector<std::string> entries;
  for (int i = 1; i <= kPictures; ++i) {
    char picture[64];
    std::snprintf(picture, sizeof picture, "/vanished/scans/page %04d.jpg", i);
    entries.push_back(picture);
  }
  // The program's page list: the resource window's hidden list.
  ResourcePageList pages;
  pages.SetTag("/vanished/scans");
  int kind = kDocumentImages;
  int current = 1;
  int second = -1;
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
  OpeningEngine engine(std::move(parts));
  auto opening = std::make_unique<MainWindowOpening>(window, engine, pages, opening_state);
  GetViewerGlobals().DocumentShownBefore = true;
  GetViewerGlobals().TryMeChecked = true;
  PageViewer& viewer = opening->Viewer();
  QListWidget& list = *window.List_FP;

  for (auto _ : state) {
    state.PauseTiming();
    pages.SetItems(entries);
    current = 1;
    second = -1;
    FillSidePageList(list, pages);
    list.item(0)->setSelected(true);
    QApplication::processEvents();
    state.ResumeTiming();
    Check(!viewer.GoToPage(1, 0, false, false, /*forceRedraw=*/true), "a page of the vanished folder was shown");
    state.PauseTiming();
    Check(pages.ListCount() == 0 && list.count() == 0, "pages were left in the lists");
    state.ResumeTiming();
  }
  opening.reset();
}
BENCHMARK(BM_VanishedFolderPageChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
