#include "mainwindow/main_window_opening.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "app/manage_files.h"
#include "app/new_instance.h"
#include "app/product.h"
#include "app/remembered_lists.h"
#include "containers/container_kind.h"
#include "app/window_helpers.h"
#include "containers/pre_extraction.h"
#include "containers/zip_backend.h"
#include "imaging/first_page_head_start.h"
#include "imaging/spread_detection.h"
#include "imaging/viewing_state.h"
#include "mainwindow/command_bindings.h"
#include "mainwindow/dialog_launchers.h"
#include "mainwindow/document_list_commands.h"
#include "mainwindow/frm_file_info_output.h"
#include "mainwindow/frm_main.h"
#include "media/media_strip.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_keyboard.h"
#include "mainwindow/main_window_magnifier.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_scrolling.h"
#include "mainwindow/main_window_services.h"
#include "mainwindow/main_window_side_list.h"
#include "mainwindow/main_window_side_panel.h"
#include "mainwindow/main_window_viewer.h"
#include "mainwindow/open_commands.h"
#include "mainwindow/page_output_commands.h"
#include "mainwindow/rotation_commands.h"
#include "mainwindow/side_page_list_text.h"
#include "platform/shown_text.h"
#include "viewer/page_view.h"
#include "platform/message_box.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/language.h"

namespace folivant {
namespace {

// How often a change of the container on view that waits for a modal
// window or a page change looks again.
constexpr int kModalWaitMs = 200;

MousePointer PointerOf(const QWidget* widget) {
  if (widget == nullptr || !widget->testAttribute(Qt::WA_SetCursor)) return MousePointer::Default;
  switch (widget->cursor().shape()) {
    case Qt::WaitCursor:
      return MousePointer::Hourglass;
    case Qt::ArrowCursor:
      return MousePointer::Arrow;
    default:
      return MousePointer::Default;
  }
}

void SetPointer(QWidget* widget, MousePointer pointer) {
  if (widget == nullptr) return;
  switch (pointer) {
    case MousePointer::Default:
      widget->unsetCursor();
      break;
    case MousePointer::Arrow:
      widget->setCursor(Qt::ArrowCursor);
      break;
    case MousePointer::Hourglass:
      widget->setCursor(Qt::WaitCursor);
      break;
  }
}

// The names the side page list shows, in page order.
std::vector<std::string> ShownNames(const PageListControl& pages, const PageNamer& shown_name) {
  std::vector<std::string> names = pages.Items();
  if (shown_name) {
    for (std::string& name : names) name = shown_name(name);
  }
  return names;
}

}  // namespace

bool FillSidePageList(QListWidget& list, const PageListControl& pages, const PageNamer& shown_name) {
  list.clear();
  QStringList rows;
  const std::vector<std::string> names = ShownNames(pages, shown_name);
  const std::vector<std::string> texts = SidePageRowTexts(names);
  rows.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& text : texts) rows.push_back(platform::ShownText(text));
  list.addItems(rows);
  return EntriesSpanFolders(names);
}

void RefreshSidePageList(QListWidget& list, const PageListControl& pages, const PageNamer& shown_name) {
  const std::vector<std::string> texts = SidePageRowTexts(ShownNames(pages, shown_name));
  const int rows = std::min(list.count(), static_cast<int>(texts.size()));
  for (int row = 0; row < rows; ++row) {
    const QString text = platform::ShownText(texts[static_cast<std::size_t>(row)]);
    if (list.item(row)->text() != text) list.item(row)->setText(text);
  }
}

void RemoveSidePageListRows(QListWidget& list, int first_row, int how_many) {
  const int first = std::max(0, first_row);
  const int end = std::min(list.count(), first_row + how_many);
  if (end > first) list.model()->removeRows(first, end - first);
}

// ---- ResourcePageList ------------------------------------------------------

