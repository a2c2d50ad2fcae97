#include "app/window_helpers.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/run_flags.h"
#include "platform/xdg_folders.h"
#include "platform/clock.h"
#include "platform/file_for_qt.h"
#include "platform/installed_icon.h"
#include "platform/message_box.h"
#include "platform/screensaver.h"
#include "platform/shown_text.h"
#include "platform/utf8.h"

namespace folivant {
namespace {

QPointer<QWidget>& MainWindowSlot() {
  static QPointer<QWidget> main_window;
  return main_window;
}

DesktopWindows*& DesktopOverride() {
  static DesktopWindows* desktop = nullptr;
  return desktop;
}

bool ActionChecked(const QWidget* window, const char* name) {
  if (window == nullptr) return false;
  const QAction* action = window->findChild<QAction*>(QString::fromLatin1(name));
  return action != nullptr && action->isChecked();
}

bool AlwaysOnTopChecked(const QWidget* main_window) { return ActionChecked(main_window, "mnuSiempreEncima"); }

// The program's own windows: main window, dialogs, tool and splash windows.
// Menus, tool tips and other pop-ups come and go by themselves.
bool IsProgramWindow(const QWidget* w) {
  switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::ForeignWindow:
    case Qt::SubWindow:
      return false;
    default:
      return w->isWindow();
  }
}

// Sleeps at most this long between looks at the clock (and, for
// PauseWithEvents, between passes of the event loop).
constexpr std::int64_t kPauseSliceMs = 4;

template <typename Between>
void PauseFor(float seconds, Between between) {
  if (!(seconds > 0)) return;  // zero, negative and NaN: no wait
  const platform::Clock& clock = platform::GetClock();
  const double deadline = static_cast<double>(clock.MonotonicMs()) + static_cast<double>(seconds) * 1000.0;
  for (;;) {
    const double remaining = deadline - static_cast<double>(clock.MonotonicMs());
    if (remaining <= 0) return;
    between();
    const double left = deadline - static_cast<double>(clock.MonotonicMs());
    if (left <= 0) return;
    const auto slice = static_cast<std::int64_t>(std::min<double>(left, kPauseSliceMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<std::int64_t>(slice, 1)));
  }
}

}  // namespace

void SetMainWindowForHelpers(QWidget* main_window) { MainWindowSlot() = main_window; }

QWidget* MainWindowForHelpers() { return MainWindowSlot().data(); }

void SuspendAlwaysOnTop(bool suspend) {
  if (IsExtractionChild) {
    // The hidden child must never show a box: whatever it was about to
    // report ends it. _Exit skips exit handlers and stream flushing, so the
    // child leaves every shared file as it was.
    std::_Exit(kExtractionChildEndedExitCode);
  }
  const QWidget* main_window = MainWindowForHelpers();
  if (!AlwaysOnTopChecked(main_window)) return;
  DesktopWindows& desktop = GetDesktopWindows();
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* w : windows) {
    if (IsProgramWindow(w)) desktop.SetStaysOnTop(w, !suspend);
  }
}

void InstallMessageBoxFrame() {
  platform::SetMessageBoxFrameHook([](bool before) { SuspendAlwaysOnTop(before); });
}

void BringMainWindowToFront() {
  QPointer<QWidget> main_window = MainWindowForHelpers();
  if (main_window && !main_window->isMinimized() && DocumentFromOtherInstance &&
      !AlwaysOnTopChecked(main_window)) {
    // On the top level and straight off it again: above every other window
    // once, without staying there.
    DesktopWindows& desktop = GetDesktopWindows();
    desktop.SetStaysOnTop(main_window, true);
    desktop.SetStaysOnTop(main_window, false);
  }
  QCoreApplication::processEvents();
  if (!main_window) return;  // closed while events ran
  // Activating a minimised window would restore it; it only takes the focus.
  if (!main_window->isMinimized()) main_window->activateWindow();
  main_window->setFocus(Qt::OtherFocusReason);
}

void StopAutoShow() {
  if (IsExtractionChild) return;
  QWidget* main_window = MainWindowForHelpers();
  if (main_window == nullptr) return;
  QAction* auto_show = main_window->findChild<QAction*>(QStringLiteral("menuAutoShow"));
  // Triggering the checked action runs its handler, which switches the
  // page turning off and clears the check mark.
  if (auto_show != nullptr && auto_show->isChecked()) auto_show->trigger();
}

FlashRequest MainWindowFlashRequest(bool minimised) {
  if (minimised) return {kFlashTray, 5000, 500};
  return {kFlashTray | kFlashTimerNoForeground, 1000, 500};
}

void FlashMainWindow() {
  QWidget* main_window = MainWindowForHelpers();
  if (main_window == nullptr) return;
  const FlashRequest request = MainWindowFlashRequest(main_window->isMinimized());
  StartFlashWindow(main_window, request.flags, request.count, request.timeout_ms);
}

