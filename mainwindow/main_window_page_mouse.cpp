#include "mainwindow/main_window_page_mouse.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "app/mouse_actions.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_scrolling.h"
#include "mainwindow/zoom_commands.h"
#include "platform/rounding.h"
#include "viewer/magnifier.h"
#include "viewer/page_view.h"

namespace folivant {
using platform::RoundHalfEven;

namespace {

std::int64_t SteadyMilliseconds() {
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

std::int64_t PlatformWait() { return QApplication::doubleClickInterval() * 11 / 10; }

int BarValueWithin(double value, int maximum) {
  return static_cast<int>(std::clamp(RoundHalfEven(value), 0.0, static_cast<double>(std::max(0, maximum))));
}

}  // namespace

MainWindowPageMouse::MainWindowPageMouse(frmMain& window, MainWindowPageView& view, ZoomCommandWindow& zoom,
                                         Magnifier& magnifier, ViewingState state)
    : window_(&window),
      view_(view),
      zoom_(zoom),
      magnifier_(magnifier),
      state_(state),
      actions_(*this, GetMouseActionTables()) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  SetClock(SteadyMilliseconds, PlatformWait());
  for (QWidget* control : {static_cast<QWidget*>(window.ImageVisible), window.pctImageVisible,
                           static_cast<QWidget*>(window.pctLupa), static_cast<QWidget*>(window.ImageLupa)}) {
    control->installEventFilter(this);
  }
}

MainWindowPageMouse::~MainWindowPageMouse() {
  timer_.stop();
  if (window_) {
    for (QWidget* control : {static_cast<QWidget*>(window_->ImageVisible), window_->pctImageVisible,
                             static_cast<QWidget*>(window_->pctLupa), static_cast<QWidget*>(window_->ImageLupa)}) {
      control->removeEventFilter(this);
    }
  }
}

void MainWindowPageMouse::SetClock(ClickSequencer::Clock clock, std::int64_t wait_ms) {
  timer_.stop();
  clock_ = clock;
  sequencer_ = std::make_unique<ClickSequencer>(std::move(clock), wait_ms,
                                                [this](const PressOutcome& outcome) { Outcome(outcome); });
}

void MainWindowPageMouse::Tick() {
  // The sequencer may be replaced or this object deleted by an action.
  QPointer<MainWindowPageMouse> self(this);
  sequencer_->Tick();
  if (self) Rearm();
}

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
  const bool by_half = state_.store != nullptr && state_.store->Line(CfgMouseByScreenHalf) == "1";
  return PressSide(PressPositionTwips(control, g, x), g.viewport_width, by_half);
}

void MainWindowPageMouse::MouseDown(PressControl control, int button, double x, double y) {
  if (!window_) return;
  // A refused press (the left button on the page area while the control
  // bar slides) changes nothing, the centring mark included.
  const bool refused = button == kMouseLeft && window_->ControlBarSliding &&
                       (control == PressControl::Page || control == PressControl::Background);
  if (control == PressControl::Page && !refused) actions_.CentredByDoubleClick = false;
  QPointer<MainWindowPageMouse> self(this);
  sequencer_->Press(control, button, Side(control, x), x, y, window_->ControlBarSliding);
  if (self) Rearm();
}

void MainWindowPageMouse::DblClick(PressControl control) {
  QPointer<MainWindowPageMouse> self(this);
  sequencer_->DoubleClick(control);
  if (self) Rearm();
}

bool MainWindowPageMouse::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!window_ || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
                   type != QEvent::MouseButtonRelease)) {
    return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  const int button = MouseActionButton(mouse->button());
  // The extra buttons come through the window's hook.
  if (button != kMouseLeft && button != kMouseRight && button != kMouseMiddle) return false;
  PressControl control = PressControl::Page;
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
    if (control == PressControl::Page) actions_.CentredByDoubleClick = false;
    return false;
  }
  if (type == QEvent::MouseButtonDblClick) {
    DblClick(control);
    return true;
  }
  const QPointF at = mouse->position();
  const int scale_y = scale == 1 ? 1 : view_.TwipsPerPixelY();
  MouseDown(control, button, at.x() * scale, at.y() * scale_y);
  return true;
}

// ---- PageClickWindow ----------------------------------------------------------------

bool MainWindowPageMouse::ItemEnabled(std::string_view item) const {
  const QAction* action = window_ ? window_->Item(item) : nullptr;
  return action != nullptr && action->isEnabled();
}

void MainWindowPageMouse::RunItem(std::string_view item) {
  if (QAction* action = window_ ? window_->Item(item) : nullptr) action->trigger();
}

bool MainWindowPageMouse::DocumentOpen() const { return state_.DocumentKind != nullptr && *state_.DocumentKind != -1; }

void MainWindowPageMouse::SaltoDeLinea() {
  if (line_jump) line_jump();
}

void MainWindowPageMouse::ShowContextMenu() {
  if (context_menu) context_menu();
}

void MainWindowPageMouse::ZoomAtPoint(int mode, double x, double y) {
  if (!window_) return;
  PageLayoutState& layout = view_.Layout().State();
  QScrollBar& vbar = *window_->VScroll1;
  QScrollBar& hbar = *window_->HScroll1;
  const double tx = view_.TwipsPerPixelX(), ty = view_.TwipsPerPixelY();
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
  const double ratio = r0 != 0 ? r1 / r0 : 1;
  if (layout.HorizontalScrollUnit > 0) {
    hbar.setValue(BarValueWithin((x * tx * ratio - px) / layout.HorizontalScrollUnit, hbar.maximum()));
  }
  if (layout.VerticalScrollUnit > 0) {
    vbar.setValue(BarValueWithin((y * ty * ratio - py) / layout.VerticalScrollUnit, vbar.maximum()));
  }
  QPointer<frmMain> window = window_;
  zoom_.FinishLayout();
  if (!window) return;
  zoom_.RefreshCaption();
  layout.ScrollChangedByProgram = false;
}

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
      scrolling.VScroll1_Scroll();
    } else {
      bar.setValue(v);
    }
  }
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
  if (control == PressControl::Page) {
    cx = viewport.x() * tx + view_.PagePictureLeft() + x * tx;
    cy = viewport.y() * ty + view_.PagePictureTop() + y * ty;
  }
  magnifier_.MoveLoupe(static_cast<float>(cx), static_cast<float>(cy));
}

}  // namespace folivant
