#include "mainwindow/main_window_commands.h"

#include "mainwindow/frm_transition.h"

#include <QAction>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include "app/window_helpers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_opening.h"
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
      zoom_(*this, state) {
  Connect("MenuSiguiente", [this] { pages_.MenuSiguiente_Click(); });
  Connect("MenuAnterior", [this] { pages_.MenuAnterior_Click(); });
  Connect("MenuPagina", [this] { MenuPagina_Click(); });
  Connect("mnuTrans", [this] { mnuTrans_Click(); });
  // The trigger has flipped the check mark already.
  Connect("menuAutoShow", [this] { show_.Apply(AutoShowChecked()); });
  Connect("menuSelecIntervaloAutoShow", [this] { menuSelecIntervaloAutoShow_Click(); });
  Connect("MenuVerAncho", [this] { zoom_.Run(ZoomCommand::FitWidth); });
  Connect("menuVerAmbos", [this] { zoom_.Run(ZoomCommand::FitBoth); });
  Connect("MenuVerAlto", [this] { zoom_.Run(ZoomCommand::FitHeight); });
  Connect("MenuVista100", [this] { zoom_.Run(ZoomCommand::ActualSize); });
  Connect("MenuAumentar", [this] { zoom_.Run(ZoomCommand::ZoomIn); });
  Connect("MenuReducir", [this] { zoom_.Run(ZoomCommand::ZoomOut); });
  if (frmResources* resources = window.Context().resources) {
    connections_.push_back(QObject::connect(&resources->TimerAutoShow(), &QTimer::timeout, &window,
                                            [this] { show_.TimerAutoShow_Timer(); }));
  }
}

MainWindowCommands::~MainWindowCommands() {
  for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  // The resource window outlives this window: its timer must not tick on.
  StopTimer();
}

void MainWindowCommands::Connect(const char* item, std::function<void()> handler) {
  QAction* action = window_->Item(item);
  if (action == nullptr) return;
  connections_.push_back(QObject::connect(action, &QAction::triggered, window_, std::move(handler)));
}

// ---- Go to page and the interval -------------------------------------------------

void MainWindowCommands::SetDropping(bool on) {
  if (!window_) return;
  for (QWidget* widget : {static_cast<QWidget*>(window_.data()), window_->pctImageVisible,
                          static_cast<QWidget*>(window_->ImageVisible), static_cast<QWidget*>(window_->List_FP)}) {
    if (widget != nullptr) widget->setAcceptDrops(on);
  }
}

void MainWindowCommands::ShowPointer() {
  if (!window_) return;
  if (window_->ImageVisible != nullptr) window_->ImageVisible->setCursor(Qt::ArrowCursor);
  if (frmResources* resources = window_->Context().resources) resources->TimerCursorNull().stop();
}

void MainWindowCommands::MenuPagina_Click() {
  if (!window_) return;
  const bool paused = TimerEnabled();
  if (paused) show_.menuAutoShow_Click();
  const bool withdrawn = GetActiveWindowHandle() == handle_;
  if (withdrawn) WithdrawActiveWindowHandle();
  SetDropping(false);
  ShowPointer();
  if (page_number_dialog) page_number_dialog(*window_);
  // The dialog let events run: the window may be gone.
  if (!window_) return;
  window_->activateWindow();
  if (*state_.DocumentKind == kDocumentImages && withdrawn && GetActiveWindowHandle() == 0) {
    SaveActiveWindowHandle(handle_);
  }
  SetDropping(true);
  if (paused) show_.menuAutoShow_Click();
}

void MainWindowCommands::menuSelecIntervaloAutoShow_Click() {
  if (!window_) return;
  ShowPointer();
  if (interval_dialog) interval_dialog(*window_);
  if (window_) window_->activateWindow();
}

void MainWindowCommands::mnuTrans_Click() {
  if (!window_) return;
  // The dialog's view of this window.
  struct Host final : TransitionDialogHost {
    explicit Host(MainWindowCommands& commands) : c(commands) {}
    int DocumentKind() const override { return *c.state_.DocumentKind; }
    int CurrentPage() const override { return *c.state_.CurrentPage; }
    int SecondPage() const override { return *c.state_.SecondPage; }
    int PageCount() const override { return c.PageCount(); }
    bool DoublePageChecked() const override { return c.DoublePageChecked(); }
    bool AlwaysOnTopChecked() const override {
      const QAction* item = c.window_ ? c.window_->Item("mnuSiempreEncima") : nullptr;
      return item != nullptr && item->isChecked();
    }
    void PreviousPage() override { c.pages_.MenuAnterior_Click(); }
    void NextPage() override { c.pages_.MenuSiguiente_Click(); }
    void GoToPage(int page) override {
      if (c.window_) c.opening_.Viewer().GoToPage(page);
    }
    MainWindowCommands& c;
  } host(*this);
  ShowTransitionDialog(*window_, host, *state_.store);
}

// ---- PageCommandWindow ------------------------------------------------------------

int MainWindowCommands::PageCount() const { return page_list_.ListCount(); }
bool MainWindowCommands::DoublePageChecked() const {
  return window_ && window_->Item("menuDoublePage")->isChecked();
}
bool MainWindowCommands::AutoShowChecked() const { return window_ && window_->Item("menuAutoShow")->isChecked(); }
void MainWindowCommands::menuAutoShow_Click() { show_.menuAutoShow_Click(); }
void MainWindowCommands::GoToPage(int page, bool give_focus, bool restore_scroll, bool animate) {
  if (!window_) return;
  opening_.Viewer().GoToPage(page, 0, give_focus, false, false, restore_scroll, false, false, animate);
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
  if (line_jump) {
    line_jump();
  } else {
    pages_.MenuSiguiente_Click();
  }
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

}  // namespace folivant
