#pragma once
// The splash window shown at a start without a document: it fades in, stays
// about a second, shows the main window (disabled) behind itself while still
// opaque, fades out and hands over: the main window is enabled, the splash
// closes, the new-version reminder runs and the library dialog may open.
//
// One timer drives the whole sequence; each tick does what
// SplashActionForTick says for its number. The window's opacity shows only
// where a compositor draws the desktop; elsewhere the timing is the same.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace folivant {

// What the splash needs of the rest of the program. The start-up procedure
// provides it and keeps it alive until the splash has handed over.
class SplashHost {
 public:
  virtual ~SplashHost() = default;
  // Shows the main window, not modally (loading it first if need be).
  virtual void ShowMainWindow() = 0;
  virtual void SetMainWindowEnabled(bool enabled) = 0;
  virtual void FocusMainWindow() = 0;
  virtual void RemindNewVersion() = 0;
  // Configuration: open the library dialog at start.
  virtual bool OpenLibraryAtStart() const = 0;
  // The kind of the document shown; -1 while none is open.
  virtual int DocumentKind() const = 0;
  // The main window's library command (opens the library dialog).
  virtual void OpenLibraryDialog() = 0;
};

// What one timer tick does.
struct SplashTickAction {
  // The opacity to set (0..255), before clamping.
  std::optional<int> alpha;
  std::optional<int> interval_ms;
  bool show_main_window = false;
  bool hand_over = false;
  friend bool operator==(const SplashTickAction&, const SplashTickAction&) = default;
};

inline constexpr int kSplashFadeEnd = 60;

// The action of tick `tick` (1 for the first), fading out up to `fade_end`.
// Fade in over ticks 1-15 at 8 ms, opaque at 45 ms for ticks 16-35 (the main
// window appears at 25), fade out at 8 ms from 36, hand over after fade_end.
SplashTickAction SplashActionForTick(int tick, int fade_end = kSplashFadeEnd);

class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  // `host` is not owned. The window deletes itself when it closes.
  explicit SplashWindow(SplashHost* host, QWidget* parent = nullptr);

  std::int16_t SplashTick() const { return splash_tick_; }
  std::int16_t SplashFadeEnd() const { return splash_fade_end_; }

 public slots:
  // The handler of the window's timer "Timer1".
  void Timer1_Timer();

 private:
  void ShowMainWindowBehind();
  void HandOver();

  SplashHost* host_;
  QTimer* timer_;
  std::int16_t splash_tick_ = 0;
  std::int16_t splash_fade_end_ = kSplashFadeEnd;
};

// A host over a real main window: shows, enables and focuses it; the
// reminder, the document kind and the library command come from the callers
// that own them; the library choice from configuration line 214.
class MainWindowSplashHost final : public SplashHost {
 public:
  struct Hooks {
    std::function<void()> remind_new_version;
    std::function<int()> document_kind;
    std::function<void()> open_library_dialog;
  };
  MainWindowSplashHost(QWidget* main_window, Hooks hooks);

  void ShowMainWindow() override;
  void SetMainWindowEnabled(bool enabled) override;
  void FocusMainWindow() override;
  void RemindNewVersion() override;
  bool OpenLibraryAtStart() const override;
  int DocumentKind() const override;
  void OpenLibraryDialog() override;

 private:
  QPointer<QWidget> main_window_;
  Hooks hooks_;
};

}  // namespace folivant
