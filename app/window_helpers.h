#pragma once
// Small window procedures the rest of the program calls around message boxes,
// page changes, window loading and the slide show: the "always on top" state
// around boxes, raising the main window once, stopping the automatic page
// turning, taskbar attention, window icons and opacity, the two waits, and
// keeping the screensaver away during the slide show.
//
// The helpers act on the main window registered with SetMainWindowForHelpers.
// Its menu actions "mnuSiempreEncima" (always on top) and "menuAutoShow"
// (automatic page turning) hold those states in their check marks.
#include <cstdint>

class QIcon;
class QWidget;

namespace folivant {

// The main window the helpers act on; null (the default) makes the helpers
// that need it do nothing.
void SetMainWindowForHelpers(QWidget* main_window);
QWidget* MainWindowForHelpers();

// The exit status of an extraction child ended by SuspendAlwaysOnTop: the
// child met something it would have shown in a box, so its work is not done.
inline constexpr int kExtractionChildEndedExitCode = 1;

// Called with true right before a message box and false right after it.
// In an extraction child it ends the process at once (no handlers, no
// buffered output flushed, no file written). Otherwise, while the main
// window's always-on-top item is checked, it takes every window of the
// program, hidden ones too, off the top level (true) or back onto it (false).
void SuspendAlwaysOnTop(bool suspend);

// Makes every message box shown through platform/message_box.h call
// SuspendAlwaysOnTop before and after it. The start-up calls this once, in
// every run mode, before anything can show a box.
void InstallMessageBoxFrame();

// For a document handed over by another instance, puts the main window above
// all others once (unless it is minimised or always on top anyway); then, in
// every case, yields once to the event loop and gives the main window the
// focus. A minimised window is not restored.
void BringMainWindowToFront();

// Switches the automatic page turning off through its menu action when it is
// on. Does nothing in an extraction child.
void StopAutoShow();

// Attention ("flash") requests, in the classic flag values.
inline constexpr unsigned kFlashStop = 0;
inline constexpr unsigned kFlashTray = 2;
inline constexpr unsigned kFlashTimerNoForeground = 12;

struct FlashRequest {
  unsigned flags = 0;
  unsigned count = 0;
  unsigned timeout_ms = 0;
  friend bool operator==(const FlashRequest&, const FlashRequest&) = default;
};

// What FlashMainWindow asks for: a minimised window 5000 times at 500 ms, any
// other 1000 times at 500 ms and only until it comes to the foreground.
FlashRequest MainWindowFlashRequest(bool minimised);

// Draws the user's attention to the main window's taskbar entry.
void FlashMainWindow();

// Asks the desktop to mark `window` as wanting attention for count x timeout
// milliseconds (flags 0: stop). The desktop clears the mark once the window
// is activated. Always returns 0; failures are ignored.
std::int16_t StartFlashWindow(QWidget* window, unsigned flags, unsigned count, unsigned timeout_ms);
std::int16_t StopFlashWindow(QWidget* window);

// When either icon is null, both are loaded from the program's icon. Then,
// when one of them is usable, it becomes the window's icon and the result is
// true; otherwise false (the caller then takes the main window's icon).
bool SetWindowIconsFromExe(QWidget* window, QIcon& big_icon, QIcon& small_icon);

// Releases both icons (they become null).
void DestroyWindowIcons(QIcon& big_icon, QIcon& small_icon);

// Clamps `alpha` to 0..255 in the caller's variable and makes the window that
// opaque (0 transparent, 255 opaque). The opacity shows only where a
// compositor draws the desktop. Returns 0, or 2 when there is no window.
std::int16_t SetWindowAlpha(QWidget* window, int& alpha);

// Waits `seconds` on the monotonic clock while the event loop keeps running
// (timers, input and repaints are handled meanwhile; callers that must not be
// re-entered guard themselves). Sleeps in short slices rather than spinning.
void PauseWithEvents(float seconds);

// The same wait without handling any event.
void PauseBusy(float seconds);

// Counts as user activity for the screensaver: called at every tick of the
// slide show so the screen does not blank while pages turn by themselves.
void SendZeroMouseMove();

// The desktop operations behind the helpers; tests install a recorder.
class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;
  // Puts `window` on the top level or takes it off, keeping it shown or hidden.
  virtual void SetStaysOnTop(QWidget* window, bool on);
  // Makes the window `alpha` / 255 opaque.
  virtual void SetOpacity(QWidget* window, int alpha);
  // Marks the window as wanting attention for `duration_ms`.
  virtual void Alert(QWidget* window, int duration_ms);
  virtual void StopAlert(QWidget* window);
  // The program's icon, null when none is installed.
  virtual QIcon LoadProgramIcon();
  virtual void KeepScreenAwake();
};

DesktopWindows& GetDesktopWindows();

// Installs `desktop` (not owned) for the current scope.
class ScopedDesktopWindowsOverride {
 public:
  explicit ScopedDesktopWindowsOverride(DesktopWindows* desktop);
  ~ScopedDesktopWindowsOverride();
  ScopedDesktopWindowsOverride(const ScopedDesktopWindowsOverride&) = delete;
  ScopedDesktopWindowsOverride& operator=(const ScopedDesktopWindowsOverride&) = delete;

 private:
  DesktopWindows* previous_;
};

}  // namespace folivant