ListBox& ResourcePageList::Pages() { return Resources().ListFilesToLoad(); }
void ResourcePageList::Clear() { Pages().Clear(); }
void ResourcePageList::AddItem(const std::string& item) { Pages().AddItem(item); }
void ResourcePageList::InsertItem(int index, const std::string& item) { Pages().AddItem(item, index); }
void ResourcePageList::RemoveItem(int index) { Pages().RemoveItem(index); }
int ResourcePageList::ListCount() const { return Pages().ListCount(); }
std::string ResourcePageList::List(int index) const { return Pages().List(index); }
std::string ResourcePageList::Tag() const { return Pages().Tag(); }
void ResourcePageList::SetTag(const std::string& tag) { Pages().SetTag(tag); }
std::vector<std::string> ResourcePageList::Items() const { return Pages().Items(); }
void ResourcePageList::SetItems(const std::vector<std::string>& items) { Pages().SetItems(items); }

// ---- MainWindowOpening -------------------------------------------------------

MainWindowOpening::MainWindowOpening(frmMain& window, OpeningEngine& engine, PageListControl& pages,
                                     OpeningState state, ViewerServices services)
    : window_(&window), engine_(engine), gate_(std::make_unique<OpeningGate>(&window)), pages_(pages), state_(state) {
  engine_.SetDoor([this](const std::string& path, std::function<void()> open) {
    // A path handed over by another launch raises the window when it
    // opens. One that waits behind another open runs after the hand-off
    // has cleared its mark, so it takes the mark along; a queued picture
    // keeps it until the queued-pictures timer shows it, as the hand-off
    // itself leaves it.
    bool* const mark = state_.DocumentFromOtherInstance;
    const bool handed_over = mark != nullptr && *mark;
    const QPointer<QTimer> queue_timer = window_ ? window_->timerVerImagEncoladas : nullptr;
    gate_->Admit(path, [mark, handed_over, queue_timer, open = std::move(open)] {
      if (!handed_over || *mark) {
        open();
        return;
      }
      *mark = true;
      open();
      if (!queue_timer || !queue_timer->isActive()) *mark = false;
    });
  });
  shown_name_ = [this](const std::string& listed_name) {
    return ShownPageName(listed_name, *state_.DocumentKind, state_.details->ContainerFormat);
  };
  ViewingState viewing;
  viewing.DocumentKind = state_.DocumentKind;
  viewing.CurrentPage = state_.CurrentPage;
  viewing.SecondPage = state_.SecondPage;
  viewing.globals = state_.globals;
  viewing.folders = state_.folders;
  viewing.store = state_.store;
  viewing.viewer = &GetViewerGlobals();
  viewer_window_ = std::make_unique<MainWindowViewer>(window, *this, pages_, PageCache(), viewing, *state_.OpenPdfPath,
                                                      shown_name_);
  filter_context_.reset(new PageFilterContext{*state_.store, *viewer_window_, *window.Context().catalogue,
                                              ProgramFilterLibrary(), state_.globals->PaletteMode,
                                              *state_.DocumentKind, pages_.Tag(), &filter_buffers_});
  loading_.backends = engine_.Backends();
  // ZIP pages are extracted on the page workers, each with a copy of the
  // document reader's directory.
  if (ExtractsWithDocumentReader(loading_.backends[static_cast<std::size_t>(ContainerFormat::Zip)]))
    loading_.zip_directory = [] { return DocumentZipDirectory(); };
  loading_.run_work_folder = &state_.folders->RunWorkFolder;
  loading_.config = state_.store;
  loading_.filters = filter_context_.get();
  loading_.library = &ProgramFilterLibrary();
  cache_env_.reset(new PageCacheEnvironment{loading_, viewer_window_.get()});
  PageViewerParts parts;
  parts.window = viewer_window_.get();
  parts.pages = &pages_;
  parts.cache = &PageCache();
  parts.cache_env = cache_env_.get();
  parts.state = viewing;
  parts.services = std::move(services);
  viewer_ = std::make_unique<PageViewer>(std::move(parts));
  // Pages are decoded, turned and filtered by the page workers, so a page
  // turn never waits for its neighbours.
  viewer_->PreparePagesOnWorkers(true);

  commands_ = std::make_unique<MainWindowCommands>(window, *this, pages_, viewing, engine_.Handle());
  rotation_ = std::make_unique<RotationCommands>(window, *this, pages_, viewing);
  side_list_ = std::make_unique<MainWindowSideList>(window, *viewer_, pages_, *state_.pictures,
                                                    commands_->Magnifier().Lens(), shown_name_, commands_->Dialogs());
  open_ = std::make_unique<OpenCommands>(window, engine_, *gate_, pages_, state_, commands_->Dialogs(),
                                         [this] { return viewer_->ViewingSession(); });
  window.drop_files = [this](const std::vector<std::string>& files) { open_->Form_OLEDragDrop(files); };
  const auto open_here = [this](const std::string& path, int page) { OpenDocumentAt(path, page); };
  const auto remembered_page = [this](const std::string& path) { return GetRememberedPage(path); };
  DocumentListHooks lists;
  lists.open_document = open_here;
  lists.remembered_page = remembered_page;
  lists.ask_first = [this](const std::string& path, std::function<void(bool there)> then) {
    gate_->Ask(path, [then = std::move(then)](const platform::PathExamined& examined) {
      then(examined.kind != platform::PathKind::kMissing);
    });
  };
  lists.document_kind = [this] { return *state_.DocumentKind; };
  lists.current_page = [this] { return *state_.CurrentPage; };
  lists.container_path = [this] { return pages_.Tag(); };
  lists.pdf_path = [this] { return *state_.OpenPdfPath; };
  document_lists_ = std::make_unique<DocumentListCommands>(window, commands_->Dialogs().Handle(), std::move(lists));
  launchers_ = std::make_unique<DialogLaunchers>(window, commands_->Dialogs(),
                                                 DialogLauncherHooks{open_here, remembered_page});
  page_output_ = std::make_unique<PageOutputCommands>(window, *this, commands_->Dialogs());
  bindings_ = std::make_unique<CommandTable::Scope>(window.Table());
  BindReadingCommands(*bindings_, window, *this);

  engine_.SetWindow(this);
  ConnectKeyboard();
  SidePanelViewerHooks side_panel;
  side_panel.reset_magnifier = [this] { commands_->Magnifier().Lens().ResetLupa(); };
  window.SidePanel().SetViewerHooks(std::move(side_panel));
  window.Media().SetResetLupa([this] { commands_->Magnifier().Lens().ResetLupa(); });
  window.scroll_unit = [this](Qt::Orientation orientation) {
    const PageLayoutState& layout = viewer_window_->PageDisplay().Layout().State();
    return orientation == Qt::Vertical ? layout.VerticalScrollUnit : layout.HorizontalScrollUnit;
  };
  window.after_opening = [this, &engine](std::function<void()> then) {
    const bool waiting = engine.RunAfterOpening(std::move(then));
    // A close waits for the open under way: a page that open waits for (on
    // a mount that may never answer) is given up, so that it ends now.
    if (waiting && page_wait_) page_wait_->GiveUp();
    return waiting;
  };
  window.finish_container_work = [&engine] {
    for (ContainerBackend* backend : engine.Backends()) {
      if (backend) backend->FinishBackgroundWork();
    }
  };
  timer_connection_ = QObject::connect(window.timerVerImagEncoladas, &QTimer::timeout, &window,
                                       [&engine] { engine.timerVerImagEncoladas_Timer(); });
  // Whether a page change runs, so that a key given now would be refused:
  // a change looks at its container (and may wait for a page) before it
  // marks itself busy, and refuses another change meanwhile all the same.
  const auto page_change_runs = [this] {
    return GetViewerGlobals().PageChangeBusy || (viewer_ && viewer_->WaitsForPage());
  };
  // A change of the container on view is noticed by the page change that
  // looks at it first, or by whichever extraction meets it first; it is
  // handled on the interface thread, after the event that noticed it, once
  // no modal window (a dialog reading the pages) is open and no page change
  // runs.
  container_look_ = std::make_unique<ContainerLook>(
      &window,
      [&engine](const std::string& path, const std::optional<platform::FileIdentity>& now) {
        return engine.LookAtDocumentAs(path, now);
      },
      page_change_runs);
  viewer_->Services().look_at_container = [this, &engine](const std::string& container) -> std::optional<DocumentLook> {
    // Going away: no page change goes on.
    if (!container_look_) return std::nullopt;
    // A change known already is told at once (again, when its reopen was
    // given up): nothing need be asked of the mount.
    if (engine.DocumentChangeKnown(container)) return engine.LookAtDocumentAs(container, std::nullopt);
    return container_look_->Look(container);
  };
  // A page the workers prepare is waited for with the window answering
  // once it takes more than a moment; Escape gives the page change up.
  page_wait_ = std::make_unique<PageWait>(&window, page_change_runs);
  viewer_->Services().wait_for_page = [this](const std::function<bool()>& ready) {
    // Going away: no page change goes on.
    return page_wait_ && page_wait_->Wait(ready);
  };
  notice_context_ = std::make_unique<QObject>();
  engine.SetChangeNotice([this, context = QPointer<QObject>(notice_context_.get()), waiting = changes_waiting_] {
    ++*waiting;
    QMetaObject::invokeMethod(
        context.data(), [this] { HandleDocumentChange(); }, Qt::QueuedConnection);
  });
}

