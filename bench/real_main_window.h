#pragma once
// The real main window of the whole-window benchmarks: offscreen, shown at
// 1600 x 1000 with the page fitted whole (menuVerAmbos), its configuration
// validated as at start-up (first page alone, no transition, no native
// double pages), and the window's side of opening and viewing a document
// whose pages `pages` lists, read through `backends` (indexed by
// ContainerFormat; none by default). A QApplication must exist.
#include <QAction>
#include <QApplication>
#include <array>
#include <memory>
#include <string>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "app/document_state.h"
#include "app/mouse_actions.h"
#include "containers/opening_engine.h"
#include "containers/page_list_control.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_opening.h"

namespace folivant::bench {

class BenchValidationEnvironment : public ConfigValidationEnvironment {
 public:
  std::string CommonFontName() override { return "DejaVu Sans"; }
};

struct RealMainWindow {
  // A document of kind `kind` (DocumentKind) that nothing shows yet.
  RealMainWindow(PageListControl& pages, int kind, const std::array<ContainerBackend*, 4>& backends = {})
      : kind(kind) {
    ValidateConfigLines(store.ConfigLines, globals, mouse, environment);
    store.ConfigLines[CfgFirstPageAlone] = "1";
    store.ConfigLines[CfgNativeDoublePages] = "0";
    store.ConfigLines[CfgTransitionType] = "0";
    context.store = &store;
    context.folders = &folders;
    window = std::make_unique<frmMain>(context);
    window->Form_Load();
    window->resize(1600, 1000);
    window->show();
    QApplication::processEvents();
    window->Item("menuVerAmbos")->setChecked(true);

    OpeningState opening_state = ProgramOpeningState();
    opening_state.DocumentKind = &this->kind;
    opening_state.CurrentPage = &current;
    opening_state.SecondPage = &second;
    opening_state.store = &store;
    opening_state.globals = &globals;
    opening_state.folders = &folders;
    OpeningEngineParts parts;
    parts.state = opening_state;
    parts.page_list = &pages;
    parts.backends = backends;
    engine = std::make_unique<OpeningEngine>(std::move(parts));
    opening = std::make_unique<MainWindowOpening>(*window, *engine, pages, opening_state);
    GetViewerGlobals().DocumentShownBefore = true;
    GetViewerGlobals().TryMeChecked = true;
  }
  ~RealMainWindow() { opening.reset(); }
  RealMainWindow(const RealMainWindow&) = delete;
  RealMainWindow& operator=(const RealMainWindow&) = delete;

  ConfigStore store;
  ConfigGlobals globals;
  MouseActionTables mouse;
  BenchValidationEnvironment environment;
  RunFolders folders;
  MainWindowContext context;
  std::unique_ptr<frmMain> window;
  int kind;
  int current = -1;
  int second = -1;
  std::unique_ptr<OpeningEngine> engine;
  std::unique_ptr<MainWindowOpening> opening;
};

}  // namespace folivant::bench
