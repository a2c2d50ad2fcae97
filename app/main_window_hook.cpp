#include "app/main_window_hook.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <stdexcept>

#include "app/value_helpers.h"
#include "platform/rounding.h"
#include "platform/twips.h"

namespace folivant {
namespace {

// The wheel's configuration lines, read at each notch so a change in the
// settings dialog counts at once.
struct WheelSettings {
  bool may_turn_page;  // line 32 is "1"
  double jump;         // line 33, the step factor
  int attempts;        // line 244, notches spent at an end before the page turns
};

// Throws when a line cannot be read; the wheel then ignores the notch.
WheelSettings ReadWheelSettings(const ConfigStore& config) {
  WheelSettings s{};
  s.may_turn_page = config.Line(CfgWheelChangesPage) == "1";
  const std::optional<std::int32_t> attempts = ParseLong(config.Line(CfgScrollAttemptsToTurn));
  if (!attempts || *attempts < INT16_MIN || *attempts > INT16_MAX) {
    throw std::runtime_error("unreadable scroll attempts");
  }
  s.attempts = *attempts;
  const std::optional<double> jump = ParseDouble(config.Line(CfgWheelJump));
  if (!jump) throw std::runtime_error("unreadable wheel jump");
  s.jump = *jump;
  return s;
}

void RunIfEnabled(WheelTarget& target, WheelCommand command) {
  if (target.IsCommandEnabled(command)) target.RunCommand(command);
}

// VScroll1's new value for a scroll to `x`, held at `limit` when x reaches
// or passes it. A value outside the bar's range is refused like a bar
// refuses it.
int ScrollValue(const VerticalScrollBar& bar, double x, bool towards_min) {
  if (towards_min ? !(x > bar.Min) : !(x < bar.Max)) return towards_min ? bar.Min : bar.Max;
  const double rounded = platform::RoundHalfEven(x);
  if (!(rounded >= bar.Min && rounded <= bar.Max)) throw std::out_of_range("scroll value");
  return static_cast<int>(rounded);
}

}  // namespace

int ExtraButtonNumber(Qt::MouseButton button) {
  switch (button) {
    case Qt::ForwardButton:
      return 5;
    case Qt::BackButton:
      return 6;
    default:
      return 0;
  }
}

int WheelKeyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  int keys = 0;
  if (buttons & Qt::LeftButton) keys |= kWheelKeyLeftButton;
  if (buttons & Qt::RightButton) keys |= kWheelKeyRightButton;
  if (modifiers & Qt::ShiftModifier) keys |= kWheelKeyShift;
  if (modifiers & Qt::ControlModifier) keys |= kWheelKeyControl;
  if (buttons & Qt::MiddleButton) keys |= kWheelKeyMiddleButton;
  if (buttons & Qt::BackButton) keys |= kWheelKeyBackButton;
  if (buttons & Qt::ForwardButton) keys |= kWheelKeyForwardButton;
  return keys;
}

// ---- The wheel's state machine --------------------------------------------

void MouseWheelPaging::HandleMouseWheel(int keys, int delta, WheelTarget& target, const ConfigStore& config) {
  try {
    if (target.PageChangeBusy()) return;
    if (keys == kWheelKeyControl) {  // Ctrl alone zooms
      if (target.LayoutBusy()) {
        notch_count_ = 0;
        return;
      }
      if (delta > 0) RunIfEnabled(target, WheelCommand::MenuAumentar);
      if (delta < 0) RunIfEnabled(target, WheelCommand::MenuReducir);
      notch_count_ = 0;
      return;
    }
    if (target.VerticalScrollUnit() > 0) {
      Scroll(delta, target, config);
    } else {
      Turn(delta, target, config);
    }
  } catch (...) {
    // A failing handler or an unreadable setting costs this notch only.
  }
}

void MouseWheelPaging::Scroll(int delta, WheelTarget& target, const ConfigStore& config) {
  const WheelSettings s = ReadWheelSettings(config);
  const VerticalScrollBar bar = target.VScroll1();
  const int c = notch_count_;
  const double step = 2.0 * s.jump * bar.SmallChange;
  if (delta > 0) {
    if (s.may_turn_page && bar.Value == bar.Min) {
      if (c < s.attempts) {
        notch_count_ = static_cast<std::int16_t>(c + 1);
        return;
      }
      // The previous page opens at its bottom, where reading upwards goes on.
      target.SetSavedVerticalScrollRatio(1);
      RunIfEnabled(target, WheelCommand::MenuAnterior);
      notch_count_ = -1;
      return;
    }
    if (s.may_turn_page && bar.Value == bar.Max && c < 0) {
      // The first notch after arriving at the bottom of the previous page is
      // spent, so a fast spin does not scroll the new page at once.
      notch_count_ = static_cast<std::int16_t>(c + 1);
      return;
    }
    target.SetVScroll1Value(ScrollValue(bar, bar.Value - step, true));
    notch_count_ = 0;
    return;
  }
  if (delta < 0) {
    if (s.may_turn_page && bar.Value == bar.Max) {
      if (c < s.attempts) {
        notch_count_ = static_cast<std::int16_t>(c + 1);
        return;
      }
      RunIfEnabled(target, WheelCommand::MenuSiguiente);
      notch_count_ = -1;
      return;
    }
    if (s.may_turn_page && bar.Value == bar.Min && c < 0) {
      notch_count_ = static_cast<std::int16_t>(c + 1);
      return;
    }
    target.SetVScroll1Value(ScrollValue(bar, bar.Value + step, false));
    notch_count_ = 0;
    return;
  }
  notch_count_ = 0;
}