void MainWindowOpening::HandleDocumentChange() {
  const bool window_gone = !window_ || window_->IsUnloaded();
  // A page change under way (it may have noticed the change itself) ends
  // first, so that the page it goes to is the page opened again.
  if (!window_gone && (QApplication::activeModalWidget() != nullptr || GetViewerGlobals().PageChangeBusy)) {
    QTimer::singleShot(kModalWaitMs, notice_context_.get(), [this] { HandleDocumentChange(); });
    return;
  }
  --*changes_waiting_;
  if (window_gone) return;
  engine_.ReopenChangedDocument();
}

void MainWindowOpening::ConnectKeyboard() {
  KeyboardViewerHooks hooks;
  hooks.document_kind = [this] { return *state_.DocumentKind; };
  hooks.page_count = [this] { return pages_.ListCount(); };
  hooks.page_list_tag = [this] { return pages_.Tag(); };
  hooks.go_to_page = [this](int page) {
    viewer_->GoToPage(page, 0, /*giveFocus=*/true, false, false, false, false, false, /*animate=*/true);
  };
  hooks.stop_folder_scan = [this] {
    if (state_.pictures) state_.pictures->FolderScanCancelled = true;
  };
  window_->Keyboard().SetViewerHooks(std::move(hooks));
}

void MainWindowOpening::SaltoDeLinea() {
  if (MainWindowScrolling* scrolling = window_ ? ScrollingOf(*window_) : nullptr) scrolling->SaltoDeLinea();
}

