#pragma once
// The main window's side of opening documents: the page list over the
// resource window's hidden list, and the window interface of the opening
// engine over frmMain. The engine's queued-display handler runs on the
// window's timer timerVerImagEncoladas.
//
// Several services belong to parts of the program that come later; until
// they are in place their calls do the least that keeps the engine's
// promises (each says so below): the page imaging (viewing, going to a
// page, the page cache), full screen and the PDF import. The reading
// position and rating go through the window's services.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "containers/opening_engine.h"
#include "containers/opening_state.h"
#include "containers/opening_window.h"
#include "containers/page_list_control.h"
#include "imaging/page_cache.h"
#include "imaging/page_filters.h"
#include "imaging/page_loading.h"
#include "imaging/page_viewer.h"
#include "imaging/spread_detection.h"
#include "mainwindow/command_table.h"
#include "mainwindow/container_look.h"
#include "mainwindow/opening_gate.h"
#include "mainwindow/page_wait.h"
#include "mainwindow/shown_page_name.h"

class QListWidget;

namespace folivant {

class DialogLaunchers;
class DocumentListCommands;
class ListBox;
class MainWindowCommands;
class MainWindowSideList;
class MainWindowViewer;
class OpenCommands;
class PageOutputCommands;
class RotationCommands;
class frmMain;

// One row of the side page list per page (mainwindow/side_page_list_text.h),
// each naming its page as `shown_name` gives; without it, as listed. True
// when the pages come from more than one folder, so that the rows carry
// their folders: the window keeps it in frmMain::b_show_last_folder, and
// extracted pages carry their folders in their names too.
bool FillSidePageList(QListWidget& list, const PageListControl& pages, const PageNamer& shown_name = {});
// After a reorder or after rows left: rewrites only the rows whose text
// changed; rows are neither added nor removed.
void RefreshSidePageList(QListWidget& list, const PageListControl& pages, const PageNamer& shown_name = {});
// Takes rows first_row .. first_row + how_many - 1 (those that exist) out
// of the list in one step; the other rows stay as they are, texts and
// selection included.
void RemoveSidePageListRows(QListWidget& list, int first_row, int how_many);

// PageList: the resource window's ListFilesToLoad, looked up at each call
// so that it follows the resource window loaded at the time.
class ResourcePageList final : public PageListControl {
 public:
  void Clear() override;
  void AddItem(const std::string& item) override;
  void InsertItem(int index, const std::string& item) override;
  void RemoveItem(int index) override;
  int ListCount() const override;
  std::string List(int index) const override;
  std::string Tag() const override;
  void SetTag(const std::string& tag) override;
  std::vector<std::string> Items() const override;
  void SetItems(const std::vector<std::string>& items) override;

 private:
  static ListBox& Pages();
};

class MainWindowOpening final : public OpeningWindow {
 public:
  // Becomes `engine`'s window and runs its queued-display handler on the
  // window's timer; `state` is the shared state the engine works on. The
  // viewer shows the pages of `pages` through the program's page cache,
  // extracting with the engine's back-ends; `services` are its outside
  // services (pre-extraction, spread detection).
  MainWindowOpening(frmMain& window, OpeningEngine& engine, PageListControl& pages,
                    OpeningState state = ProgramOpeningState(), ViewerServices services = {});
  ~MainWindowOpening() override;
  MainWindowOpening(const MainWindowOpening&) = delete;
  MainWindowOpening& operator=(const MainWindowOpening&) = delete;

  MousePointer MainPointer() const override;
  void SetMainPointer(MousePointer pointer) override;
  MousePointer PagePointer() const override;
  void SetPagePointer(MousePointer pointer) override;

  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  bool FullScreen() const override;
  void menuFullScreen_Click() override;
  bool Minimised() const override;
  void Maximise() override;
  void TakeFocus() override;
  void BringMainWindowToFront() override;
  void Yield() override;

  bool ShowFileInfoChecked() const override;
  void ShowDescription(const DescriptionWindowText& text) override;

  bool DoublePageChecked() const override;
  void menuDoublePage_Click() override;
  void DisableDoublePageCommands() override;
  void menuVerAmbos_Click() override;
  void DisableSlideShowInterval() override;
  bool AutoShowChecked() const override;
  void menuAutoShow_Click() override;

  bool QueueTimerRunning() const override;
  void RestartQueueTimer(int interval_ms) override;
  void StopQueueTimer() override;
  void SetPointerHidingTimerEnabled(bool enabled) override;

  void ShowSidePageList(const PageListControl& pages) override;
  void AddRecent(const std::string& path) override;

  void SaveRememberedPage() override;
  void UpdateAutomaticRating() override;
  void OpenViewingSession(int page, bool skip_preload) override;
  void GoToPage(int page) override;
  void RenumberCacheOnInsert(int page) override;
  bool ShowPdfImport() override;
  void StartNewInstance(const std::string& path) override;
  void StopDocumentWork() override;
  void CloseDocument() override;
  void HoldDocumentWork(bool hold) override;
  // Asked through the gate, as an open's own step.
  Asked AskOffThread(const std::string& path, std::function<void()> question) override;

