#pragma once
// frmPreviewPres: the small player that plays the slide show being
// prepared in the time editor, so that the reader can check the per-page
// times before the container is built. One page at a time, fitted into a
// black frame, with its number and its time below; it turns the page by
// itself once the page's time has passed (strictly more ticks of 100 ms
// than the time), and Previous and Next (buttons, Page Up, Page Down) move
// through the pages, wrapping round when the show loops. Esc and Close
// leave it.
//
// Five cache slots keep the page shown and the pages around it: after a
// page is shown, the pages one and two away on each side are loaded
// (wrapping round the ends of the document), each into the first slot that
// is free or holds a page outside that window.
//
// The ticks come from a PlayerTicker: the window's own 100 ms timer, or a
// test's, which fires them by hand.
#include <QDialog>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "printing/frm_slideshow_times.h"
#include "printing/page_thumbnails.h"
#include "printing/slideshow_player_rules.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace folivant {

class PictureBox;

// A repeating tick.
class PlayerTicker {
 public:
  virtual ~PlayerTicker() = default;
  virtual void Start(int interval_ms, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

struct SlideshowPlayerParts {
  int page_count = 0;
  // EditedPageTimes and EditedLoopPages of the show being prepared.
  const std::vector<double>* times = nullptr;
  bool loop = false;
  // The page pictures, at the frame's pixel size.
  PageThumbnails pictures;
  // Null: the window's own timer Timer1.
  PlayerTicker* ticker = nullptr;
};

class frmPreviewPres : public QDialog {
  Q_OBJECT

 public:
  frmPreviewPres(SlideshowPlayerParts parts, QWidget* owner);
  ~frmPreviewPres() override;

  Q_INVOKABLE void Uploadlanguage();

  int ShownPage() const { return shown_; }
  std::int32_t TickCount() const { return ticks_; }
  // The page in slot `slot` (0 for a free slot).
  int SlotPage(int slot) const { return slot_page_[static_cast<std::size_t>(slot)]; }

  void ShowPresentationPage(int page);
  void Timer1_Timer();
  void cmdAnt_Click();
  void cmdSig_Click();
  void cmdClose_Click();

  QWidget* PictureContainer = nullptr;
  PictureBox* Picture1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* txtTime = nullptr;
  QPushButton* cmdAnt = nullptr;
  QPushButton* cmdSig = nullptr;
  QPushButton* cmdClose = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool Form_KeyDown(QKeyEvent& event);
  int GetPresentationSlot(int page, int centre);
  void DrawPresentationPage(int slot);
  double PageTime(int page) const;

  SlideshowPlayerParts parts_;
  std::unique_ptr<PlayerTicker> own_ticker_;
  PlayerTicker* ticker_;
  int shown_ = 1;
  std::int32_t ticks_ = 0;
  int digits_ = 1;
  std::array<QImage, kPlayerSlots> slots_{};
  std::array<int, kPlayerSlots> slot_page_{};
};

// Plays the show modally over `owner`.
void ShowSlideshowPlayer(QWidget& owner, SlideshowPlayerParts parts);

// The time editor's preview button: plays the show of `edit` (its times and
// loop flag as they are when the button is pressed) over the editor, the
// pages coming from `pictures` and counted by `page_count`.
SlideshowPreview MakeSlideshowPreview(const SlideshowEditGlobals& edit, std::function<int()> page_count,
                                      PageThumbnails pictures);

}  // namespace folivant
