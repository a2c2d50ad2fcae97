#pragma once
// The main window's reading commands over frmMain: page turning, go to a
// page, the slide show and its interval, and the six zoom and fit commands,
// each run by its menu item's triggered signal (MenuSiguiente, MenuAnterior,
// MenuPagina, menuAutoShow, menuSelecIntervaloAutoShow, MenuVerAncho,
// menuVerAmbos, MenuVerAlto, MenuVista100, MenuAumentar, MenuReducir) and
// the slide show's tick by the resource window's TimerAutoShow.
//
// The go-to-page and interval dialogs are shown through hooks; while none
// is installed the commands run their surrounding steps around nothing.
// The line jump the slide show may advance by is a hook too; without one
// the show turns pages.
#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "app/instance_handoff.h"
#include "containers/page_list_control.h"
#include "imaging/viewing_state.h"
#include "mainwindow/page_commands.h"
#include "mainwindow/slide_show.h"
#include "mainwindow/zoom_commands.h"

class QWidget;

namespace folivant {

class MainWindowOpening;
class frmMain;

class MainWindowCommands final : private PageCommandWindow, private SlideShowWindow, private ZoomCommandWindow {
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

  // The go-to-page command with its modal-dialog steps: a running show
  // paused, the hand-off withdrawn, dropping off, the pointer shown; all
  // undone afterwards.
  void MenuPagina_Click();
  // The transition settings dialog.
  void mnuTrans_Click();
  // The interval dialog, the pointer shown meanwhile.
  void menuSelecIntervaloAutoShow_Click();

  // Hooks: the modal dialogs (owned by the main window) and the line jump.
  std::function<void(QWidget& owner)> page_number_dialog;
  std::function<void(QWidget& owner)> interval_dialog;
  std::function<void()> line_jump;

 private:
  // ---- PageCommandWindow ----
  int PageCount() const override;
  bool DoublePageChecked() const override;
  bool AutoShowChecked() const override;
  void menuAutoShow_Click() override;
  void GoToPage(int page, bool give_focus, bool restore_scroll, bool animate) override;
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

  void Connect(const char* item, std::function<void()> handler);
  // Dropping of files onto the window, its viewport, page and side list.
  void SetDropping(bool on);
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
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace folivant