namespace {

// The latest start of the pre-extraction child after its document opened,
// when no page was painted before.
constexpr int kChildStartLatestMs = 3000;

}  // namespace

void MainWindowOpening::UseProgramServices() {
  PreExtraction& pre_extraction = ProgramPreExtraction();
  loading_.find_cached_page = [&pre_extraction](const std::string& entry, std::string& path) {
    return pre_extraction.FindCachedPage(entry, path);
  };
  loading_.cached_page_check = [&pre_extraction](const std::string& entry) {
    return pre_extraction.CachedPageCheck(entry);
  };
  if (FirstPageHeadStart* head_start = ProgramHeadStart()) {
    loading_.take_early_page = [head_start](const std::string& container, const std::string& entry) {
      return head_start->TakeExtracted(container, entry);
    };
  }
  spread_pages_ = std::make_unique<PageListOf<PageListControl>>(pages_);
  spread_scan_ = std::make_unique<SpreadScanEnvironment>(
      MakeSpreadScanEnvironment(*spread_pages_, loading_, *state_.store));
  QPointer<frmMain> window = window_;
  auto stacked = [window] { return window && window->ItemChecked("menuDoublePageV"); };
  spread_scan_->stacked = stacked;
  spread_scan_->main_pointer = {[this] { return MainPointer(); },
                                [this](MousePointer pointer) { SetMainPointer(pointer); }};
  spread_scan_->page_pointer = {[this] { return PagePointer(); },
                                [this](MousePointer pointer) { SetPagePointer(pointer); }};
  // A sample waits as a page does: Escape gives the scan up.
  spread_scan_->wait_for_sample = [this](const std::function<bool()>& ready) {
    return page_wait_ && page_wait_->Wait(ready);
  };

  // The child (a fork and a whole program start) waits until the page is
  // on the screen; should no page be painted (a hidden window), it starts
  // a little later anyway.
  pre_extraction.SetChildStartDeferral([window](std::function<void()> start) {
    if (window && window->ImageVisible) window->ImageVisible->RunAfterNextPagePaint(start);
    QTimer::singleShot(kChildStartLatestMs, QCoreApplication::instance(), std::move(start));
  });

  ViewerServices& services = viewer_->Services();
  services.start_background_extraction = [&pre_extraction](int start_page, const std::string& archive) {
    pre_extraction.StartBackgroundExtraction(start_page, archive);
  };
  // A scan lets events run while its samples decode; another scan started
  // meanwhile (another document opening), another page list or a closed
  // window ends it.
  auto scans = spread_scans_;
  stop_pre_extraction_ = [&pre_extraction] { pre_extraction.StopBackgroundExtraction(); };
  services.detect_double_pages = [this, window, scans](bool force, int budget_ms, int start_page) {
    const unsigned scan = ++*scans;
    SpreadScanEnvironment env = *spread_scan_;
    env.still_wanted = [this, window, scans, scan, document = spread_pages_->Tag()] {
      return window && !window->IsUnloaded() && *scans == scan && spread_pages_->Tag() == document;
    };
    DetectDoublePages(force, budget_ms, start_page, env);
  };
  services.is_double_page_spread = [stacked](double ratio) {
    return IsDoublePageSpread(ratio, TypicalPageRatio, stacked());
  };
}

