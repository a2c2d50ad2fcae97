#pragma once
// The media strip of the main window: its seven buttons' commands, its
// four modes, its placing, showing and hiding, and the three timers that
// look for a player, follow its title and play state, and hide the strip
// again after a title change was shown. The strip reaches players only
// through the drivers (media_drivers.h).
//
// The window owns the controls; this object is handed them and the few
// facts of the window it reads (mode items, full screen, the page's
// horizontal scroll unit, whether a document is open).
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string_view>

#include "media/media_drivers.h"

class QFrame;
class QLabel;
class QScrollBar;
class QToolButton;
class QWidget;

namespace folivant {

class PlayerWindows;
class MediaHost;

// Mode values of the strip's configuration line.
enum class MediaStripMode { None = 0, AutoHide = 1, AutoHideEvents = 2, Visible = 3 };

struct MediaStripControls {
  QWidget* client = nullptr;  // the window's inner area (its height is SH)
  QFrame* pctWinamp = nullptr;
  QLabel* LblWinamptitulo = nullptr;
  QLabel* imgWinamp = nullptr;
  std::function<QToolButton*(std::string_view)> button;
  QScrollBar* HScroll1 = nullptr;
  QWidget* cmdHaveFocus = nullptr;
  // The resource window's timers; null ones are made here.
  QTimer* tmrWinampStart = nullptr;
  QTimer* tmrWinampCaption = nullptr;
  QTimer* tmrShowTitle = nullptr;
};

struct MediaStripHooks {
  std::function<bool(std::string_view item)> item_checked;
  std::function<bool()> full_screen;
  std::function<double()> horizontal_scroll_unit;
  std::function<bool()> document_open;
  std::function<void()> reset_lupa;
  // The window's load applies the stored mode: no message then.
  std::function<bool()> loading_mode;
};

class MediaStrip final : public QObject {
  Q_OBJECT

 public:
  MediaStrip(MediaStripControls controls, MediaStripHooks hooks, std::unique_ptr<PlayerWindows> windows,
             MediaHost& host, QObject* parent = nullptr);
  ~MediaStrip() override;

  MediaDrivers& Drivers() { return *drivers_; }
  // The document side's magnifier, hidden when the pointer reaches the
  // strip; empty while no document view exists.
  void SetResetLupa(std::function<void()> reset_lupa) { hooks_.reset_lupa = std::move(reset_lupa); }
  PlayerWindows& Windows() { return *windows_; }
  bool AnyPlayerConnected() const;

  // ---- The buttons ----
  void CmdWinampPlay_Click();
  void CmdWinampPause_Click();
  void CmdWinampStop_Click();
  void CmdWinampRev_Click();
  void CmdWinampFw_Click();
  void CmdWinampVolumeDown_Click();
  void CmdWinampVolumeUp_Click();

  // ---- Modes: run after the item's check mark and line were set ----
  void ApplyMode(MediaStripMode mode);
  // The end of the window's load: all three timers run, whatever the mode.
  void StartTimersAtLoad();

  // ---- Showing, hiding, placing ----
  void SacarPctWinamp();
  void MeterPctWinamp();
  void AjustarPosicionPctWinamp();

  // ---- Timers ----
  void tmrWinampStart_Timer();
  void tmrWinampCaption_Timer();
  void tmrShowTitle_Timer();

  // The title changed: the picture and the strip's width follow it.
  void LblWinamptitulo_Change();
  void SetTitle(const std::u16string& caption);

  QTimer& StartTimer() const { return *start_; }
  QTimer& CaptionTimer() const { return *caption_; }
  QTimer& ShowTitleTimer() const { return *show_title_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool AutoHideMode() const;
  void ShowAtBottom();
  // SH, H, HH in pixels; the strip's top for a visible or hidden bar.
  int BottomTop() const;
  void NoPlayerMessage();
  void ParkFocus();
  // A pointer move over the strip (or a click on its picture) in full
  // screen brings the horizontal scroll bar and lifts the strip onto it.
  void StripPointer(bool on_strip_itself);
  void PaintState(int state);
  void LayOut();

  MediaStripControls c_;
  MediaStripHooks hooks_;
  std::unique_ptr<PlayerWindows> windows_;
  MediaHost& host_;
  std::unique_ptr<MediaDrivers> drivers_;
  QPointer<QTimer> start_, caption_, show_title_;
  // Expires with this object: handlers that ran the event loop (a start
  // wait, a box) look at it before going on.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace folivant