void MouseWheelPaging::Turn(int delta, WheelTarget& target, const ConfigStore& config) {
  const WheelSettings s = ReadWheelSettings(config);
  if (!s.may_turn_page || delta == 0) {
    notch_count_ = 0;
    return;
  }
  if (notch_count_ < s.attempts) {
    notch_count_ = static_cast<std::int16_t>(notch_count_ + 1);
    return;
  }
  RunIfEnabled(target, delta > 0 ? WheelCommand::MenuAnterior : WheelCommand::MenuSiguiente);
  notch_count_ = 0;
}

// ---- The hook --------------------------------------------------------------

MainWindowHook::MainWindowHook(PageViewHandlers& views, WheelTarget& wheel, HandoffOpener& opener,
                               WindowHandle handle)
    : views_(views),
      wheel_(wheel),
      opener_(opener),
      handoff_(handle, [this](const std::string& path) { OpenHandedOverPath(path); }) {}

MainWindowHook::~MainWindowHook() {
  if (main_window_) main_window_->removeEventFilter(this);
  for (auto& [view, which] : page_views_) {
    if (view) view->removeEventFilter(this);
  }
}

void MainWindowHook::HookMainWindow(QWidget* window) {
  if (hooked_ || !window) return;
  hooked_ = true;
  main_window_ = window;
  window->installEventFilter(this);
  handoff_.Listen();
}

void MainWindowHook::UnhookMainWindow() {
  if (main_window_) main_window_->removeEventFilter(this);
  hooked_ = false;
  handoff_.Close();
}

void MainWindowHook::HookPictureBox(QWidget* view, HookedView which) {
  if (!view) return;
  for (const auto& entry : page_views_) {
    if (entry.first == view) return;
  }
  page_views_.emplace_back(view, which);
  view->installEventFilter(this);
}

void MainWindowHook::HandleMouseWheel(int keys, int delta) {
  wheel_paging_.HandleMouseWheel(keys, delta, wheel_, GetConfigStore());
}

void MainWindowHook::OpenHandedOverPath(const std::string& path) {
  HandoffOpener& opener = opener_;
  opener.SetDocumentFromOtherInstance(true);
  // Nothing of this hook is used after opening: message boxes shown while
  // opening run event loops in which the hook may be destroyed.
  opener.OpenDocumentAtRememberedPage(path, /*from_this_window=*/false, /*bring_to_front=*/true, /*image_mode=*/1,
                                      /*append=*/false);
  // A queued picture keeps the mark until the queued-pictures timer shows it
  // and clears it.
  if (!opener.QueuedPicturesTimerEnabled()) opener.SetDocumentFromOtherInstance(false);
}

bool MainWindowHook::eventFilter(QObject* watched, QEvent* event) {
  if (hooked_ && main_window_ && watched == main_window_.data()) return FilterMainWindow(event);
  for (const auto& [view, which] : page_views_) {
    if (view && watched == view.data()) return FilterPageView(which, view.data(), event);
  }
  return false;
}

bool MainWindowHook::FilterMainWindow(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const int button = ExtraButtonNumber(static_cast<QMouseEvent*>(event)->button());
      if (button == 0) return false;
      // The main window itself has no page coordinates: the position is 0, 0.
      views_.MouseDown(HookedView::pctImageVisible, button, 0, 0, 0);
      return true;
    }
    case QEvent::MouseButtonDblClick:
      if (ExtraButtonNumber(static_cast<QMouseEvent*>(event)->button()) == 0) return false;
      views_.DblClick(HookedView::pctImageVisible);
      return true;
    case QEvent::Wheel:
      return AddWheelDistance(*static_cast<QWheelEvent*>(event));
    case QEvent::Close:
      // Whoever published, a closing viewer takes the hand-off target away;
      // the window's own close handling then goes on.
      UnhookMainWindow();
      WithdrawActiveWindowHandle();
      return false;
    default:
      return false;
  }
}

bool MainWindowHook::FilterPageView(HookedView view, QWidget* widget, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const int button = ExtraButtonNumber(mouse->button());
      if (button == 0) return false;
      double x = std::floor(mouse->position().x());
      double y = std::floor(mouse->position().y());
      if (view == HookedView::pctImageVisible || view == HookedView::pctLupa) {
        x *= platform::TwipsPerPixel(widget->logicalDpiX());
        y *= platform::TwipsPerPixel(widget->logicalDpiY());
      }
      views_.MouseDown(view, button, 0, x, y);
      return true;
    }
    case QEvent::MouseButtonDblClick:
      if (ExtraButtonNumber(static_cast<QMouseEvent*>(event)->button()) == 0) return false;
      views_.DblClick(view);
      return true;
    case QEvent::Wheel:
      // The wheel over a page view belongs to the main window, whatever the
      // view would do with it.
      return hooked_ && AddWheelDistance(*static_cast<QWheelEvent*>(event));
    default:
      return false;
  }
}

bool MainWindowHook::AddWheelDistance(const QWheelEvent& event) {
  const int dy = event.angleDelta().y();
  if (dy == 0) return false;
  // A turn in the other direction drops the fraction gathered so far.
  if ((wheel_units_ > 0 && dy < 0) || (wheel_units_ < 0 && dy > 0)) wheel_units_ = 0;
  wheel_units_ += dy;
  const int keys = WheelKeyFlags(event.modifiers(), event.buttons());
  // A handler may run a nested event loop in which the window and this hook
  // go away.
  QPointer<MainWindowHook> alive(this);
  while (alive && (wheel_units_ >= kWheelNotchUnits || wheel_units_ <= -kWheelNotchUnits)) {
    const int notch = wheel_units_ > 0 ? kWheelNotchUnits : -kWheelNotchUnits;
    wheel_units_ -= notch;
    HandleMouseWheel(keys, notch);
  }
  return true;
}

}  // namespace folivant