MainWindowOpening::~MainWindowOpening() {
  // What waits for its path is given up with the window's side.
  engine_.SetDoor(nullptr);
  gate_.reset();
  container_look_.reset();
  page_wait_.reset();
  engine_.SetChangeNotice(nullptr);
  notice_context_.reset();
  // The table must not reach the parts while they go.
  bindings_.reset();
  side_list_.reset();
  if (window_) window_->drop_files = nullptr;
  open_.reset();
  if (window_) window_->SidePanel().SetViewerHooks({});
  if (window_) window_->Media().SetResetLupa({});
  rotation_.reset();
  commands_.reset();
  QObject::disconnect(timer_connection_);
  if (engine_.Window() == this) engine_.SetWindow(nullptr);
  if (window_) window_->Keyboard().SetViewerHooks({});
  if (window_) {
    window_->scroll_unit = nullptr;
    window_->after_opening = nullptr;
    window_->finish_container_work = nullptr;
  }
}

std::string MainWindowOpening::Text(const char* key) const {
  CLanguage* catalogue = window_ ? window_->Context().catalogue : nullptr;
  return catalogue ? catalogue->GetString(key) : std::string(key);
}

MousePointer MainWindowOpening::MainPointer() const { return PointerOf(window_); }
void MainWindowOpening::SetMainPointer(MousePointer pointer) { SetPointer(window_, pointer); }
MousePointer MainWindowOpening::PagePointer() const {
  return PointerOf(window_ ? window_->ImageVisible : nullptr);
}
void MainWindowOpening::SetPagePointer(MousePointer pointer) {
  SetPointer(window_ ? window_->ImageVisible : nullptr, pointer);
}