std::int16_t StartFlashWindow(QWidget* window, unsigned flags, unsigned count, unsigned timeout_ms) {
  if (window == nullptr) return 0;
  if (flags == kFlashStop) {
    GetDesktopWindows().StopAlert(window);
    return 0;
  }
  const std::uint64_t duration = static_cast<std::uint64_t>(count) * timeout_ms;
  const int capped = static_cast<int>(std::min<std::uint64_t>(duration, std::numeric_limits<int>::max()));
  // A duration of 0 would mean "until activated"; a request for no flash
  // at all asks for nothing.
  if (capped > 0) GetDesktopWindows().Alert(window, capped);
  return 0;
}

std::int16_t StopFlashWindow(QWidget* window) { return StartFlashWindow(window, kFlashStop, 0, 0); }

bool SetWindowIconsFromExe(QWidget* window, QIcon& big_icon, QIcon& small_icon) {
  if (big_icon.isNull() || small_icon.isNull()) {
    const QIcon program = GetDesktopWindows().LoadProgramIcon();
    big_icon = program;
    small_icon = program;
  }
  if (window == nullptr || (big_icon.isNull() && small_icon.isNull())) return false;
  // One window icon carries every size; the desktop picks the one it needs.
  window->setWindowIcon(!big_icon.isNull() ? big_icon : small_icon);
  return true;
}

void DestroyWindowIcons(QIcon& big_icon, QIcon& small_icon) {
  big_icon = QIcon();
  small_icon = QIcon();
}

std::int16_t SetWindowAlpha(QWidget* window, int& alpha) {
  alpha = std::clamp(alpha, 0, 255);
  if (window == nullptr) return 2;
  GetDesktopWindows().SetOpacity(window, alpha);
  return 0;
}

void PauseWithEvents(float seconds) {
  PauseFor(seconds, [] {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
  });
}

void PauseBusy(float seconds) {
  PauseFor(seconds, [] {});
}

void SendZeroMouseMove() { GetDesktopWindows().KeepScreenAwake(); }

void DesktopWindows::SetStaysOnTop(QWidget* window, bool on) {
  if (window == nullptr) return;
  const Qt::WindowFlags flags = window->windowFlags();
  if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
  Qt::WindowFlags next = flags;
  next.setFlag(Qt::WindowStaysOnTopHint, on);
  if (QWindow* handle = window->windowHandle()) {
    // QWidget::setWindowFlags would recreate the window and hide it; the
    // native window takes the new level in place, and the widget's own copy
    // of the flags is kept in step.
    window->overrideWindowFlags(next);
    handle->setFlags(next);
  } else {
    window->setWindowFlags(next);  // not created yet: nothing shown to hide
  }
}

void DesktopWindows::SetOpacity(QWidget* window, int alpha) {
  if (window != nullptr) window->setWindowOpacity(alpha / 255.0);
}

void DesktopWindows::Alert(QWidget* window, int duration_ms) {
  if (window != nullptr) QApplication::alert(window, duration_ms);
}

void DesktopWindows::StopAlert(QWidget* window) {
  // Qt offers no way to withdraw an attention mark early; the desktop and Qt
  // clear it when the window is activated, which is when it is restored.
}

QIcon DesktopWindows::LoadProgramIcon() {
  // Every installed bitmap size goes into one icon; a scalable icon only
  // where no bitmap is installed (one icon holds bitmaps or a drawing, not
  // both).
  const XdgFolders xdg = XdgFoldersFromEnvironment();
  std::vector<std::string> data_folders;
  if (!xdg.data_home.empty()) data_folders.push_back(xdg.data_home);
  data_folders.insert(data_folders.end(), xdg.data_dirs.begin(), xdg.data_dirs.end());
  const std::vector<std::string> files = platform::FindInstalledIconFiles("folivant", data_folders);
  QIcon icon;
  for (const std::string& file : files) {
    if (file.ends_with(".svg")) continue;
    // Read through the path's own bytes: a data folder need not be UTF-8.
    platform::FileForQt device;
    if (!device.OpenForReading(file)) continue;
    QImageReader reader(&device);
    QImage image;
    while (reader.read(&image)) icon.addPixmap(QPixmap::fromImage(image));
  }
  if (icon.isNull()) {
    for (const std::string& file : files) {
      // Qt's drawing icons are read by name only, which must be text.
      if (file.ends_with(".svg") && platform::IsValidUtf8(file)) return QIcon(platform::ShownText(file));
    }
  }
  if (!icon.isNull()) return icon;
  return QGuiApplication::windowIcon();
}

void DesktopWindows::KeepScreenAwake() { platform::ProcessScreensaverKeepAlive().Poke(); }

DesktopWindows& GetDesktopWindows() {
  static DesktopWindows real;
  return DesktopOverride() != nullptr ? *DesktopOverride() : real;
}

ScopedDesktopWindowsOverride::ScopedDesktopWindowsOverride(DesktopWindows* desktop)
    : previous_(DesktopOverride()) {
  DesktopOverride() = desktop;
}

ScopedDesktopWindowsOverride::~ScopedDesktopWindowsOverride() { DesktopOverride() = previous_; }

}  // namespace folivant
