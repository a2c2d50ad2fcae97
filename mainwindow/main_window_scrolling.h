#pragma once
// Scrolling the main window's page picture: the scroll bars' handlers with
// the timed smooth scroll, the arrow steps with the rule by which repeated
// presses at an end of the vertical range turn the page, and the line jump
// (reading by screenfuls) with its own animation.
//
// Every input that scrolls ends by setting a bar's value; the bar's handler
// then moves the page there, smoothly when line 246 is "1" and the layout
// is not setting the bars itself. A smooth move is timed on the monotonic
// clock (platform/clock.h): a timer advances it, and each advance puts the
// page where the clock says, so slow frames make it coarser, never longer.
// Closing the window, a new document or pages being shown stop every move
// and the line jump at once.
//
// The keyboard reaches this object through ScrollingOf(window):
//   StepVertical(down, units)  Up/Down: a step of `units` bar units, or at
//                              the end of the range the counted presses and
//                              then the next or previous page command.
//   StepHorizontal(right, units)  Left/Right: a step; never turns the page.
//   HScroll1_KeyDown / VScroll1_KeyDown  the bars' own arrow keys.
//   SaltoDeLinea()             the line jump.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>

#include "imaging/viewing_state.h"
#include "viewer/scroll_motion.h"

namespace folivant {

class MainWindowPageView;
class PageListControl;
class frmMain;

class MainWindowScrolling final : public QObject {
  Q_OBJECT

 public:
  // Becomes a child of `window` (found again with ScrollingOf); `view` and
  // `pages` must outlive it or delete it first.
  MainWindowScrolling(frmMain& window, MainWindowPageView& view, ViewingState state, const PageListControl& pages);
  ~MainWindowScrolling() override;

  // The bars' Scroll and Change handlers: the page goes to where the bar
  // says, smoothly or at once. Nothing while DragSettingScrollBars is set.
  void VScroll1_Scroll();
  void HScroll1_Scroll();

  // Arrow keys on the bars, with Qt key codes. On HScroll1, Up and Down
  // step VScroll1 by its single step and are consumed (`key` set to 0); on
  // VScroll1, Left and Right step HScroll1 and are left to others.
  void HScroll1_KeyDown(int& key, Qt::KeyboardModifiers modifiers);
  void VScroll1_KeyDown(int& key, Qt::KeyboardModifiers modifiers);

  // Moves VScroll1 `units` towards its bottom (`down`) or top, held at the
  // end. A press already at that end, or on a page that does not scroll
  // vertically, is counted instead; the press after line 244's number of
  // counted ones (the first one on a page that does not scroll) runs
  // MenuSiguiente or MenuAnterior when that item is enabled. Any scroll
  // starts the count again. Then the focus holder takes the focus.
  void StepVertical(bool down, int units);
  // Moves HScroll1 `units` right or left when the page scrolls across;
  // never turns the page.
  void StepHorizontal(bool right, int units);
  int ScrollEndPresses() const { return end_presses_.Presses(); }

  // The line jump: back to the start edge of the line, then down by the
  // configured step; at the bottom of the page, the next page. Refused
  // while a jump or a page change runs.
  void SaltoDeLinea();
  bool LineJumpBusy() const { return jump_phase_ != JumpPhase::Idle; }

  // True while a smooth move or an animated line jump is under way.
  bool Animating() const;
  // Ends every move now with the page where its bar says and abandons the
  // line jump.
  void Stop();
  // Advances every move to the clock's present time; the timer calls it.
  void Tick();
  // The timer that ticks the moves: armed while one runs.
  const QTimer& TickTimer() const { return timer_; }

  // Set by the drag handler while it sets the bars itself (it moves the
  // page on its own): the bars' handlers then do nothing.
  bool DragSettingScrollBars = false;

 private:
  enum class Axis { Vertical, Horizontal };
  enum class JumpPhase { Idle, Across, Down };
  struct Move {
    bool running = false;
    ScrollMotion motion;
  };
  // The line jump's own animation: bar values stepped at 1 unit per ms.
  struct BarMove {
    bool running = false;
    Axis axis = Axis::Vertical;
    int target = 0;
    ScrollMotion motion;
  };

  void Scroll(Axis axis);
  void Place(Axis axis, int position);
  void Arrive(Axis axis, int position);
  Move& MoveOf(Axis axis) { return axis == Axis::Vertical ? vertical_ : horizontal_; }
  void SetBar(Axis axis, int value, bool by_program);
  void SetBarAtSpeed(Axis axis, int value, bool by_program, double divisor);
  void StartAcross();
  void StartDown();
  void AdvanceJump();
  void EndJump();
  void StartTimer();
  void TakeFocus();

  QPointer<frmMain> window_;
  MainWindowPageView& view_;
  ViewingState state_;
  const PageListControl& pages_;
  folivant::ScrollEndPresses end_presses_;
  Move vertical_, horizontal_;
  BarMove bar_move_;
  JumpPhase jump_phase_ = JumpPhase::Idle;
  QTimer timer_;
};

// The scrolling of `window`'s page view; null while no page view exists.
MainWindowScrolling* ScrollingOf(const frmMain& window);

}  // namespace folivant