std::string MainWindowOpening::Caption() const {
  return window_ ? window_->windowTitle().toStdString() : std::string();
}
void MainWindowOpening::SetCaption(const std::string& caption) {
  if (window_) window_->setWindowTitle(platform::ShownText(caption));
}

bool MainWindowOpening::FullScreen() const { return window_ && window_->m_bFullScreen; }
void MainWindowOpening::menuFullScreen_Click() {
  if (window_) window_->menuFullScreen_Click();
}
bool MainWindowOpening::Minimised() const { return window_ && window_->isMinimized(); }
void MainWindowOpening::Maximise() {
  if (window_) window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}
void MainWindowOpening::TakeFocus() {
  if (!window_) return;
  window_->activateWindow();
  window_->setFocus(Qt::OtherFocusReason);
}
void MainWindowOpening::BringMainWindowToFront() { folivant::BringMainWindowToFront(); }
void MainWindowOpening::Yield() { QCoreApplication::processEvents(); }

bool MainWindowOpening::ShowFileInfoChecked() const {
  return window_ && window_->Item("mnuShowFileInfo")->isChecked();
}

void MainWindowOpening::ShowDescription(const DescriptionWindowText& text) {
  if (!window_) return;
  // Owned by the main window, which may close while the dialog runs.
  QPointer<frmFileInfoOutput> dialog = new frmFileInfoOutput(window_);
  dialog->Fill(text.caption, text.author, text.date, text.type, text.comment);
  FollowOwnerAlwaysOnTop(*dialog, window_);
  // No file may be dropped on the window while the description is up;
  // every way of closing it ends exec(), so dropping always comes back.
  window_->SetDropping(false);
  dialog->exec();
  delete dialog.data();
  if (window_) window_->SetDropping(true);
}

// The double-page and presentation steps of the opening engine.
bool MainWindowOpening::DoublePageChecked() const {
  return window_ && window_->Item("menuDoublePage")->isChecked();
}
void MainWindowOpening::menuDoublePage_Click() {
  if (window_) window_->Table().Click("menuDoublePage");
}
void MainWindowOpening::DisableDoublePageCommands() {
  if (!window_) return;
  window_->Item("menuDoublePage")->setEnabled(false);
  window_->Button("cmdDoublePage")->setEnabled(false);
  window_->Button("cmdDoublePagePairs")->setEnabled(false);
}
void MainWindowOpening::menuVerAmbos_Click() {
  if (window_) window_->Table().Click("menuVerAmbos");
}
void MainWindowOpening::DisableSlideShowInterval() {
  if (window_) window_->Item("menuSelecIntervaloAutoShow")->setEnabled(false);
}
bool MainWindowOpening::AutoShowChecked() const { return window_ && window_->Item("menuAutoShow")->isChecked(); }
void MainWindowOpening::menuAutoShow_Click() {
  if (window_) commands_->Show().menuAutoShow_Click();
}

bool MainWindowOpening::QueueTimerRunning() const {
  return window_ && window_->timerVerImagEncoladas->isActive();
}
void MainWindowOpening::RestartQueueTimer(int interval_ms) {
  if (!window_) return;
  QTimer& timer = *window_->timerVerImagEncoladas;
  timer.stop();
  timer.setInterval(interval_ms);
  timer.start();
}
void MainWindowOpening::StopQueueTimer() {
  if (window_) window_->timerVerImagEncoladas->stop();
}
void MainWindowOpening::SetPointerHidingTimerEnabled(bool enabled) {
  frmResources* resources = window_ ? window_->Context().resources : nullptr;
  if (!resources) return;
  if (enabled) {
    resources->TimerCursorNull().start();
  } else {
    resources->TimerCursorNull().stop();
  }
}

void MainWindowOpening::ShowSidePageList(const PageListControl& pages) {
  if (!window_) return;
  // The list inside the panel; the panel itself shows when viewing starts,
  // as the reader chose with menuVerLista.
  window_->List_FP->show();
  window_->b_show_last_folder = FillSidePageList(*window_->List_FP, pages, shown_name_);
}

