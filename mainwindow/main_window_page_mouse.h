#pragma once
// The mouse buttons on the main window's page view: presses and double
// clicks of the left, right and middle buttons on the page picture
// ImageVisible, the viewport pctImageVisible and the magnifier (pctLupa,
// ImageLupa) become the actions of the mouse-action tables, in the order
// the click sequencer gives (viewer/click_sequencer.h). The extra buttons
// arrive through MouseDown and DblClick from the window's hook.
//
// A press waits 1.1 x the platform's double-click time on a timer, never in
// a nested event loop: nothing is on the stack while it waits, and the
// timer dies with the window. The clock is injectable for tests, which
// then end the waits with Tick().
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "imaging/transition_choice.h"
#include "imaging/viewing_state.h"
#include "mainwindow/page_click_actions.h"
#include "viewer/click_sequencer.h"
#include "viewer/page_drag.h"
#include "viewer/pointer_rest.h"
#include "viewer/pointer_zones.h"

namespace folivant {

class Magnifier;
class MainWindowPageView;
class ZoomCommandWindow;
class frmMain;

class MainWindowPageMouse final : public QObject, private PageClickWindow {
 public:
  // `zoom` lays the pages out for the anchored zoom steps; `magnifier`
  // switches the lens and places it.
  MainWindowPageMouse(frmMain& window, MainWindowPageView& view, ZoomCommandWindow& zoom, Magnifier& magnifier,
                      ViewingState state);
  ~MainWindowPageMouse() override;

  // The clock the waits run on (milliseconds, monotonic) and their length.
  void SetClock(ClickSequencer::Clock clock, std::int64_t wait_ms);
  // Ends the waits whose time has come (the timer calls it).
  void Tick();
  ClickSequencer& Sequencer() { return *sequencer_; }
  // The timer that ends the sequencer's waits: armed while one runs.
  const QTimer& WaitTimer() const { return timer_; }
  PageClickActions& Actions() { return actions_; }

  // A press or double click of `button` on `control`, x and y in its scale
  // (pixels on the page picture and the magnified picture, twips on the
  // viewport and the lens frame).
  void MouseDown(PressControl control, int button, double x, double y);
  void DblClick(PressControl control);

  // Hook: the page view's context menu.
  std::function<void()> context_menu;
  // Full screen: the menu bar's height in twips and its hiding, and the
  // control bar's right edge in the viewport (twips). Without them the
  // pointer leaves the menu bar alone.
  std::function<double()> menu_bar_height;
  std::function<void(bool hidden)> set_menu_bar_hidden;
  std::function<double()> control_bar_right;
  // A page turned by dragging with no transition chosen plays an effect of
  // its own: this runs the page command with it (`forward` for the next
  // page). Without it the turn runs the page menu item as it stands.
  std::function<void(bool forward, const TransitionChoice& effect)> turn_page;

  // The pointer over the viewport pctImageVisible and over the control bar
  // frmControles, x and y in twips of that control (its MouseMove).
  void pctImageVisible_MouseMove(double x, double y);
  void frmControles_MouseMove(double x, double y);
  // The pointer over the magnifier's lens (pctLupa or ImageLupa), x and y
  // in the window's client twips: the auto-hiding bar follows it.
  void LensMove(double x, double y);

  bool eventFilter(QObject* watched, QEvent* event) override;
  // TimerCursorNull's tick.
  void TimerCursorNull_Timer();

 private:
  // ---- PageClickWindow ----
  bool ItemEnabled(std::string_view item) const override;
  void RunItem(std::string_view item) override;
  bool DocumentOpen() const override;
  void SaltoDeLinea() override;
  void ShowContextMenu() override;
  void ZoomAtPoint(int mode, double x, double y) override;
  void CentreOn(double x, double y) override;
  void cmdModoZoom_Click() override;
  void MoveLoupeToPress(PressControl control, double x, double y) override;

  void Rearm();
  // A move over the page picture; true when its drag turned the page.
  bool PageMove(double x, double y, Qt::MouseButtons buttons);
  void FullScreenZones(double vx, double vy);
  // What the pointer without a held button does at (vx, vy) in the
  // viewport's twips: the control bar, the media strip, and in full screen
  // the menu bar and the scroll bars.
  void PointerZones(double vx, double vy);
  void ControlBarZone(double vx, double vy);
  void MediaStripZone(double vx, double vy);
  // A drag's page turn; `vertical` is the direction of the pull.
  void DragTurnPage(DragTurn turn, bool vertical);
  void PageRelease();
  void PrepareDrag(int button, int side, double x, double y);
  bool Drag(double x, double y);
  int Side(PressControl control, double x) const;
  void Outcome(const PressOutcome& outcome);

  QPointer<frmMain> window_;
  MainWindowPageView& view_;
  ZoomCommandWindow& zoom_;
  Magnifier& magnifier_;
  ViewingState state_;
  PageClickActions actions_;
  ClickSequencer::Clock clock_;
  std::unique_ptr<ClickSequencer> sequencer_;
  QTimer timer_;
  PointerMoveFilter move_filter_;
  // The grab point of the current drag, twips from the page picture's
  // top-left corner, and what the drag has done since its press.
  double grab_x_ = 0, grab_y_ = 0;
  DragFlags drag_;
  // Whether the page shows the closed hand of a press that may drag: kept
  // here, as a busy pointer over the page covers what it shows.
  bool closed_hand_ = false;
  QMetaObject::Connection hide_tick_;
};

}  // namespace folivant
