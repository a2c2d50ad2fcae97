#pragma once
// The main window's reading commands over frmMain: page turning, go to a
// page, the slide show and its interval, the zoom and fit commands, double
// page, layout options, colours and page preparation, each bound to its
// item in mainwindow/command_bindings.cpp, and the slide show's tick run by
// the resource window's TimerAutoShow.
//
// The dialogs the commands open (PageNumberDialog, IntervalDialog,
// FilterDialog, TransitionDialog, StyleDialog) and the line jump the slide
// show may advance by are steps of the command table; the commands run
// their surrounding steps around whatever the table binds there.
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "app/instance_handoff.h"
#include "containers/page_list_control.h"
#include "imaging/viewing_state.h"
#include "mainwindow/back_colour_commands.h"
#include "mainwindow/double_page_commands.h"
#include "mainwindow/layout_option_commands.h"
#include "mainwindow/modal_dialog_protocol.h"
#include "mainwindow/page_commands.h"
#include "mainwindow/page_preparation_commands.h"
#include "mainwindow/slide_show.h"
#include "mainwindow/view_command_window.h"
#include "mainwindow/zoom_commands.h"

class QWidget;

namespace folivant {

class MainWindowMagnifier;
class MainWindowPageMouse;
class MainWindowOpening;
class frmMain;

class MainWindowCommands final : private PageCommandWindow,
                                 private SlideShowWindow,
                                 private ZoomCommandWindow,
                                 private ViewCommandWindow {
 public:
  // `handle` is the one this window publishes for hand-offs.
  // `pages` is the page list (its count is the page count).
  MainWindowCommands(frmMain& window, MainWindowOpening& opening, const PageListControl& pages,
                     ViewingState state, WindowHandle handle = ThisProcessWindowHandle());
  ~MainWindowCommands() override;
  MainWindowCommands(const MainWindowCommands&) = delete;
  MainWindowCommands& operator=(const MainWindowCommands&) = delete;

  PageCommands& Pages() { return pages_; }
  SlideShow& Show() { return show_; }
  ZoomCommands& Zoom() { return zoom_; }
  DoublePageCommands& DoublePage() { return double_page_; }
  LayoutOptionCommands& LayoutOptions() { return layout_options_; }
  BackColourCommands& BackColours() { return back_colours_; }
  PagePreparationCommands& PagePreparation() { return page_preparation_; }
  MainWindowMagnifier& Magnifier() { return *magnifier_; }
  // The mouse buttons on the page view.
  MainWindowPageMouse& PageMouse() { return *page_mouse_; }
  // The steps every command runs around a modal dialog it shows.
  ModalDialogProtocol& Dialogs() { return *dialogs_; }

  // The go-to-page command with its modal-dialog steps: a running show
  // paused, the hand-off withdrawn, dropping off, the pointer shown; all
  // undone afterwards.
  void MenuPagina_Click();
  // Shows frmTransition over this window (the TransitionDialog step).
  void OpenTransitionDialog();
  // The interval dialog, the pointer shown meanwhile.
  void menuSelecIntervaloAutoShow_Click();
  // The interface style dialog (the StyleDialog step), the pointer shown
  // meanwhile; the dialog applies the styles itself.
  void menuCustom_Click();
  // A submenu popped up at a point; its items answer as in the menu bar.
  void PopUpMenu(const char* menu, QPoint global);

 private:
  // ---- PageCommandWindow ----
  int PageCount() const override;
  bool DoublePageChecked() const override;
  bool AutoShowChecked() const override;
  void menuAutoShow_Click() override;
  void GoToPage(int page, bool give_focus, bool restore_scroll, bool animate,
                const TransitionOverride& transition) override;
  void SaveRememberedPage() override;
  void UpdateAutomaticRating() override;
  bool FocusHolderEnabled() const override;
  void FocusHolderTakesFocus() override;
  bool PointerNearControlBar() const override;
  bool MainWindowHasFocus() const override;
  // ---- SlideShowWindow ----
  bool Closed() const override;
  void SetAutoShowChecked(bool checked) override;
  bool TimerEnabled() const override;
  void StartTimer(int interval_ms) override;
  void StopTimer() override;
  void SetAutoButtonActive(bool active) override;
  void EnableCommandsAfterPresentation() override;
  bool FullScreen() const override;
  void menuFullScreen_Click() override;
  void SendZeroMouseMove() override;
  void MenuSiguiente_Click() override;
  void SaltoDeLinea() override;
  // ---- ZoomCommandWindow ----
  void LayoutPages(int mode) override;
  void FinishLayout() override;
  void RefreshCaption() override;
  // ---- ViewCommandWindow ----
  bool ItemChecked(std::string_view item) const override;
  bool ItemEnabled(std::string_view item) const override;
  void SetItemChecked(std::string_view item, bool checked) override;
  void SetItemVisible(std::string_view item, bool visible) override;
  void SetButtonActive(std::string_view button, bool active) override;
  void UpdateDoublePageDependants() override;
  void RunItem(std::string_view item) override;
  void ParkFocus() override;
  void AcknowledgeTryMe(int hint) override;
  void DetectDoublePages(bool force, int budget_ms, int start_page) override;
  void ForgetSpreadScan() override;
  void ShowPage(int page) override;
  void Redraw() override;
  void ResetPageCache() override;
  void ReloadPage(int page) override;
  bool ComicContainerOpen() const override;
  void UpdateMenuReduceMargin() override;
  std::uint32_t BackColour() const override;
  void SetBackColours(std::uint32_t colour) override;
  std::optional<std::uint32_t> PickColour(std::uint32_t initial) override;
  void RefreshPages() override;
  void ApplyAutoBackColour() override;
  void ShowFilterDialog() override;
  void ShowTransitionDialog() override;

  // The right button on a toolbar button runs `handler` with the point
  // pressed, in global coordinates.
  void ConnectRightButton(const char* button, std::function<void(QPoint global)> handler);
  // The right button on the bar's free area and on the forwarding buttons
  // opens the context menu (toolbar_buttons.cpp).
  void ConnectToolbarPresses();
  // Runs an image-improvement or transition settings dialog (a step of the
  // command table) inside the full modal-dialog protocol, loose rule.
  void RunModalDialog(const char* dialog);
  // The page picture shows the arrow and the pointer-hiding timer stops.
  void ShowPointer();

  QPointer<frmMain> window_;
  MainWindowOpening& opening_;
  const PageListControl& page_list_;
  ViewingState state_;
  WindowHandle handle_;
  PageCommands pages_;
  SlideShow show_;
  ZoomCommands zoom_;
  DoublePageCommands double_page_;
  LayoutOptionCommands layout_options_;
  BackColourCommands back_colours_;
  PagePreparationCommands page_preparation_;
  std::unique_ptr<MainWindowMagnifier> magnifier_;
  std::unique_ptr<MainWindowPageMouse> page_mouse_;
  std::unique_ptr<ModalDialogProtocol> dialogs_;
  std::vector<QMetaObject::Connection> connections_;
  // Watches the presses on the bar that no button signal carries.
  std::unique_ptr<QObject> toolbar_presses_;
};

}  // namespace folivant
