#pragma once
// The hook on the main window and its four page views: the events the
// window's own handlers do not see as such.
//
// - The two extra mouse buttons become buttons 5 (forward) and 6 (back) of
//   the mouse-action tables and go to the page view's MouseDown or DblClick
//   handler.
// - The wheel zooms (Ctrl alone), scrolls the page, and at the ends of the
//   scroll range turns the page after a number of spent notches.
//   High-resolution wheels and touchpads send fractions of a notch; they add
//   up to one notch per 120 units.
// - A path handed over by a second launch (instance_handoff.h) is opened at
//   its remembered page before the sender gets its answer.
// - Closing the main window unhooks it and withdraws the published handle.
// Menus are drawn by the interface style of the settings module, not here.
//
// The hooks are Qt event filters. The handlers they call belong to the main
// window and reach the hook through the small interfaces below, so the hook
// works on any widgets and is tested with recording fakes.
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/instance_handoff.h"

class QWidget;
class QWheelEvent;
class QMouseEvent;

namespace folivant {

// The four page views of the main window.
enum class HookedView { pctImageVisible, ImageVisible, ImageLupa, pctLupa };

// Key flags passed to HandleMouseWheel: the buttons and keys held down.
inline constexpr int kWheelKeyLeftButton = 0x01;
inline constexpr int kWheelKeyRightButton = 0x02;
inline constexpr int kWheelKeyShift = 0x04;
inline constexpr int kWheelKeyControl = 0x08;
inline constexpr int kWheelKeyMiddleButton = 0x10;
inline constexpr int kWheelKeyBackButton = 0x20;
inline constexpr int kWheelKeyForwardButton = 0x40;

// One notch of a classic wheel, in the units of QWheelEvent::angleDelta().
inline constexpr int kWheelNotchUnits = 120;

// The mouse-action button number of an extra button: 5 for forward, 6 for
// back, 0 for every other button (not handled by the hook).
int ExtraButtonNumber(Qt::MouseButton button);

// The key flags of a wheel event: Ctrl, Shift and the buttons held.
int WheelKeyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// The page views' mouse handlers of the main window.
class PageViewHandlers {
 public:
  virtual ~PageViewHandlers() = default;
  // <view>_MouseDown(button, shift, x, y): x and y in the view's own scale,
  // twips for pctImageVisible and pctLupa, pixels for the other two.
  virtual void MouseDown(HookedView view, int button, int shift, double x, double y) = 0;
  // <view>_DblClick.
  virtual void DblClick(HookedView view) = 0;
};

// The vertical scroll bar VScroll1 of the page view.
struct VerticalScrollBar {
  int Value = 0;
  int Min = 0;
  int Max = 0;
  int SmallChange = 0;
};

// Menu commands the wheel runs.
enum class WheelCommand {
  MenuAumentar,   // zoom in ("Z+")
  MenuReducir,    // zoom out ("Z-")
  MenuSiguiente,  // next page
  MenuAnterior,   // previous page
};

// What the wheel reads and drives in the page view.
class WheelTarget {
 public:
  virtual ~WheelTarget() = default;
  virtual bool PageChangeBusy() const = 0;
  virtual bool LayoutBusy() const = 0;
  // Above 0 while the shown page scrolls vertically.
  virtual double VerticalScrollUnit() const = 0;
  virtual VerticalScrollBar VScroll1() const = 0;
  // Sets VScroll1's value; its change handler scrolls the page.
  virtual void SetVScroll1Value(int value) = 0;
  // Where the next page shown starts: 0 top, 1 bottom.
  virtual void SetSavedVerticalScrollRatio(double ratio) = 0;
  virtual bool IsCommandEnabled(WheelCommand command) const = 0;
  // The command's Click handler.
  virtual void RunCommand(WheelCommand command) = 0;
};

// What opening a handed-over path needs of the rest of the program.
class HandoffOpener {
 public:
  virtual ~HandoffOpener() = default;
  // The run flag DocumentFromOtherInstance.
  virtual void SetDocumentFromOtherInstance(bool value) = 0;
  virtual int GetRememberedPage(const std::string& path) = 0;
  virtual void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front,
                            int image_mode, int page, bool append) = 0;
  // OpenDocument at the page `path` was left at, looked up once the path
  // has been asked about (the lookup reads the file).
  virtual void OpenDocumentAtRememberedPage(const std::string& path, bool from_this_window, bool bring_to_front,
                                            int image_mode, bool append) {
    OpenDocument(path, from_this_window, bring_to_front, image_mode, GetRememberedPage(path), append);
  }
  // Whether the main window's queued-pictures timer (timerVerImagEncoladas)
  // is enabled.
  virtual bool QueuedPicturesTimerEnabled() const = 0;
};

// The wheel's state machine, without widgets. The notch count is the number
// of notches already spent at an end of the scroll range, or -1 right after
// the wheel turned the page of a scrolling view.
class MouseWheelPaging {
 public:
  // keys: the key flags; delta: only its sign counts (positive is a notch
  // away from the user). Reads lines 32, 33 and 244 of `config`. A failure
  // (an unreadable line, a handler that throws) ends the call quietly and
  // leaves the notch count as it was.
  void HandleMouseWheel(int keys, int delta, WheelTarget& target, const ConfigStore& config);
  std::int16_t WheelNotchCount() const { return notch_count_; }

 private:
  void Scroll(int delta, WheelTarget& target, const ConfigStore& config);
  void Turn(int delta, WheelTarget& target, const ConfigStore& config);

  std::int16_t notch_count_ = 0;
};

class MainWindowHook : public QObject {
 public:
  // `handle`: the number under which the main window takes hand-offs and
  // which the window publishes with SaveActiveWindowHandle.
  MainWindowHook(PageViewHandlers& views, WheelTarget& wheel, HandoffOpener& opener,
                 WindowHandle handle = ThisProcessWindowHandle());
  ~MainWindowHook() override;

  // Hooks the main window and starts taking hand-offs; does nothing while
  // the main window is hooked.
  void HookMainWindow(QWidget* window);
  // Removes the main window's hook and stops taking hand-offs. Harmless when
  // not hooked.
  void UnhookMainWindow();
  // Hooks a page view. A view stays hooked while it exists; hooking it again
  // changes nothing.
  void HookPictureBox(QWidget* view, HookedView which);

  bool IsMainWindowHooked() const { return hooked_; }
  WindowHandle handle() const { return handoff_.handle(); }
  // Whether a second launch can reach this window now.
  bool IsTakingHandoffs() const { return handoff_.listening(); }

  void HandleMouseWheel(int keys, int delta);
  std::int16_t WheelNotchCount() const { return wheel_paging_.WheelNotchCount(); }

  // Opens a handed-over path at its remembered page.
  void OpenHandedOverPath(const std::string& path);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FilterMainWindow(QEvent* event);
  bool FilterPageView(HookedView view, QWidget* widget, QEvent* event);
  // Adds a wheel event's distance to the notches not yet spent and handles
  // every whole notch. False when the event has no vertical distance.
  bool AddWheelDistance(const QWheelEvent& event);

  PageViewHandlers& views_;
  WheelTarget& wheel_;
  HandoffOpener& opener_;
  HandoffServer handoff_;
  MouseWheelPaging wheel_paging_;
  int wheel_units_ = 0;  // fraction of a notch carried to the next event
  bool hooked_ = false;
  QPointer<QWidget> main_window_;
  std::vector<std::pair<QPointer<QWidget>, HookedView>> page_views_;
};

}  // namespace folivant
