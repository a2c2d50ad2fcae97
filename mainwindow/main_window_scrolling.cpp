/*
 * Turns scroll bar values into page positions, at once or over time, and steers the bars for arrow
 * keys and the line jump. There are two layers of movement: a Move animates the page picture in
 * twips after a bar has changed, while bar_move_ animates a bar's value and lets the bar's handler
 * place the page. The line jump is a small state machine (Idle, Across, Down) that goes on only
 * when both layers are at rest. One timer drives it all through Tick. ScrollSpeedDivisor and
 * ScrollChangedByProgram, shared with other code, carry speed and mode into Scroll while a bar is
 * being set.
 */
#include "mainwindow/main_window_scrolling.h"

#include <QAction>
#include <QScrollBar>
#include <algorithm>
#include <stdexcept>

#include "app/config_lines.h"
#include "app/config_validation.h"
#include "app/value_helpers.h"
#include "containers/page_list_control.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_page_view.h"
#include "platform/clock.h"
#include "viewer/page_layout.h"

namespace folivant {
namespace {

// Divisors of the smooth scroll's speed: the line jump's move across and
// down, and the one every other scroll uses.
constexpr double kAcrossDivisor = 1.2;
constexpr double kDownDivisor = 2.5;
constexpr double kOrdinaryDivisor = 2.9;
// The line jump's own animation moves the bars 10 units every 10 ms.
constexpr double kOwnJumpUnitsPerMs = 1.0;
constexpr int kTickMs = 10;

std::int64_t Now() { return platform::GetClock().MonotonicMs(); }

// Throws when the setting does not parse, so each caller picks its own fallback: StepVertical goes
// on with 0, and a line jump is ended by the catch in AdvanceJump.
int LineNumber(const ConfigStore& store, int line) {
  const std::optional<std::int32_t> value = ParseLong(store.Line(line));
  if (!value) throw std::runtime_error("unreadable setting");
  return *value;
}

}  // namespace

MainWindowScrolling::MainWindowScrolling(frmMain& window, MainWindowPageView& view, ViewingState state,
                                         const PageListControl& pages)
    : QObject(&window), window_(&window), view_(view), state_(state), pages_(pages) {
  setObjectName("MainWindowScrolling");
  timer_.setInterval(kTickMs);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

MainWindowScrolling::~MainWindowScrolling() { timer_.stop(); }

// ---- The bars' handlers ------------------------------------------------------------

void MainWindowScrolling::VScroll1_Scroll() { Scroll(Axis::Vertical); }
void MainWindowScrolling::HScroll1_Scroll() { Scroll(Axis::Horizontal); }

// Both bars' handlers end here. The drag check comes first, so a drag that sets the bars neither
// resets the end presses nor cancels a move.
void MainWindowScrolling::Scroll(Axis axis) {
  if (DragSettingScrollBars || !window_) return;
  end_presses_.Reset();
  Move& move = MoveOf(axis);
  // Drops the axis's earlier move, even if the page turns out not to scroll this way; otherwise
  // the next tick would pull the page back towards the old target.
  move.running = false;
  const PageLayoutState& layout = view_.Layout().State();
  const double unit = axis == Axis::Vertical ? layout.VerticalScrollUnit : layout.HorizontalScrollUnit;
  if (unit <= 0) return;
  const QScrollBar* bar = axis == Axis::Vertical ? window_->VScroll1 : window_->HScroll1;
  // The picture moves against the bar, hence the minus sign: bar value 40 with a unit of 15 twips
  // puts the picture's edge at -600.
  const int target = WholeTwips(-bar->value() * unit);
  if (state_.store->Line(CfgSmoothScrolling) == "1" && !layout.ScrollChangedByProgram) {
    // Starts from where the picture stands now, not from the old target, so a scroll that
    // interrupts another goes on without a visible leap.
    const double from = axis == Axis::Vertical ? view_.PagePictureTop() : view_.PagePictureLeft();
    const SmoothScrollPlan plan =
        PlanSmoothScroll(from, target, SmoothScrollBaseSpeed(bar->maximum(), unit),
                         state_.globals->ScrollSpeedDivisor, state_.globals->RefreshPeriodMs, Now());
    if (plan.animate) {
      move.running = true;
      move.motion = plan.motion;
      StartTimer();
      return;
    }
  }
  Arrive(axis, target);
}

void MainWindowScrolling::Place(Axis axis, int position) {
  if (axis == Axis::Vertical) {
    view_.SetPagePictureTop(position);
  } else {
    view_.SetPagePictureLeft(position);
  }
}

// The end of a scroll: the exact place, the magnifier put away (it shows
// what was under the pointer before the move), the focus parked.
void MainWindowScrolling::Arrive(Axis axis, int position) {
  Place(axis, position);
  if (view_.MagnifierVisible()) view_.SetMagnifierVisible(false);
  TakeFocus();
}

void MainWindowScrolling::TakeFocus() {
  if (window_ && window_->cmdHaveFocus->isEnabled()) window_->cmdHaveFocus->setFocus();
}

// ---- Arrow steps ---------------------------------------------------------------------

void MainWindowScrolling::StepVertical(bool down, int units) {
  if (!window_) return;
  QScrollBar* bar = window_->VScroll1;
  const bool scrolls = view_.Layout().State().VerticalScrollUnit > 0;
  // Tested before moving, so a step that only just reaches the end still counts as a scroll; the
  // press after it is the first one counted.
  const bool at_end = down ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
  if (scrolls && !at_end) {
    bar->setValue(StepBarValue(bar->value(), bar->minimum(), bar->maximum(), units, down));
  } else {
    int attempts = 0;
    try {
      attempts = LineNumber(*state_.store, CfgScrollAttemptsToTurn);
    } catch (...) {
      attempts = 0;
    }
    // The press goes to the counter before the menu item is looked at, so it is counted even while
    // that item is disabled.
    if (end_presses_.PressAtEnd(scrolls, attempts)) {
      const char* item = down ? "MenuSiguiente" : "MenuAnterior";
      if (window_->ItemEnabled(item)) window_->Table().Click(item);
    }
  }
  TakeFocus();
}

void MainWindowScrolling::StepHorizontal(bool right, int units) {
  if (!window_) return;
  QScrollBar* bar = window_->HScroll1;
  if (view_.Layout().State().HorizontalScrollUnit > 0) {
    bar->setValue(StepBarValue(bar->value(), bar->minimum(), bar->maximum(), units, right));
  }
  TakeFocus();
}

void MainWindowScrolling::HScroll1_KeyDown(int& key, Qt::KeyboardModifiers) {
  if (!window_ || (key != Qt::Key_Up && key != Qt::Key_Down)) return;
  const bool down = key == Qt::Key_Down;
  // The direction is read before the key is cleared, since `key` is the caller's own variable.
  key = 0;
  StepVertical(down, window_->VScroll1->singleStep());
}

void MainWindowScrolling::VScroll1_KeyDown(int& key, Qt::KeyboardModifiers) {
  if (!window_ || (key != Qt::Key_Left && key != Qt::Key_Right)) return;
  StepHorizontal(key == Qt::Key_Right, window_->HScroll1->singleStep());
}

// ---- The line jump -------------------------------------------------------------------

void MainWindowScrolling::SaltoDeLinea() {
  if (LineJumpBusy() || state_.viewer->PageChangeBusy || !window_) return;
  // Marks the jump busy before any bar or menu command runs, so a jump requested from within one
  // of them is refused.
  jump_phase_ = JumpPhase::Across;
  try {
    const QScrollBar* bar = window_->VScroll1;
    if (view_.Layout().State().VerticalScrollUnit <= 0 || bar->value() >= bar->maximum()) {
      // On the last page the jump ends without doing anything: page 20 of 20 fails 20 < 20.
      if (*state_.CurrentPage < pages_.ListCount()) {
        window_->Table().Click("MenuSiguiente");
      }
      EndJump();
      return;
    }
    StartAcross();
  } catch (...) {
    // Without this a failure would leave the phase at Across, and LineJumpBusy would refuse every
    // later jump.
    EndJump();
  }
}

void MainWindowScrolling::StartAcross() {
  const ConfigStore& store = *state_.store;
  const bool soft = store.Line(CfgSoftLineJump) == "1";
  QScrollBar* bar = window_->HScroll1;
  // The line starts at the right edge when the manga direction is on, otherwise at the left.
  const int target = store.Line(CfgMangaDirection) == "1" ? bar->maximum() : 0;
  // With the soft jump off, by_program is true and Scroll skips its smooth move, so the page
  // arrives at once even if smooth scrolling is on. With both on, Scroll animates at this divisor.
  // Only a soft jump with smooth scrolling at "0" needs the bar animation below.
  if (store.Line(CfgSmoothScrolling) != "0" || !soft) {
    SetBarAtSpeed(Axis::Horizontal, target, !soft, kAcrossDivisor);
  } else if (view_.Layout().State().HorizontalScrollUnit > 0 && bar->value() != target) {
    bar_move_.running = true;
    bar_move_.axis = Axis::Horizontal;
    bar_move_.target = target;
    bar_move_.motion = ScrollMotion(bar->value(), target, kOwnJumpUnitsPerMs, Now());
    StartTimer();
  }
  // If nothing had to move, as with the bar already at the start edge, this goes straight on to
  // StartDown in the same call.
  AdvanceJump();
}

void MainWindowScrolling::StartDown() {
  jump_phase_ = JumpPhase::Down;
  const ConfigStore& store = *state_.store;
  const double unit = view_.Layout().State().VerticalScrollUnit;
  // The layout may have changed while the jump moved across.
  if (unit <= 0) {
    EndJump();
    return;
  }
  const bool soft = store.Line(CfgSoftLineJump) == "1";
  const int step = LineJumpStepUnits(LineNumber(store, CfgLineJumpLevel), store.Line(CfgLineJumpBase) != "0",
                                     view_.PagePictureHeight(), view_.WindowHeight(), unit, window_->m_bFullScreen);
  QScrollBar* bar = window_->VScroll1;
  // Added in 64 bits so a large step cannot overflow, then held at the bottom: value 90, step 40
  // and maximum 100 give 100. The next jump finds the bar at its maximum and turns the page.
  const int target = static_cast<int>(std::min<std::int64_t>(std::int64_t{bar->value()} + step, bar->maximum()));
  // A distance of 10 units or less, one tick's worth, is not animated: from 50, a target of 60 is
  // set directly and 61 is animated.
  if (store.Line(CfgSmoothScrolling) == "0" && soft && bar->value() < target - 10) {
    bar_move_.running = true;
    bar_move_.axis = Axis::Vertical;
    bar_move_.target = target;
    bar_move_.motion = ScrollMotion(bar->value(), target, kOwnJumpUnitsPerMs, Now());
    StartTimer();
  } else {
    SetBarAtSpeed(Axis::Vertical, target, !soft, kDownDivisor);
  }
  AdvanceJump();
}

// Goes on to the jump's next part once nothing it started still moves.
void MainWindowScrolling::AdvanceJump() {
  if (jump_phase_ == JumpPhase::Idle || horizontal_.running || vertical_.running || bar_move_.running) return;
  try {
    if (jump_phase_ == JumpPhase::Across) {
      StartDown();
    } else {
      EndJump();
    }
  } catch (...) {
    // StartDown can throw on an unreadable step level, and when Tick made the call there is no
    // SaltoDeLinea above to catch it.
    EndJump();
  }
}

void MainWindowScrolling::EndJump() {
  jump_phase_ = JumpPhase::Idle;
  bar_move_.running = false;
  state_.globals->ScrollSpeedDivisor = kOrdinaryDivisor;
}

// Relies on the bar's handler running inside setValue, because the flag is put back right after.
// With by_program false the flag keeps its value rather than being cleared, so a layout that has
// set it is still respected.
void MainWindowScrolling::SetBar(Axis axis, int value, bool by_program) {
  QScrollBar* bar = axis == Axis::Vertical ? window_->VScroll1 : window_->HScroll1;
  bool& flag = view_.Layout().State().ScrollChangedByProgram;
  const bool before = flag;
  if (by_program) flag = true;
  bar->setValue(value);
  flag = before;
}

// A smooth move takes its speed when it starts: the divisor holds for this
// one assignment and every other scroll keeps the ordinary one.
void MainWindowScrolling::SetBarAtSpeed(Axis axis, int value, bool by_program, double divisor) {
  state_.globals->ScrollSpeedDivisor = divisor;
  try {
    SetBar(axis, value, by_program);
  } catch (...) {
    state_.globals->ScrollSpeedDivisor = kOrdinaryDivisor;
    throw;
  }
  state_.globals->ScrollSpeedDivisor = kOrdinaryDivisor;
}

// ---- Time ------------------------------------------------------------------------------

bool MainWindowScrolling::Animating() const {
  return vertical_.running || horizontal_.running || bar_move_.running || jump_phase_ != JumpPhase::Idle;
}

void MainWindowScrolling::StartTimer() {
  // Starting a running QTimer restarts its interval, which would delay the tick of a move already
  // under way.
  if (!timer_.isActive()) timer_.start();
}

// Smooth moves are finished by placing the page at their target, because their bar is already
// there. A bar animation is just dropped: the bar stays at the last value it was given.
void MainWindowScrolling::Stop() {
  timer_.stop();
  for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
    Move& move = MoveOf(axis);
    if (!move.running) continue;
    move.running = false;
    if (window_) Place(axis, WholeTwips(move.motion.Target()));
  }
  bar_move_.running = false;
  if (jump_phase_ != JumpPhase::Idle) EndJump();
}

void MainWindowScrolling::Tick() {
  // A closed or hidden window has nothing left to show moving.
  if (!window_ || !window_->isVisible()) {
    Stop();
    return;
  }
  // Read once, so both axes and the bar animation are placed for the same instant.
  const std::int64_t now = Now();
  for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
    Move& move = MoveOf(axis);
    if (!move.running) continue;
    if (move.motion.DoneAt(now)) {
      move.running = false;
      Arrive(axis, WholeTwips(move.motion.Target()));
    } else {
      // Steps on the way only place the picture; the magnifier and the focus wait for Arrive.
      Place(axis, WholeTwips(move.motion.PositionAt(now)));
    }
  }
  if (bar_move_.running && window_) {
    int value = bar_move_.target;
    if (bar_move_.motion.DoneAt(now)) {
      // Cleared before the last value is set, so that AdvanceJump below can see the part as
      // finished.
      bar_move_.running = false;
    } else {
      value = WholeTwips(bar_move_.motion.PositionAt(now));
    }
    SetBar(bar_move_.axis, value, false);
  }
  // Must come before the timer check: the end of the move across may start the move down here,
  // which still needs the timer.
  AdvanceJump();
  if (!Animating()) timer_.stop();
}

MainWindowScrolling* ScrollingOf(const frmMain& window) {
  // Matches by type among the window's direct children, so it depends on the constructor making
  // the window the parent, not on the object name.
  return window.findChild<MainWindowScrolling*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace folivant
