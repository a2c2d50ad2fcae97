#pragma once
// The slide-show time editor: the thumbnail window's editor mode, opened by
// the description dialog when a new container is to carry a slide show.
// Pages are shown 20 to a screen; each page has a box with its display time
// in seconds, one more box sets a common time for every page, and a check
// box makes the slide show loop. OK keeps the edited times
// (SlideshowEditGlobals) for the container writer; Cancel marks the edit
// cancelled and the description dialog stays open.
//
// The thumbnails are the thumbnail window's: the same cells, made off the
// interface thread by the same loader and work (printing/thumbnail_cell_work.h),
// each page's number and time box under its picture. A cell waits empty
// until its thumbnail arrives and is hidden when its page cannot be found.
//
// A time box takes digits and one separator ("." or ","), three characters
// at most. Leaving it for a control, or Enter in it, validates it: a text
// that is no number gets the stored time back, values are held within 0.1
// to 999, and the time is stored. Page Up and Page Down change the screen
// (the focused box is validated first, so a typed time is kept), Esc is
// Cancel, Enter outside a time box is OK.
#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/config_validation.h"
#include "printing/page_thumbnails.h"
#include "printing/thumbnail_loader.h"
#include "settings/slideshow_edit_state.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace folivant {

class PictureBox;

// Plays the prepared slide show in the small preview player, modally over
// the window it is given.
using SlideshowPreview = std::function<void(QWidget& owner)>;

class frmSlideshowTimes : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kCells = 20;
  // Index of the common interval's box among the time boxes.
  static constexpr int kCommonBox = kCells;

  // Loads the window: the times from `globals.PageTimes`, the loop box, the
  // common interval, then the first screen. `thumbnails` makes the pages'
  // pictures on the loader's thread (none: the cells stay empty). `owner`
  // is the description dialog; the main window registered with
  // SetMainWindowForHelpers decides the level (always on top or not).
  frmSlideshowTimes(ConfigGlobals& globals, SlideshowEditGlobals& edit, int page_count, SlideshowPreview preview,
                    QWidget* owner = nullptr, PageThumbnails thumbnails = nullptr);
  ~frmSlideshowTimes() override;

  Q_INVOKABLE void Uploadlanguage();

  // Shows screen `screen` (pages 20 * screen + 1 to 20 * screen + 20).
  void RedrawThumbnails(int screen);
  int Screen() const { return screen_; }
  // Every thumbnail redraw started has ended.
  bool RedrawsFinished() const { return finished_ >= generation_; }

  // Validation of time box `index` (0 to 20).
  void txtTime_Validate(int index);
  void chkInfiniteLoop_Click();
  void cmdPreview_Click();
  void cmdAnt_Click();
  void cmdSig_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();

  // Esc and any other way of closing count as Cancel.
  void reject() override;

  // Index of the time box that has the focus, or -1.
  int FocusedTimeBox() const { return focused_box_; }
  double CommonInterval() const { return common_interval_; }

  std::array<PictureBox*, kCells> Picture1{};
  std::array<QLabel*, kCells> Label1{};
  std::array<QLineEdit*, kCells + 1> txtTime{};
  QLabel* txtPagina = nullptr;
  QPushButton* cmdAnt = nullptr;
  QPushButton* cmdSig = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;
  QLabel* lblDefaultInterv = nullptr;
  QCheckBox* chkInfiniteLoop = nullptr;
  QLabel* lblInfiniteLoop = nullptr;
  QPushButton* cmdPreview = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  bool Form_KeyDown(QKeyEvent& event);
  int TimeBoxIndex(const QObject* object) const;
  // The stored time of box `index`: its page's, or the common interval.
  double StoredTime(int index) const;
  void ValidateFocusedBox();
  // Makes the thumbnails of `pages` of the shown screen as a new redraw.
  void StartLoading(std::vector<int> pages);
  // Waits for the page being made and takes in what the loader posted, so
  // this thread may use the archive readers the loader uses.
  void StopLoading();
  void ThumbnailArrived(const ThumbnailResult& result);
  // The preview button's width: its design width, or wider when its
  // caption needs it in the current font.
  void FitPreviewButton();

  ConfigGlobals& globals_;
  SlideshowEditGlobals& edit_;
  int page_count_;
  SlideshowPreview preview_;
  PageThumbnails thumbnails_;
  int screen_ = 0;
  int focused_box_ = -1;
  double common_interval_ = 0;
  // Page shown by each cell's box, 0 when the cell is empty.
  std::array<int, kCells> cell_page_{};
  // Whether each cell's thumbnail has arrived.
  std::array<bool, kCells> drawn_{};
  bool closing_ = false;
  unsigned generation_ = 0;
  unsigned finished_ = 0;
  std::unique_ptr<ThumbnailLoader> loader_;
};

// The description dialog's editing episode: sets edit.EditingSlideshow,
// shows the editor modally over `owner`, clears the flag once the editor
// has closed, and returns true for OK (edit.SlideshowEditCancelled false).
bool ShowSlideshowTimesEditor(QWidget& owner, ConfigGlobals& globals, SlideshowEditGlobals& edit, int page_count,
                              SlideshowPreview preview, PageThumbnails thumbnails = nullptr);

}  // namespace folivant