int MainWindowOpening::GetRememberedPage(const std::string& path) const {
  if (state_.store == nullptr) return 1;
  return RememberedPage(path, state_.store->ConfigLines, GetRememberedLists(),
                        [](const std::string& file) -> std::optional<std::string> {
                          const std::optional<double> key = GetFileFingerprint(file);
                          if (!key) return std::nullopt;
                          return FingerprintText(*key);
                        });
}

void MainWindowOpening::AddRecent(const std::string& path) {
  if (window_) window_->AñadirReciente(path);
}

void MainWindowOpening::OpenDocumentAt(const std::string& path, int page) {
  engine_.OpenDocument(path, true, false, kPictureQueued, page, false);
}

// The reading position and the rating of the container being left are kept
// through the window's services (mainwindow/reading_memory.h in the program).
void MainWindowOpening::SaveRememberedPage() {
  if (window_) window_->Context().services->SaveRememberedPage();
}
void MainWindowOpening::UpdateAutomaticRating() {
  if (window_) window_->Context().services->UpdateAutomaticRating();
}

// The document's kind, format and path reach the page loading and the
// filters before its first page is loaded.
void MainWindowOpening::OpenViewingSession(int page, bool skip_preload) {
  if (!window_) return;
  loading_.document_kind = *state_.DocumentKind;
  loading_.container_format = state_.details->ContainerFormat;
  filter_context_->document_kind = *state_.DocumentKind;
  filter_context_->container_path = pages_.Tag();
  filter_context_->palette_mode = state_.globals->PaletteMode;
  // The filter buffers of the document left are not kept for this one.
  filter_buffers_.Release();
  window_->Context().services->DocumentOpened();
  viewer_->OpenViewingSession(page, skip_preload);
}

int MainWindowOpening::PaletteMode() const { return state_.globals->PaletteMode; }

void MainWindowOpening::SetPaletteMode(int mode) {
  state_.globals->PaletteMode = static_cast<std::uint8_t>(mode);
  if (filter_context_) filter_context_->palette_mode = mode;
}

void MainWindowOpening::GoToPage(int page) {
  if (window_) viewer_->GoToPage(page);
}

void MainWindowOpening::RenumberCacheOnInsert(int page) { viewer_->RenumberCacheOnInsert(page); }

void MainWindowOpening::StartNewInstance(const std::string& path) { folivant::StartNewInstance(path); }

void MainWindowOpening::StopDocumentWork() {
  viewer_->ForgetPreparedPages();
  if (stop_pre_extraction_) stop_pre_extraction_();
  ++*spread_scans_;
}

OpeningWindow::Asked MainWindowOpening::AskOffThread(const std::string& path, std::function<void()> question) {
  if (!gate_) return Asked::kGivenUp;
  return gate_->AskWhileOpening(path, std::move(question)) ? Asked::kAnswered : Asked::kGivenUp;
}

void MainWindowOpening::HoldDocumentWork(bool hold) {
  if (viewer_) viewer_->HoldArrivedPages(hold);
}

void MainWindowOpening::CloseDocument() {
  StopDocumentWork();
  viewer_->CloseViewingSession();
  pages_.Clear();
  pages_.SetTag({});
  *state_.DocumentKind = kDocumentNone;
  *state_.CurrentPage = 0;
  *state_.SecondPage = -1;
  if (!window_) return;
  MainWindowPageView& display = viewer_window_->PageDisplay();
  display.ClearPagePicture();
  display.SetPagePictureVisible(false);
  viewer_window_->FP_CargarListBox();
  window_->DisableDocumentCommands();
  window_->setWindowTitle(QString::fromUtf8(kProductTitle));
  // With no container on view, later launches hand their documents to
  // this window again.
  if (window_->Context().services) window_->Context().services->PublishHandoff(*window_);
}

}  // namespace folivant
