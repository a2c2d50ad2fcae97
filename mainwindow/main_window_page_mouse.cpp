/*
 * Turns Qt mouse events on the page picture, its viewport, the magnifier and the control bar into
 * presses, drags and pointer effects. eventFilter sorts the events: presses and double clicks go
 * to the click sequencer, which hands its outcomes to the action tables, and those call back into
 * this class through the PageClickWindow methods. Moves take a separate path: with no button held
 * they drive the pointer zones, and with a dragging button held they scroll the page or turn it. A
 * press prepares the drag before the sequencer sees it, and the later moves read the side of that
 * press back from the sequencer. Coordinates arrive in pixels or twips depending on the control
 * and are brought to twips before they are compared. Actions may destroy the window or this
 * object, so guarded pointers are checked after calls that can run them.
 */
#include "mainwindow/main_window_page_mouse.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "app/mouse_actions.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_scrolling.h"
#include "mainwindow/zoom_commands.h"
#include "platform/rounding.h"
#include "settings/resources_window.h"
#include "viewer/magnifier.h"
#include "viewer/page_view.h"

namespace folivant {
using platform::RoundHalfEven;

namespace {

// Counts from the first call, not from any calendar time, so only differences between two readings
// mean anything.
std::int64_t SteadyMilliseconds() {
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

// The multiplication comes first because the arithmetic is integer: 500 * 11 / 10 gives 550, while
// 11 / 10 on its own would be 1 and add nothing.
std::int64_t PlatformWait() { return QApplication::doubleClickInterval() * 11 / 10; }

// Rounds, then limits the result to 0..maximum before the cast, so a far-off value cannot overflow
// the int. With a maximum of 100, -3.2 gives 0, 2.5 gives 2 (halves go to the even number) and
// 120.5 gives 100. A negative maximum counts as 0, since std::clamp needs its bounds in order.
int BarValueWithin(double value, int maximum) {
  return static_cast<int>(std::clamp(RoundHalfEven(value), 0.0, static_cast<double>(std::max(0, maximum))));
}

// One axis of a drag: the scroll bar's range and position with the page's
// and the pointer's measures along it.
DragAxis AxisOf(const QScrollBar& bar, double unit, double picture_edge, double pointer, double grab,
                double page_length, double screen_length) {
  DragAxis axis;
  axis.bar_value = bar.value();
  axis.bar_min = bar.minimum();
  axis.bar_max = bar.maximum();
  axis.unit = unit;
  axis.picture_edge = picture_edge;
  axis.pointer = pointer;
  axis.grab = grab;
  axis.page_length = page_length;
  axis.screen_length = screen_length;
  return axis;
}

}  // namespace

// Keeps references to the view, zoom and magnifier, which must outlive this object; the window is
// held by a guarded pointer and may go first.
MainWindowPageMouse::MainWindowPageMouse(frmMain& window, MainWindowPageView& view, ZoomCommandWindow& zoom,
                                         Magnifier& magnifier, ViewingState state)
    : window_(&window),
      view_(view),
      zoom_(zoom),
      magnifier_(magnifier),
      state_(state),
      actions_(*this, GetMouseActionTables()) {
  // Single shot, because Rearm works out a new interval after each tick, press or double click.
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  // This creates the sequencer, so it has to run before the event filters go in: the handlers use
  // sequencer_ without a null check.
  SetClock(SteadyMilliseconds, PlatformWait());
  if (frmResources* resources = window.Context().resources) {
    hide_tick_ = QObject::connect(&resources->TimerCursorNull(), &QTimer::timeout, this,
                                  [this] { TimerCursorNull_Timer(); });
  }
  // Without tracking, Qt reports moves only while a button is held, and the pointer zones need the
  // moves without one.
  window.ImageVisible->setMouseTracking(true);
  for (QWidget* control : {static_cast<QWidget*>(window.ImageVisible), window.pctImageVisible,
                           static_cast<QWidget*>(window.pctLupa), static_cast<QWidget*>(window.ImageLupa)}) {
    control->installEventFilter(this);
  }
  // The viewport and the control bar follow the pointer without a button
  // held as well: the auto-hiding bars come and go with it.
  window.pctImageVisible->setMouseTracking(true);
  window.frmControles->setMouseTracking(true);
  window.frmControles->installEventFilter(this);
}

MainWindowPageMouse::~MainWindowPageMouse() {
  QObject::disconnect(hide_tick_);
  timer_.stop();
  // The guarded pointer is null once the window is gone, and its controls must not be touched
  // then.
  if (window_) {
    for (QWidget* control : {static_cast<QWidget*>(window_->ImageVisible), window_->pctImageVisible,
                             static_cast<QWidget*>(window_->pctLupa), static_cast<QWidget*>(window_->ImageLupa)}) {
      control->removeEventFilter(this);
    }
    window_->frmControles->removeEventFilter(this);
  }
}

// Replaces the sequencer together with its clock. The timer is stopped first, as its deadline
// belonged to the old sequencer, and a press still waiting there is dropped with it.
void MainWindowPageMouse::SetClock(ClickSequencer::Clock clock, std::int64_t wait_ms) {
  timer_.stop();
  // Copied before the move below empties the parameter. Rearm subtracts this clock from the
  // sequencer's deadline, so both must read the same one.
  clock_ = clock;
  sequencer_ = std::make_unique<ClickSequencer>(std::move(clock), wait_ms,
                                                [this](const PressOutcome& outcome) { Outcome(outcome); });
}

void MainWindowPageMouse::Tick() {
  // The sequencer may be replaced or this object deleted by an action.
  QPointer<MainWindowPageMouse> self(this);
  sequencer_->Tick();
  // Rearm reads sequencer_ afresh, so it also works when an action has put a new one in place.
  if (self) Rearm();
}

// Sets the timer to the sequencer's next deadline, or stops it when nothing waits. A deadline of
// 1550 at clock 1000 gives 550 ms; one already past gives 1 ms, so it still ends from the event
// loop and not inside this call. Deadlines more than a minute away are reached in several rounds.
void MainWindowPageMouse::Rearm() {
  const std::optional<std::int64_t> deadline = sequencer_->NextDeadline();
  if (!deadline) {
    timer_.stop();
    return;
  }
  // A timer that fires before the sequencer's clock has reached the
  // deadline ends nothing and is armed again.
  timer_.start(static_cast<int>(std::clamp<std::int64_t>(*deadline - clock_(), 1, 60'000)));
}

void MainWindowPageMouse::Outcome(const PressOutcome& outcome) { actions_.Run(outcome); }

// Gives the column of the mouse-action table for a press at x. All edges are converted to twips
// first, the viewport's and the lens's measured from the central widget: a viewport starting at
// pixel 40 with 15 twips per pixel has its left edge at 600. Without a window the answer is side
// 0.
int MainWindowPageMouse::Side(PressControl control, double x) const {
  if (!window_) return 0;
  const int tx = view_.TwipsPerPixelX();
  QWidget* client = window_->centralWidget();
  PressGeometry g;
  g.twips_per_pixel_x = tx;
  g.viewport_left = window_->pctImageVisible->mapTo(client, QPoint(0, 0)).x() * tx;
  g.viewport_width = view_.ViewportWidth();
  g.page_left = view_.PagePictureLeft();
  g.lens_left = window_->pctLupa->mapTo(client, QPoint(0, 0)).x() * tx;
  g.lens_picture_left = window_->ImageLupa->x() * tx;
  // With no settings store, or any value other than exactly "1", the choice by screen half is off.
  const bool by_half = state_.store != nullptr && state_.store->Line(CfgMouseByScreenHalf) == "1";
  return PressSide(PressPositionTwips(control, g, x), g.viewport_width, by_half);
}

void MainWindowPageMouse::MouseDown(PressControl control, int button, double x, double y) {
  if (!window_) return;
  // A refused press (the left button on the page area while the control
  // bar slides) changes nothing, the centring mark included.
  const bool refused = button == kMouseLeft && window_->ControlBarSliding &&
                       (control == PressControl::Page || control == PressControl::Background);
  // A new press on the page lifts the mark that makes PageMove refuse to drag after a double click
  // has centred the page.
  if (control == PressControl::Page && !refused) actions_.CentredByDoubleClick = false;
  // Worked out here and passed on to PrepareDrag, because the sequencer's LastSide still describes
  // the previous press until Press has run.
  const int side = Side(control, x);
  // The page can be dragged while the press still waits.
  if (control == PressControl::Page && !refused) PrepareDrag(button, side, x, y);
  QPointer<MainWindowPageMouse> self(this);
  // Refused presses are handed over as well; the sliding flag goes with them so that the sequencer
  // can judge them itself.
  sequencer_->Press(control, button, side, x, y, window_->ControlBarSliding);
  if (self) Rearm();
}

// Qt sends a double click in place of the second press, so this call does not follow a MouseDown
// for the same click.
void MainWindowPageMouse::DblClick(PressControl control) {
  QPointer<MainWindowPageMouse> self(this);
  sequencer_->DoubleClick(control);
  if (self) Rearm();
}

// Returning true ends the event here, false lets it go on to the control. Presses and double
// clicks of the three main buttons on the watched page and lens controls are consumed; releases
// pass on, and so do moves, except one that turned the page and those over the control bar.
bool MainWindowPageMouse::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Only mouse events are looked at. The window is not touched for any
  // other: while it is being destroyed its controls still get events (focus
  // and activation as it hides), when it is no longer a whole frmMain.
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  if (window_ && type == QEvent::MouseMove) {
    auto* move = static_cast<QMouseEvent*>(event);
    const QPointF at = move->position();
    if (watched == window_->ImageVisible) {
      // The move that turned the page ends here: the new page's layout has
      // hidden the lens, and the magnifier's filter (installed before this
      // one, so it runs after) and the controls under the page would place
      // it at once. It comes back with the next move.
      if (PageMove(at.x(), at.y(), move->buttons())) {
        event->accept();
        return true;
      }
    } else if (watched == window_->pctImageVisible) {
      pctImageVisible_MouseMove(at.x() * view_.TwipsPerPixelX(), at.y() * view_.TwipsPerPixelY());
    } else if (watched == window_->pctLupa || watched == window_->ImageLupa) {
      // The lens lies over the page under the pointer: its moves bring in
      // and send away the auto-hiding bar as the page's do. The magnifier's
      // filter then moves the lens. A move the picture passes on to the
      // frame comes again, its position measured from where the lens has
      // moved meanwhile: the screen position is the same both times.
      const QPoint client = window_->centralWidget()->mapFromGlobal(move->globalPosition().toPoint());
      LensMove(client.x() * view_.TwipsPerPixelX(), client.y() * view_.TwipsPerPixelY());
    } else if (watched == window_->frmControles) {
      frmControles_MouseMove(at.x() * view_.TwipsPerPixelX(), at.y() * view_.TwipsPerPixelY());
      // The move is the bar's alone: the window under it would place the
      // magnifier the bar has just hidden.
      event->accept();
      return true;
    }
    return false;
  }
  // Moves have been dealt with above while the window exists; once it is gone, every mouse event
  // leaves here.
  if (!window_ || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
                   type != QEvent::MouseButtonRelease)) {
    return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  const int button = MouseActionButton(mouse->button());
  // The extra buttons come through the window's hook.
  if (button != kMouseLeft && button != kMouseRight && button != kMouseMiddle) return false;
  PressControl control = PressControl::Page;
  // The page picture and the magnified picture keep this 1 and report pixels. The other two
  // controls change to twips, so with 15 twips per pixel a press at pixel 20 of the viewport is
  // passed on as 300.
  int scale = 1;  // pixels
  if (watched == window_->pctImageVisible) {
    control = PressControl::Background;
    scale = view_.TwipsPerPixelX();
  } else if (watched == window_->pctLupa) {
    control = PressControl::MagnifierFrame;
    scale = view_.TwipsPerPixelX();
  } else if (watched == window_->ImageLupa) {
    control = PressControl::MagnifierPicture;
  } else if (watched != window_->ImageVisible) {
    return false;
  }
  if (type == QEvent::MouseButtonRelease) {
    // Only the page picture can show the closed hand, so only its release has a drag to finish.
    // The sequencer is not told of releases.
    if (control == PressControl::Page) PageRelease();
    return false;
  }
  if (type == QEvent::MouseButtonDblClick) {
    DblClick(control);
    return true;
  }
  const QPointF at = mouse->position();
  // A scale of 1 marks a control measured in pixels, whose y must then stay unscaled too.
  const int scale_y = scale == 1 ? 1 : view_.TwipsPerPixelY();
  MouseDown(control, button, at.x() * scale, at.y() * scale_y);
  return true;
}

// ---- Pointer moves and dragging -------------------------------------------------------

void MainWindowPageMouse::PrepareDrag(int button, int side, double x, double y) {
  // The range test protects the table index, as extra buttons also arrive through MouseDown. A
  // press whose action is not the drag leaves the earlier grab point and flags as they were.
  if (button < 1 || button > 6 || GetMouseActionTables().MouseClickActions[button][side] != kActionDragImage) return;
  // Flags left from the last drag must not influence the first step of this one.
  drag_ = {};
  grab_x_ = RoundHalfEven(x * view_.TwipsPerPixelX());
  grab_y_ = RoundHalfEven(y * view_.TwipsPerPixelY());
  // The closed hand appears only when at least one axis can scroll; the grab point is kept either
  // way, as a drag may also turn the page.
  const PageLayoutState& layout = view_.Layout().State();
  if (layout.VerticalScrollUnit > 0 || layout.HorizontalScrollUnit > 0) {
    window_->ImageVisible->setCursor(Qt::ClosedHandCursor);
    closed_hand_ = true;
  }
}

void MainWindowPageMouse::PageRelease() {
  // Reads and clears the mark in one step, so a release without a preceding closed hand leaves the
  // pointer alone.
  if (std::exchange(closed_hand_, false)) {
    // Limited to 0..1 because it indexes the action table directly.
    const int side = std::clamp(sequencer_->LastSide(), 0, 1);
    view_.ShowPagePointer(GetMouseActionTables().MouseClickActions[kMouseLeft][side] == kActionDragImage);
  }
  actions_.CentredByDoubleClick = false;
}

bool MainWindowPageMouse::PageMove(double x, double y, Qt::MouseButtons buttons) {
  const PageLayoutState& layout = view_.Layout().State();
  // Viewport twips, not the position on the picture: when the page scrolls under a resting
  // pointer, the picture position changes while this one stays.
  const double vx = view_.PagePictureLeft() + x * view_.TwipsPerPixelX();
  const double vy = view_.PagePictureTop() + y * view_.TwipsPerPixelY();
  // A move that counts brings back a hidden pointer and enables the hiding timer again;
  // TimerCursorNull_Timer is the other half of this cycle.
  if (move_filter_.Counts(vx, vy)) {
    if (view_.PageIconIsEmptyCursor()) {
      view_.ShowPagePointer(view_.LeftClickAction() == kActionDragImage &&
                            (layout.VerticalScrollUnit >= 0 || layout.HorizontalScrollUnit >= 0));
    }
    view_.SetPointerHidingTimerEnabled(true);
  }
  if (buttons == Qt::NoButton) {
    PointerZones(vx, vy);
    return false;
  }
  // Only one of the left, right and middle buttons held drags, when its
  // action on the side of the press is to move the page.
  int button = 0;
  // Compares the whole button set, so left and right held together match none of the three lines
  // and do not drag.
  if (buttons == Qt::LeftButton) button = kMouseLeft;
  if (buttons == Qt::RightButton) button = kMouseRight;
  if (buttons == Qt::MiddleButton) button = kMouseMiddle;
  // The side of the press holds for the whole drag, even when the pointer crosses to the other
  // side.
  const int side = std::clamp(sequencer_->LastSide(), 0, 1);
  if (button == 0 || GetMouseActionTables().MouseClickActions[button][side] != kActionDragImage) return false;
  // While a page change is running its layout is in flux, so the drag waits for a later move.
  if (state_.viewer != nullptr && state_.viewer->PageChangeBusy) return false;
  if (actions_.CentredByDoubleClick) return false;
  return Drag(x, y);
}

bool MainWindowPageMouse::Drag(double x, double y) {
  const PageLayoutState& layout = view_.Layout().State();
  const DragAxis vertical =
      AxisOf(*window_->VScroll1, layout.VerticalScrollUnit, view_.PagePictureTop(), y * view_.TwipsPerPixelY(),
             grab_y_, view_.PagePictureHeight(), view_.ScreenHeight());
  const DragAxis horizontal =
      AxisOf(*window_->HScroll1, layout.HorizontalScrollUnit, view_.PagePictureLeft(), x * view_.TwipsPerPixelX(),
             grab_x_, view_.PagePictureWidth(), view_.ScreenWidth());
  QToolButton* back = window_->Button("cmdAnt");
  QToolButton* forward = window_->Button("cmdSig");
  // The plan is made from copies of the bars' state before anything moves. A missing or disabled
  // page button is passed as false, so the planner knows which turns are open.
  const DragStep step = PlanDragStep(vertical, horizontal, back != nullptr && back->isEnabled(),
                                     forward != nullptr && forward->isEnabled(), drag_);
  // A turn replaces the whole step: neither bars nor picture are moved, since the plan was made
  // for the page being left.
  if (step.turn != DragTurn::None) {
    DragTurnPage(step.turn, step.vertical_turn);
    return true;
  }
  MainWindowScrolling& scrolling = view_.Scrolling();
  // setValue runs the bars' handlers at once. The flag spans both calls to tell them that the drag
  // is the source; the picture itself is placed below.
  scrolling.DragSettingScrollBars = true;
  window_->VScroll1->setValue(step.vertical_value);
  window_->HScroll1->setValue(step.horizontal_value);
  scrolling.DragSettingScrollBars = false;
  if (!step.move_vertical && !step.move_horizontal) return false;
  if (step.move_horizontal) view_.SetPagePictureLeft(static_cast<int>(step.left));
  if (step.move_vertical) view_.SetPagePictureTop(static_cast<int>(step.top));
  magnifier_.ResetLupa();
  // A plain scroll also returns false: true is kept for a page turn, which makes eventFilter
  // swallow the move.
  return false;
}

void MainWindowPageMouse::FullScreenZones(double vx, double vy) {
  QWidget* client = window_->centralWidget();
  const double ty = view_.TwipsPerPixelY();
  // Both hooks are needed, one to find the zone and one to act; without the control bar's hook its
  // right edge counts as 0.
  if (menu_bar_height && set_menu_bar_hidden) {
    // The menu bar lies outside the viewport, so y is measured from the central widget: a viewport
    // starting 20 pixels down at 15 twips per pixel adds 300 to vy.
    const double wy = window_->pctImageVisible->mapTo(client, QPoint(0, 0)).y() * ty + vy;
    const double bar_right = control_bar_right ? control_bar_right() : 0;
    switch (MenuBarZone(vx, wy, bar_right, menu_bar_height(), view_.ScreenHeight(), window_->menuBar()->isVisible(),
                        window_->PointerNearControlBar)) {
      case ZoneChange::Show: set_menu_bar_hidden(false); break;
      case ZoneChange::Hide: set_menu_bar_hidden(true); break;
      case ZoneChange::Keep: break;
    }
    // Showing or hiding the menu bar runs a hook, after which the window may no longer exist.
    if (!window_) return;
  }
  const PageLayoutState& layout = view_.Layout().State();
  const bool vertical = layout.VerticalScrollUnit > 0, horizontal = layout.HorizontalScrollUnit > 0;
  if (!vertical && !horizontal) return;
  const ZoneChange change = ScrollBarZone(vx, vy, view_.ViewportWidth(), view_.ViewportHeight(), view_.ScreenWidth(),
                                          view_.ScreenHeight());
  // Showing is limited to the axes that scroll, while hiding applies to both bars. isHidden asks
  // about the bar's own state, whereas isVisible would also depend on its parents.
  for (auto [bar, scrolls] : {std::pair{window_->VScroll1, vertical}, std::pair{window_->HScroll1, horizontal}}) {
    if (change == ZoneChange::Show && scrolls && bar->isHidden()) {
      bar->setEnabled(true);
      bar->show();
    } else if (change == ZoneChange::Hide && !bar->isHidden()) {
      bar->hide();
    }
  }
  // Runs even when neither bar has changed, as long as the page scrolls on some axis.
  view_.AjustarPosicionPctWinamp();
}

// Switches its own timer off, so it acts once until a counted move enables it again. The pointer
// stays visible in zoom mode and while the closed hand is shown.
void MainWindowPageMouse::TimerCursorNull_Timer() {
  if (!window_) return;
  view_.SetPointerHidingTimerEnabled(false);
  if (!window_->m_bModoZoom && !view_.PageIconIsEmptyCursor() && !closed_hand_) view_.HidePagePointer();
}

// ---- PageClickWindow ----------------------------------------------------------------

bool MainWindowPageMouse::ItemEnabled(std::string_view item) const { return window_ && window_->ItemEnabled(item); }

void MainWindowPageMouse::RunItem(std::string_view item) {
  if (window_) window_->Table().Click(item);
}

// Both a missing pointer and the value -1 mean that no document is open. The kind is read through
// the pointer at each call, so a change is seen at once.
bool MainWindowPageMouse::DocumentOpen() const { return state_.DocumentKind != nullptr && *state_.DocumentKind != -1; }

void MainWindowPageMouse::SaltoDeLinea() {
  if (window_) window_->Table().Run("SaltoDeLinea");
}

void MainWindowPageMouse::ShowContextMenu() {
  if (context_menu) context_menu();
}

// Zooms so that the page point under the pointer stays where it is. With 15 twips per pixel, x =
// 200 is 3000 twips into the picture; a bar at 100 with unit 10 has scrolled 1000, so the pointer
// is at 2000 in the viewport. If the zoom doubles and the unit stays 10, the bar goes to (6000 -
// 2000) / 10 = 400.
void MainWindowPageMouse::ZoomAtPoint(int mode, double x, double y) {
  if (!window_) return;
  PageLayoutState& layout = view_.Layout().State();
  QScrollBar& vbar = *window_->VScroll1;
  QScrollBar& hbar = *window_->HScroll1;
  const double tx = view_.TwipsPerPixelX(), ty = view_.TwipsPerPixelY();
  // Must be read before LayoutPages: layout is a reference, so afterwards the same field holds the
  // new factor.
  const double r0 = layout.ZoomFactorWidth;
  // Where the pointer lies in the viewport, in twips.
  const double px = RoundHalfEven(layout.HorizontalScrollUnit > 0 ? x * tx - hbar.value() * layout.HorizontalScrollUnit
                                                                  : x * tx + view_.PagePictureLeft());
  const double py = RoundHalfEven(layout.VerticalScrollUnit > 0 ? y * ty - vbar.value() * layout.VerticalScrollUnit
                                                                : y * ty + view_.PagePictureTop());
  layout.ScrollChangedByProgram = true;
  window_->ImageVisible->hide();
  zoom_.LayoutPages(mode);
  const double r1 = layout.ZoomFactorWidth;
  // An old factor of 0 would divide by zero; the position is then kept unscaled.
  const double ratio = r0 != 0 ? r1 / r0 : 1;
  // Unit and maximum are the new layout's, so an axis that has just begun to scroll is positioned
  // and one that has stopped is left alone.
  if (layout.HorizontalScrollUnit > 0) {
    hbar.setValue(BarValueWithin((x * tx * ratio - px) / layout.HorizontalScrollUnit, hbar.maximum()));
  }
  if (layout.VerticalScrollUnit > 0) {
    vbar.setValue(BarValueWithin((y * ty * ratio - py) / layout.VerticalScrollUnit, vbar.maximum()));
  }
  // A local guard, because window_ is a member and could not be read if this object went away
  // together with the window.
  QPointer<frmMain> window = window_;
  zoom_.FinishLayout();
  if (!window) return;
  zoom_.RefreshCaption();
  layout.ScrollChangedByProgram = false;
}

// Scrolls so that the page point comes to the middle of the viewport. With 15 twips per pixel, y =
// 400 is 6000 twips; half of a 9000 viewport is 4500, and a unit of 10 gives bar value 150. Points
// near the page's edges stop at the bar's limits and stay off centre, and an axis that does not
// scroll is skipped.
void MainWindowPageMouse::CentreOn(double x, double y) {
  if (!window_) return;
  const PageLayoutState& layout = view_.Layout().State();
  MainWindowScrolling& scrolling = view_.Scrolling();
  if (layout.VerticalScrollUnit > 0) {
    QScrollBar& bar = *window_->VScroll1;
    const int v = BarValueWithin((y * view_.TwipsPerPixelY() - view_.ViewportHeight() / 2.0) /
                                     layout.VerticalScrollUnit,
                                 bar.maximum());
    // The bar's handler runs also when the value stays.
    if (bar.value() == v) {
      // Qt sends no change signal when a bar is set to the value it already has, so the handler is
      // called directly.
      scrolling.VScroll1_Scroll();
    } else {
      bar.setValue(v);
    }
  }
  // The vertical handler has just run, so the window is checked again before the second bar is
  // used.
  if (window_ && layout.HorizontalScrollUnit > 0) {
    QScrollBar& bar = *window_->HScroll1;
    const int v = BarValueWithin((x * view_.TwipsPerPixelX() - view_.ViewportWidth() / 2.0) /
                                     layout.HorizontalScrollUnit,
                                 bar.maximum());
    if (bar.value() == v) {
      scrolling.HScroll1_Scroll();
    } else {
      bar.setValue(v);
    }
  }
}

void MainWindowPageMouse::cmdModoZoom_Click() { magnifier_.cmdModoZoom_Click(); }

void MainWindowPageMouse::MoveLoupeToPress(PressControl control, double x, double y) {
  if (!window_) return;
  QWidget* client = window_->centralWidget();
  const double tx = view_.TwipsPerPixelX(), ty = view_.TwipsPerPixelY();
  const QPoint viewport = window_->pctImageVisible->mapTo(client, QPoint(0, 0));
  double cx = viewport.x() * tx + x, cy = viewport.y() * ty + y;
  // A page press comes in pixels from the picture's corner, so the picture's offset is added. With
  // the viewport at pixel 40, 15 twips per pixel, a picture left of -300 and x = 100, the result
  // is 600 - 300 + 1500 = 1800 twips in the window's client area.
  if (control == PressControl::Page) {
    cx = viewport.x() * tx + view_.PagePictureLeft() + x * tx;
    cy = viewport.y() * ty + view_.PagePictureTop() + y * ty;
  }
  magnifier_.MoveLoupe(static_cast<float>(cx), static_cast<float>(cy));
}

}  // namespace folivant
