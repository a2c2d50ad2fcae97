#include "mainwindow/main_window_commands.h"

#include "mainwindow/frm_transition.h"

#include <QAction>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "app/colour_functions.h"
#include "app/last_page_memory.h"
#include "app/manage_files.h"
#include "app/window_helpers.h"
#include "imaging/spread_detection.h"
#include "mainwindow/caption_text.h"
#include "mainwindow/window_geometry.h"
#include "platform/colour_dialog.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_magnifier.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_page_mouse.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_services.h"
#include "mainwindow/main_window_viewer.h"
#include "mainwindow/run_state.h"
#include "settings/resources_window.h"
#include "viewer/page_view.h"

namespace folivant {

MainWindowCommands::MainWindowCommands(frmMain& window, MainWindowOpening& opening,
                                       const PageListControl& pages, ViewingState state, WindowHandle handle)
    : window_(&window),
      opening_(opening),
      page_list_(pages),
      state_(state),
      handle_(handle),
      pages_(*this, state),
      show_(*this, state),
      zoom_(*this, state),
      double_page_(*this, state),
      layout_options_(*this, state),
      back_colours_(*this, state),
      page_preparation_(*this, state) {
  magnifier_ = std::make_unique<MainWindowMagnifier>(window, opening.ViewerSide().PageDisplay(),
                                                      opening.ViewerSide(), state);
  page_mouse_ = std::make_unique<MainWindowPageMouse>(window, opening.ViewerSide().PageDisplay(),
                                                      static_cast<ZoomCommandWindow&>(*this), magnifier_->Lens(),
                                                      state);
  ModalDialogHooks hooks;
  hooks.document_kind = [this] { return *state_.DocumentKind; };
  hooks.page_pointer = [&opening] { return opening.PagePointer(); };
  hooks.set_page_pointer = [&opening](MousePointer pointer) { opening.SetPagePointer(pointer); };
  hooks.show_running = [this] { return TimerEnabled(); };
  hooks.menuAutoShow_Click = [this] { show_.menuAutoShow_Click(); };
  dialogs_ = std::make_unique<ModalDialogProtocol>(window, handle, std::move(hooks));
  page_mouse_->context_menu = [this] {
    if (window_) window_->ShowContextMenu();
  };
  // A style change colours the page through the page view, which keeps the
  // colours it shows.
  window.set_page_back_colour = [this](std::uint32_t colour) { SetBackColours(TranslateOleColour(colour)); };
  window.refresh_pages = [this] { RefreshPages(); };
  page_mouse_->turn_page = [this](bool forward, const TransitionChoice& effect) {
    if (forward) {
      pages_.MenuSiguiente_Click(effect);
    } else {
      pages_.MenuAnterior_Click(effect);
    }
  };
  // In full screen the pointer at the top brings the real menu bar back.
  page_mouse_->menu_bar_height = [this] { return window_ ? static_cast<double>(window_->m_lMenuBarHeight) : 0.0; };
  page_mouse_->set_menu_bar_hidden = [this](bool hidden) {
    if (window_) window_->SetMenuBarHidden(hidden);
  };
  page_mouse_->control_bar_right = [this] {
    if (!window_) return 0.0;
    const QFrame& bar = *window_->frmControles;
    return static_cast<double>(TwipsFromPixels(bar.x() + bar.width(), TwipsPerPixelX()));
  };
  window.full_screen_view.page_badge_text = [this] { return opening_.ViewerSide().PageBadge(); };
  ConnectRightButton("cmdFilter", [this](QPoint at) { PopUpMenu("mnuNormColorIndex", at); });
  ConnectRightButton("cmdTrans", [this](QPoint) { page_preparation_.cmdTrans_Click(); });
  ConnectRightButton("cmdDoublePagePairs", [this](QPoint at) { PopUpMenu("menuDoublePageIndex", at); });
  ConnectToolbarPresses();
  if (frmResources* resources = window.Context().resources) {
    connections_.push_back(QObject::connect(&resources->TimerAutoShow(), &QTimer::timeout, &window,
                                            [this] { show_.TimerAutoShow_Timer(); }));
  }
}

MainWindowCommands::~MainWindowCommands() {
  if (window_) {
    window_->set_page_back_colour = nullptr;
    window_->refresh_pages = nullptr;
  }
  // The window may outlive these commands: its hooks must not reach them.
  if (window_) window_->full_screen_view = {};
  page_mouse_.reset();
  magnifier_.reset();
  for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  // The resource window outlives this window: its timer must not tick on.
  StopTimer();
}

void MainWindowCommands::ConnectRightButton(const char* button, std::function<void(QPoint global)> handler) {
  QToolButton* control = window_->Button(button);
  if (control == nullptr) return;
  control->setContextMenuPolicy(Qt::CustomContextMenu);
  connections_.push_back(QObject::connect(control, &QWidget::customContextMenuRequested, window_,
                                          [control, handler = std::move(handler)](const QPoint& at) {
                                            handler(control->mapToGlobal(at));
                                          }));
}

void MainWindowCommands::PopUpMenu(const char* menu, QPoint global) {
  QMenu* submenu = window_ ? window_->Menu(menu) : nullptr;
  if (submenu == nullptr) return;
  // A submenu hidden in the menu bar pops up all the same, and stays
  // visible there afterwards.
  submenu->menuAction()->setVisible(true);
  submenu->popup(global);
}

void MainWindowCommands::RunModalDialog(const char* dialog) {
  dialogs_->RunFull(dialog, RepublishRule::Loose, false);
}

// ---- Go to page and the interval -------------------------------------------------

void MainWindowCommands::ShowPointer() {
  if (!window_) return;
  if (window_->ImageVisible != nullptr) window_->ImageVisible->setCursor(Qt::ArrowCursor);
  if (frmResources* resources = window_->Context().resources) resources->TimerCursorNull().stop();
}

void MainWindowCommands::MenuPagina_Click() {
  dialogs_->RunFull("PageNumberDialog", RepublishRule::Strict, true);
}

void MainWindowCommands::menuSelecIntervaloAutoShow_Click() {
  if (!window_) return;
  ShowPointer();
  window_->Table().Run("IntervalDialog");
  if (window_) window_->activateWindow();
}

void MainWindowCommands::menuCustom_Click() {
  if (!window_) return;
  ShowPointer();
  window_->Table().Run("StyleDialog");
  if (window_) window_->activateWindow();
}

void MainWindowCommands::OpenTransitionDialog() {
  if (!window_) return;
  // The dialog's view of this window.
  struct Host final : TransitionDialogHost {
    explicit Host(MainWindowCommands& commands) : c(commands) {}
    int DocumentKind() const override { return *c.state_.DocumentKind; }
    int CurrentPage() const override { return *c.state_.CurrentPage; }
    int SecondPage() const override { return *c.state_.SecondPage; }
    int PageCount() const override { return c.PageCount(); }
    bool DoublePageChecked() const override { return c.DoublePageChecked(); }
    bool AlwaysOnTopChecked() const override { return c.ItemChecked("mnuSiempreEncima"); }
    void PreviousPage() override { c.pages_.MenuAnterior_Click(); }
    void NextPage() override { c.pages_.MenuSiguiente_Click(); }
    void GoToPage(int page) override {
      if (c.window_) c.opening_.Viewer().GoToPage(page);
    }
    MainWindowCommands& c;
  } host(*this);
  folivant::ShowTransitionDialog(*window_, host, *state_.store);
}

// ---- PageCommandWindow ------------------------------------------------------------

int MainWindowCommands::PageCount() const { return page_list_.ListCount(); }
bool MainWindowCommands::DoublePageChecked() const {
  return window_ && window_->Item("menuDoublePage")->isChecked();
}
bool MainWindowCommands::AutoShowChecked() const { return window_ && window_->Item("menuAutoShow")->isChecked(); }
void MainWindowCommands::menuAutoShow_Click() { show_.menuAutoShow_Click(); }
void MainWindowCommands::GoToPage(int page, bool give_focus, bool restore_scroll, bool animate,
                                  const TransitionOverride& transition) {
  if (!window_) return;
  opening_.Viewer().GoToPage(page, 0, give_focus, false, false, restore_scroll, false, false, animate, transition);
}
void MainWindowCommands::SaveRememberedPage() { opening_.SaveRememberedPage(); }
void MainWindowCommands::UpdateAutomaticRating() { opening_.UpdateAutomaticRating(); }
bool MainWindowCommands::FocusHolderEnabled() const {
  return window_ && window_->cmdHaveFocus != nullptr && window_->cmdHaveFocus->isEnabled();
}
void MainWindowCommands::FocusHolderTakesFocus() {
  if (window_ && window_->cmdHaveFocus != nullptr) window_->cmdHaveFocus->setFocus(Qt::OtherFocusReason);
}
bool MainWindowCommands::PointerNearControlBar() const { return window_ && window_->PointerNearControlBar; }
bool MainWindowCommands::MainWindowHasFocus() const { return MainWindowFocused; }

// ---- SlideShowWindow ------------------------------------------------------------------

bool MainWindowCommands::Closed() const { return !window_ || window_->IsUnloaded(); }
void MainWindowCommands::SetAutoShowChecked(bool checked) {
  if (window_) window_->Item("menuAutoShow")->setChecked(checked);
}
bool MainWindowCommands::TimerEnabled() const {
  frmResources* resources = window_ ? window_->Context().resources : nullptr;
  return resources != nullptr && resources->TimerAutoShow().isActive();
}
void MainWindowCommands::StartTimer(int interval_ms) {
  frmResources* resources = window_ ? window_->Context().resources : nullptr;
  if (resources == nullptr) return;
  resources->TimerAutoShow().setInterval(interval_ms);
  resources->TimerAutoShow().start();
}
void MainWindowCommands::StopTimer() {
  frmResources* resources = window_ ? window_->Context().resources : nullptr;
  if (resources != nullptr) resources->TimerAutoShow().stop();
}
void MainWindowCommands::SetAutoButtonActive(bool active) { opening_.ViewerSide().SetButtonActive("cmdAuto", active); }
void MainWindowCommands::EnableCommandsAfterPresentation() {
  if (!window_) return;
  window_->Item("menuDoublePage")->setEnabled(true);
  if (QToolButton* button = window_->Button("cmdDoublePage")) button->setEnabled(true);
  window_->Item("menuSelecIntervaloAutoShow")->setEnabled(true);
}
bool MainWindowCommands::FullScreen() const { return window_ && window_->m_bFullScreen; }
void MainWindowCommands::menuFullScreen_Click() {
  if (window_) window_->menuFullScreen_Click();
}
void MainWindowCommands::SendZeroMouseMove() { folivant::SendZeroMouseMove(); }
void MainWindowCommands::MenuSiguiente_Click() { pages_.MenuSiguiente_Click(); }
void MainWindowCommands::SaltoDeLinea() {
  if (window_) window_->Table().Run("SaltoDeLinea");
}

// ---- ZoomCommandWindow ----------------------------------------------------------------

void MainWindowCommands::LayoutPages(int mode) {
  if (window_) opening_.ViewerSide().PageDisplay().Layout().LayoutPages(mode);
}
void MainWindowCommands::FinishLayout() {
  MainWindowPageView& view = opening_.ViewerSide().PageDisplay();
  if (window_) {
    window_->ImageVisible->show();
    window_->ImageVisible->repaint();
    view.YieldOnce();
  }
  view.Layout().State().LayoutBusy = false;
}
void MainWindowCommands::RefreshCaption() {
  if (!window_) return;
  opening_.ViewerSide().SetFrmMainCaption(state_.viewer->PageCaption, false, *state_.CurrentPage,
                                          *state_.SecondPage);
}

// ---- ViewCommandWindow ----------------------------------------------------------------

bool MainWindowCommands::ItemChecked(std::string_view item) const { return window_ && window_->ItemChecked(item); }
bool MainWindowCommands::ItemEnabled(std::string_view item) const { return window_ && window_->ItemEnabled(item); }
void MainWindowCommands::SetItemChecked(std::string_view item, bool checked) {
  if (QAction* action = window_ ? window_->Item(item) : nullptr) action->setChecked(checked);
}
void MainWindowCommands::SetItemVisible(std::string_view item, bool visible) {
  if (QAction* action = window_ ? window_->Item(item) : nullptr) action->setVisible(visible);
}
void MainWindowCommands::SetButtonActive(std::string_view button, bool active) {
  opening_.ViewerSide().SetButtonActive(button, active);
}
void MainWindowCommands::UpdateDoublePageDependants() {
  if (window_) window_->UpdateDoublePageDependants();
}
void MainWindowCommands::RunItem(std::string_view item) {
  if (window_) window_->Table().Click(item);
}
void MainWindowCommands::ParkFocus() {
  if (window_) window_->Table().ParkFocus();
}
void MainWindowCommands::AcknowledgeTryMe(int hint) {
  if (window_) window_->AcknowledgeTryMe(hint);
}
void MainWindowCommands::DetectDoublePages(bool force, int budget_ms, int start_page) {
  const ViewerServices& services = opening_.Viewer().Services();
  if (services.detect_double_pages) services.detect_double_pages(force, budget_ms, start_page);
}
void MainWindowCommands::ForgetSpreadScan() { DoublePageScanDone = false; }
void MainWindowCommands::ShowPage(int page) {
  if (window_) opening_.Viewer().GoToPage(page);
}
void MainWindowCommands::Redraw() {
  if (window_) opening_.ViewerSide().PageDisplay().Relayout();
}
void MainWindowCommands::ResetPageCache() {
  opening_.Viewer().ForgetPreparedPages();
  for (PictureCache& slot : opening_.Viewer().Cache()) slot.Reset();
}
void MainWindowCommands::ReloadPage(int page) {
  if (!window_) return;
  opening_.Viewer().GoToPage(page, 0, false, /*noPreloadBehind=*/false, /*forceRedraw=*/true,
                             /*restoreScroll=*/false, /*keepScroll=*/true, /*skipPreload=*/true, false);
}
bool MainWindowCommands::ComicContainerOpen() const {
  return *state_.DocumentKind == kDocumentContainer && HasComicExtension(page_list_.Tag());
}
void MainWindowCommands::UpdateMenuReduceMargin() {
  if (window_) window_->UpdateMenuReduceMargin();
}
std::uint32_t MainWindowCommands::BackColour() const {
  return opening_.ViewerSide().PageDisplay().BackColour(BackColourPart::frmMain);
}
void MainWindowCommands::SetBackColours(std::uint32_t colour) {
  MainWindowPageView& view = opening_.ViewerSide().PageDisplay();
  view.SetBackColour(BackColourPart::frmMain, colour);
  view.SetViewportVisible(false);
  for (BackColourPart part : {BackColourPart::pctImageVisible, BackColourPart::ImageVisible, BackColourPart::pctLupa,
                              BackColourPart::ImageLupa}) {
    view.SetBackColour(part, colour);
  }
  view.SetViewportVisible(true);
}
std::optional<std::uint32_t> MainWindowCommands::PickColour(std::uint32_t initial) {
  return window_ ? platform::PickColour(initial, window_) : std::nullopt;
}
void MainWindowCommands::RefreshPages() { opening_.ViewerSide().PageDisplay().RefreshPages(); }
void MainWindowCommands::ApplyAutoBackColour() { opening_.ViewerSide().PageDisplay().ApplyAutoBackColour(); }
void MainWindowCommands::ShowFilterDialog() { RunModalDialog("FilterDialog"); }
void MainWindowCommands::ShowTransitionDialog() { RunModalDialog("TransitionDialog"); }

}  // namespace folivant
