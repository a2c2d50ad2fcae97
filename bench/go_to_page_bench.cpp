// GoToPage to a page already in the page cache, without transition, on a
// 1,000-page container: the whole page change on the interface thread
// (pairing, slot look-ups, caption, menus, side list selection, preload
// look-ups, freeing) with a window that draws nothing.
//   build/<rel>/bench/go_to_page_bench
// Goal: at most 5 ms per call.
// - BM_GoToCachedPage: back and forth between pages 500 and 501, neither
//   preloading nor freeing (skipPreload), both pages cached.
// - BM_GoToCachedPageWithNeighbours: page 500 shown again with forceRedraw,
//   its neighbours 499 and 501 cached, so the preload and freeing passes
//   run and find everything in place.
// - BM_GoToCachedPageCountingSpreads: the same with spread detection on and
//   ten known spreads before the page, so the pairing counts them over the
//   500 entries before it.
// - BM_GoToCachedPageRealWindow: the real main window (offscreen, shown,
//   its updates switched off so that no paint event is made or processed
//   inside the timing) between pages 500 and 501: the whole page change with
//   the real ShowPages: the layout at fit both, the repaint's bookkeeping,
//   the scroll bars and the one yield to the message loop. Drawing is
//   measured by page_view_bench.
// - BM_NextCachedPageDrawnRealWindow: the same page change followed by the
//   page view's paint of the new page (its scaled copy made and drawn): a
//   cached page turn as the reader sees it.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "containers/page_list_control.h"
#include "imaging/page_viewer.h"

#include <QApplication>

#include "bench/real_main_window.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_opening.h"
#include "viewer/page_view.h"

namespace {

using namespace folivant;

// A window that answers and records nothing.
class QuietWindow final : public ViewerWindow {
 public:
  QuietWindow(const PageCacheArray& cache, ViewingState& state) : cache_(cache), state_(state) {}
  bool Closed() const override { return false; }
  bool ItemChecked(std::string_view) const override { return false; }
  void SetItemChecked(std::string_view, bool) override {}
  void SetItemEnabled(std::string_view, bool) override {}
  void SetButtonEnabled(std::string_view, bool) override {}
  void SetButtonActive(std::string_view, bool) override {}
  MousePointer Pointer() const override { return MousePointer::Default; }
  void SetPointer(MousePointer) override {}
  std::string Caption() const override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::string GetFileNameCaption(int first, int) const override {
    return "comic.cbz - " + std::to_string(first) + "/1000";
  }
  void SetFrmMainCaption(const std::string& caption, bool, int, int) override { caption_ = caption; }
  void FP_CargarListBox() override {}
  void RemoveSidePageRows(int, int) override {}
  void FP_ActualizarListBox() override {}
  void SelectSidePages(int, int) override {}
  bool SidePanelVisible() const override { return false; }
  void FP_Mostrar() override {}
  ScrollPosition VScroll() const override { return {10, 100}; }
  ScrollPosition HScroll() const override { return {0, 0}; }
  void SetScrollBarsEnabled(bool) override {}
  bool FullScreen() const override { return false; }
  void menuFullScreen_Click() override {}
  void UpdateFullScreenPageNumber() override {}
  void FocusHolderTakesFocus() override {}
  void TryMe(int) override {}
  void menuAutoShow_Click() override {}
  void RestartSlideShowTimer() override {}
  void ShowMessage(const std::string&, const std::string&) override {}
  std::string Text(std::string_view key) const override { return std::string(key); }
  void FlashMainWindow() override {}
  void PauseWithEvents(double) override {}
  void ShowPages(int slot1, int slot2, bool, bool, bool, const TransitionOverride&) override { RecordShownSlots(cache_, slot1, slot2, state_); }
  void UpdateMenuReduceMargin() override {}
  void CaptionOpenImageItem() override {}
  void UpdateToolbarSaveButton(bool, bool) override {}
  void SizeControlBar() override {}
  void MeterfrmControles() override {}
  void ResetPrintSettings() override {}
  void ResetLayoutBusy() override {}

 private:
  const PageCacheArray& cache_;
  ViewingState& state_;
  std::string caption_;
};

// A 1,000-page container whose pages are never extracted: every page the
// benchmark shows is put into the cache beforehand.
struct Setup {
  Setup() {
    for (int i = 1; i <= 1000; ++i) pages.items.push_back("scans/page " + std::to_string(i) + ".jpg");
    pages.tag = "/books/comic.cbz";
    state.DocumentKind = &kind;
    state.CurrentPage = &current;
    state.SecondPage = &second;
    state.globals = &globals;
    state.folders = &folders;
    state.store = &config;
    state.viewer = &viewer_globals;
    config.ConfigLines[CfgFirstPageAlone] = "1";
    config.ConfigLines[CfgNativeDoublePages] = "0";
    viewer_globals.TryMeChecked = true;
    PageViewerParts parts;
    parts.window = &window;
    parts.pages = &pages;
    parts.cache = &cache;
    parts.cache_env = &cache_env;
    parts.state = state;
    parts.services.path_exists = [](const std::string&) { return true; };
    parts.services.is_double_page_spread = [](double ratio) { return ratio > 1.2; };
    viewer.emplace(std::move(parts));
  }