  // Opens `path` from this window at `page`, as the document lists and
  // the library's bookmarks do.
  void OpenDocumentAt(const std::string& path, int page);

  // The viewer of the window's documents, and its page loading (whose
  // find_cached_page hook the pre-extraction fills).
  PageViewer& Viewer() { return *viewer_; }
  MainWindowViewer& ViewerSide() { return *viewer_window_; }
  // The reading commands run by the window's menu items.
  MainWindowCommands& Commands() { return *commands_; }
  // The commands that turn pages and save turned pages.
  RotationCommands& Rotation() { return *rotation_; }
  // The side page list's commands and mouse.
  MainWindowSideList& SideList() { return *side_list_; }
  // The recent documents, bookmarks and reading-position switches.
  DocumentListCommands& DocumentLists() { return *document_lists_; }
  // The commands that only open one window or box.
  DialogLaunchers& Launchers() { return *launchers_; }
  // Extracting, printing and copying the pages on view.
  PageOutputCommands& PageOutput() { return *page_output_; }
  // The page at which the container `path` was left: 1 unless remembering
  // positions is on and the position list knows it.
  int GetRememberedPage(const std::string& path) const;
  PageLoadEnvironment& PageLoading() { return loading_; }
  // The page list of the document on view.
  PageListControl& Pages() { return pages_; }
  // The open commands, drag and drop, and the previous and next container.
  OpenCommands& Open() { return *open_; }
  // Where every open of this window asks about its path first.
  OpeningGate& Gate() { return *gate_; }

  // Connects the viewer to the program's pre-extraction (start, and the
  // page loader's lookup in its folder) and to the spread detection over
  // this window's page list, pointers and stacked-pages menu. Tests that
  // leave it out run the viewer without either.
  void UseProgramServices();

  // The line jump down the shown page: the one the keyboard, the mouse
  // action and the slide show all run (the SaltoDeLinea step).
  void SaltoDeLinea();

  // The run's palette (PaletteMode); a new one reaches the page filters at
  // once, so the next page loaded uses it.
  int PaletteMode() const;
  void SetPaletteMode(int mode);

  // A change of the container on view has been noticed and not yet handed
  // to the engine: its handling is queued, or waits for a modal window or
  // a page change to end.
  bool DocumentChangeWaiting() const { return *changes_waiting_ > 0; }

 private:
  std::string Text(const char* key) const;
  // Hands a change of the container on view to the engine, once no modal
  // window is open.
  void HandleDocumentChange();
  // Gives the window's keyboard the document's page count, page changes,
  // scroll units and folder-scan stop.
  void ConnectKeyboard();

  QPointer<frmMain> window_;
  OpeningEngine& engine_;
  // The engine's door while this window is the engine's.
  std::unique_ptr<OpeningGate> gate_;
  // The viewer's look at the container on view, asked on a worker.
  std::unique_ptr<ContainerLook> container_look_;
  // The viewer's wait for a page the workers prepare.
  std::unique_ptr<PageWait> page_wait_;
  // The context of the change notices posted to the interface thread: a
  // notice left when this object goes is dropped with it.
  std::unique_ptr<QObject> notice_context_;
  // The changes noticed and not yet handed to the engine; counted on the
  // thread that notices one, which may be a page worker.
  std::shared_ptr<std::atomic<int>> changes_waiting_ = std::make_shared<std::atomic<int>>(0);
  // Raised to end the spread scan under way.
  std::shared_ptr<unsigned> spread_scans_ = std::make_shared<unsigned>(0);
  // Stops the program's background pre-extraction (UseProgramServices).
  std::function<void()> stop_pre_extraction_;
  PageListControl& pages_;
  OpeningState state_;
  // The name shown for a page of the document open now.
  PageNamer shown_name_;
  QMetaObject::Connection timer_connection_;
  // The viewer and what it loads pages with; the filter context keeps one
  // set of filter buffers for every page.
  std::unique_ptr<MainWindowViewer> viewer_window_;
  PageFilterBuffers filter_buffers_;
  std::unique_ptr<PageFilterContext> filter_context_;
  PageLoadEnvironment loading_;
  std::unique_ptr<PageCacheEnvironment> cache_env_;
  std::unique_ptr<PageViewer> viewer_;
  // The page list as the spread detection reads it, and its environment.
  std::unique_ptr<PageListOf<PageListControl>> spread_pages_;
  std::unique_ptr<SpreadScanEnvironment> spread_scan_;
  std::unique_ptr<MainWindowCommands> commands_;
  std::unique_ptr<RotationCommands> rotation_;
  std::unique_ptr<MainWindowSideList> side_list_;
  std::unique_ptr<OpenCommands> open_;
  std::unique_ptr<DocumentListCommands> document_lists_;
  std::unique_ptr<DialogLaunchers> launchers_;
  std::unique_ptr<PageOutputCommands> page_output_;
  // The reading commands bound in the window's command table.
  std::unique_ptr<CommandTable::Scope> bindings_;
};

}  // namespace folivant