  // Puts `page` into slot `slot` as a 1,988 x 3,056 page (a scanned comic
  // page), as a load would leave it.
  void Cache(int slot, int page) {
    PictureCache& entry = cache[static_cast<std::size_t>(slot)];
    entry.Init(static_cast<std::int16_t>(slot + 1));
    entry.mPictureData = QImage(1988, 3056, QImage::Format_RGB32);
    entry.mPictureData.fill(Qt::white);
    entry.mPagNumber = static_cast<std::int16_t>(page);
    entry.mSizeRatio = 1988.0 / 3056.0;
  }

  VectorPageList pages;
  int kind = kDocumentContainer;
  int current = -1;
  int second = -1;
  ConfigGlobals globals;
  RunFolders folders;
  ConfigStore config;
  ViewerGlobals viewer_globals;
  ViewingState state;
  PageCacheArray cache;
  PageLoadEnvironment loading;
  PageCacheEnvironment cache_env{loading, nullptr};
  QuietWindow window{cache, state};
  std::optional<PageViewer> viewer;
};

void Check(bool shown, const char* what) {
  if (shown) return;
  std::fprintf(stderr, "%s: GoToPage failed\n", what);
  std::abort();
}

void BM_GoToCachedPage(benchmark::State& state) {
  Setup setup;
  setup.Cache(0, 500);
  setup.Cache(1, 501);
  int page = 500;
  for (auto _ : state) {
    Check(setup.viewer->GoToPage(page, 0, false, false, false, false, false, true, false) && setup.current == page,
          "cached page");
    page = page == 500 ? 501 : 500;
  }
}
BENCHMARK(BM_GoToCachedPage)->Unit(benchmark::kMicrosecond);

void RunWithNeighbours(benchmark::State& state, bool spreads) {
  Setup setup;
  setup.Cache(0, 499);
  setup.Cache(1, 500);
  setup.Cache(2, 501);
  if (spreads) {
    setup.config.ConfigLines[CfgNativeDoublePages] = "1";
    for (int i = 1; i <= 10; ++i) setup.viewer_globals.KnownSpreadPages[setup.pages.items[static_cast<std::size_t>(i * 40)]] = 1;
  }
  for (auto _ : state) {
    Check(setup.viewer->GoToPage(500, 0, false, false, true, false, false, false, false), "page with neighbours");
  }
  // Everything was found in place: nothing was freed or loaded.
  int held = 0;
  for (const PictureCache& slot : setup.cache) held += slot.mPagNumber != -1;
  Check(setup.current == 500 && held == 3, "page with neighbours");
}

void BM_GoToCachedPageWithNeighbours(benchmark::State& state) { RunWithNeighbours(state, false); }
BENCHMARK(BM_GoToCachedPageWithNeighbours)->Unit(benchmark::kMicrosecond);

void BM_GoToCachedPageCountingSpreads(benchmark::State& state) { RunWithNeighbours(state, true); }
BENCHMARK(BM_GoToCachedPageCountingSpreads)->Unit(benchmark::kMicrosecond);

// The page change through the real window; `drawn` also paints the page
// view at once (a synchronous repaint of the new pages into the window's
// backing store), so the figure is the page turn as the reader sees it.
void GoToCachedPageInRealWindow(benchmark::State& state, bool drawn) {
  int argc = 1;
  char name[] = "go_to_page_bench";
  char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  VectorPageList pages;
  for (int i = 1; i <= 1000; ++i) pages.items.push_back("scans/page " + std::to_string(i) + ".jpg");
  pages.tag = "/books/comic.cbz";
  bench::RealMainWindow real(pages, kDocumentContainer);
  frmMain& window = *real.window;
  const int& current = real.current;
  PageCacheArray& cache = PageCache();
  for (int slot = 0; slot < 2; ++slot) {
    PictureCache& entry = cache[static_cast<std::size_t>(slot)];
    entry.Init(static_cast<std::int16_t>(slot + 1));
    entry.mPictureData = QImage(1988, 3056, QImage::Format_RGB32);
    entry.mPictureData.fill(Qt::white);
    entry.mPagNumber = static_cast<std::int16_t>(500 + slot);
    entry.mSizeRatio = 1988.0 / 3056.0;
  }
  PageViewer& viewer = real.opening->Viewer();
  viewer.Services().path_exists = [](const std::string&) { return true; };
  // One page change outside the timing draws the first page.
  Check(viewer.GoToPage(500, 0, false, false, false, false, false, true, false), "real window");
  QApplication::processEvents();
  if (!drawn) window.setUpdatesEnabled(false);
  int page = 501;
  for (auto _ : state) {
    Check(viewer.GoToPage(page, 0, false, false, false, false, false, true, false) && current == page, "real window");
    if (drawn) window.ImageVisible->repaint();
    page = page == 500 ? 501 : 500;
  }
  window.setUpdatesEnabled(true);
  real.opening.reset();
  for (PictureCache& entry : cache) entry.Reset();
}
void BM_GoToCachedPageRealWindow(benchmark::State& state) { GoToCachedPageInRealWindow(state, false); }
BENCHMARK(BM_GoToCachedPageRealWindow)->Unit(benchmark::kMicrosecond);

void BM_NextCachedPageDrawnRealWindow(benchmark::State& state) { GoToCachedPageInRealWindow(state, true); }
BENCHMARK(BM_NextCachedPageDrawnRealWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
