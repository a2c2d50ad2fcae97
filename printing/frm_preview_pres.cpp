/*
 * Plays the pages of an edited presentation in a small modal dialog, one after another, each for
 * its own time. Every page change goes through ShowPresentationPage, which stops the ticker, draws
 * the page from a small set of picture slots, loads the pages around it and starts the ticker
 * again. Each tick compares the elapsed ticks with the page's time and, once it is up, takes the
 * same path as the next button. The page number in shown_ drives the buttons, the wrap-around and
 * the timing, so it must be set before a page is shown.
 */
#include "printing/frm_preview_pres.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "platform/twips.h"
#include "printing/thumbnail_grid_rules.h"
#include "settings/dialog_frame.h"
#include "settings/icons/resource_pictures.h"
#include "settings/picture_box.h"
#include "settings/resources_window.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// The layout is in twips and is turned into pixels only when controls are placed. The frame is
// centred in the form: 170 + 2240 + 170 = 2580.
constexpr int kFormWidth = 2580;
constexpr int kFormHeight = 3450;
constexpr int kFrameLeft = 170;
constexpr int kFrameTop = 60;
constexpr int kFrameWidth = 2240;
constexpr int kFrameHeight = 2295;
// The page is fitted into this box of the frame.
constexpr int kPageBoxWidth = 1880;
constexpr int kPageBoxHeight = 2000;

double TwipsPerPixel(bool horizontal) { return platform::ScreenTwipsPerPixel(nullptr, horizontal); }
int Pixels(std::int64_t twips, bool horizontal) { return platform::PixelsFromTwips(twips, TwipsPerPixel(horizontal)); }

void Place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(Pixels(left, true), Pixels(top, false), Pixels(width, true), Pixels(height, false));
}

// The window's own 100 ms timer.
class TimerTicker final : public PlayerTicker {
 public:
  explicit TimerTicker(QTimer& timer) : timer_(timer) {}
  void Start(int interval_ms, std::function<void()> tick) override {
    // Start runs again at each page change, even from inside a tick. Without dropping the earlier
    // connection, callbacks would pile up and one timeout would count several ticks.
    QObject::disconnect(connection_);
    connection_ = QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(tick));
    timer_.start(interval_ms);
  }
  void Stop() override { timer_.stop(); }
  bool Running() const override { return timer_.isActive(); }

 private:
  QTimer& timer_;
  QMetaObject::Connection connection_;
};

}  // namespace

frmPreviewPres::frmPreviewPres(SlideshowPlayerParts parts, QWidget* owner)
    : QDialog(owner), parts_(std::move(parts)) {
  setObjectName("frmPreviewPres");
  SetFixedDialogFrame(*this);
  setFixedSize(Pixels(kFormWidth, true), Pixels(kFormHeight, false));

  PictureContainer = new QWidget(this);
  PictureContainer->setObjectName("PictureContainer");
  PictureContainer->setAutoFillBackground(true);
  QPalette black = PictureContainer->palette();
  black.setColor(QPalette::Window, Qt::black);
  PictureContainer->setPalette(black);
  Place(PictureContainer, kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);
  Picture1 = new PictureBox("Picture1", PictureContainer);
  Picture1->SetAutoSize(false);
  Picture1->SetStretch(true);
  Picture1->SetBackColor(0);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignCenter);
  txtTime = new QLineEdit(this);
  txtTime->setObjectName("txtTime");
  txtTime->setAlignment(Qt::AlignCenter);
  txtTime->setReadOnly(true);
  cmdAnt = MakePictureButton(this, "cmdAnt", 2);
  cmdSig = MakePictureButton(this, "cmdSig", 1);
  cmdClose = MakeDialogButton(this, "cmdClose");
  Place(cmdClose, 720, 3000, 1140, 340);

  // Number and time side by side under the frame's middle, the buttons at
  // the frame's two edges.
  const int label_top = kFrameTop + kFrameHeight + 150;
  const int middle = kFrameLeft + kFrameWidth / 2;
  Place(Label1, middle - 615 - 30, label_top, 615, 225);
  Place(txtTime, middle + 30, label_top - 50, 400, 285);
  cmdAnt->move(Pixels(kFrameLeft, true), Pixels(label_top, false));
  // The button's right edge meets the frame's right edge at 170 + 2240 = 2410 twips, so its own
  // pixel width is taken off.
  cmdSig->move(Pixels(kFrameLeft + kFrameWidth, true) - cmdSig->width(), Pixels(label_top, false));

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // A ticker handed in by the caller is used but not owned; otherwise the window makes one over
  // Timer1.
  if (parts_.ticker != nullptr) {
    ticker_ = parts_.ticker;
  } else {
    own_ticker_ = std::make_unique<TimerTicker>(*Timer1);
    ticker_ = own_ticker_.get();
  }

  connect(cmdAnt, &QPushButton::clicked, this, &frmPreviewPres::cmdAnt_Click);
  connect(cmdSig, &QPushButton::clicked, this, &frmPreviewPres::cmdSig_Click);
  connect(cmdClose, &QPushButton::clicked, this, &frmPreviewPres::cmdClose_Click);
  // Installed once all the controls exist, so that Esc, Page Up and Page Down work whichever of
  // them has the focus.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);

  RegisterLoadedWindow(this);
  Uploadlanguage();
  digits_ = PageNumberDigits(parts_.page_count);
  FollowOwnerAlwaysOnTop(*this, MainWindowForHelpers());
  shown_ = 1;
  // Comes last, because drawing needs the controls, the ticker and digits_ to be set.
  ShowPresentationPage(1);
}

frmPreviewPres::~frmPreviewPres() {
  // The tick callback holds this window, and a ticker from the caller may outlive it.
  ticker_->Stop();
  UnregisterLoadedWindow(this);
}

void frmPreviewPres::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRMPREVIEWPRESENTATION"));
  cmdClose->setText(CatalogueText("CLOSE"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
  // The bold fonts are derived after the common fonts are applied, so they build on those.
  Label1->setFont(BoldFormFont(Label1->font()));
  txtTime->setFont(BoldFormFont(txtTime->font()));
}

double frmPreviewPres::PageTime(int page) const {
  return parts_.times ? PlayerPageTime(*parts_.times, page) : 0;
}

// The button states follow shown_ while the picture follows page, so callers set shown_ to the
// same page first. With looping off, the first page disables the back button and the last page the
// next button.
void frmPreviewPres::ShowPresentationPage(int page) {
  ticker_->Stop();
  const int count = parts_.page_count;
  cmdSig->setEnabled(shown_ != count || parts_.loop);
  cmdAnt->setEnabled(shown_ != 1 || parts_.loop);
  if (page >= 1 && page <= count) {
    const int slot = GetPresentationSlot(page, page);
    if (slot < 0) {
      // The number and the time keep the page shown before.
      Picture1->ClearPicture();
      Picture1->hide();
    } else {
      DrawPresentationPage(slot);
    }
  }
  // A failed load here is ignored: the page gets no slot and is tried again when it is shown.
  for (const int around : PreloadPages(page, count)) GetPresentationSlot(around, page);
  // Counting starts after the loading, so slow pictures do not shorten the page's time. It also
  // starts when the page had no picture, so the show moves on.
  ticks_ = 0;
  ticker_->Start(kPlayerTickMs, [this] { Timer1_Timer(); });
}

// Returns the slot that holds the page, loading it if needed, or -1 when the page is out of range,
// no slot is offered or the load fails. The centre is the page being shown, around which
// ChooseSlot picks the slot to reuse.
int frmPreviewPres::GetPresentationSlot(int page, int centre) {
  if (page < 1 || page > parts_.page_count) return -1;
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    if (slot_page_[static_cast<std::size_t>(slot)] == page) return slot;
  }
  const int slot = ChooseSlot(slot_page_, centre, parts_.page_count);
  if (slot < 0) return -1;
  // One size serves both directions, so the larger side is asked for: at 15 twips a pixel the box
  // is about 125 by 133 pixels, and 133 is passed.
  const std::int32_t size = std::max(Pixels(kPageBoxWidth, true), Pixels(kPageBoxHeight, false));
  QImage picture;
  // A failed load leaves the slot as it was.
  if (!parts_.pictures || !parts_.pictures(page, size, picture) || picture.isNull()) return -1;
  slots_[static_cast<std::size_t>(slot)] = std::move(picture);
  slot_page_[static_cast<std::size_t>(slot)] = page;
  return slot;
}

void frmPreviewPres::DrawPresentationPage(int slot) {
  const QImage& picture = slots_[static_cast<std::size_t>(slot)];
  const double tpp_x = TwipsPerPixel(true), tpp_y = TwipsPerPixel(false);
  // The picture's pixels are turned into twips first, so that it is fitted in the same unit as the
  // box.
  const FittedSize fitted =
      FitIntoBox(picture.width() * tpp_x, picture.height() * tpp_y, kPageBoxWidth, kPageBoxHeight);
  Picture1->hide();
  // A very narrow page could round to zero pixels, and scaling to an empty size would give a null
  // image.
  const int width = std::max(1, platform::PixelsFromTwips(fitted.width, tpp_x));
  const int height = std::max(1, platform::PixelsFromTwips(fitted.height, tpp_y));
  // Centred in the whole frame, not in the page box: a page 1880 twips wide starts at (2240 -
  // 1880) / 2 = 180.
  Picture1->setGeometry(platform::PixelsFromTwips((kFrameWidth - fitted.width) / 2, tpp_x),
                        platform::PixelsFromTwips((kFrameHeight - fitted.height) / 2, tpp_y), width, height);
  Picture1->SetPicture(picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  Picture1->show();
  Picture1->update();
  const int page = slot_page_[static_cast<std::size_t>(slot)];
  Label1->setText(QString::fromStdString(FormatPageNumber(page, digits_)));
  txtTime->setText(QString::fromStdString(FormatDouble(PageTime(page))));
}

void frmPreviewPres::Timer1_Timer() {
  ticks_ = NextTick(ticks_);
  // On the last page without looping the next button is disabled, so this call does nothing and
  // the page stays.
  if (TimeIsUp(ticks_, kPlayerTickMs, PageTime(shown_))) cmdSig_Click();
}

void frmPreviewPres::cmdAnt_Click() {
  if (!cmdAnt->isEnabled()) return;
  // Wraps from the first page to the last, which the enabled check allows only when looping: of 5
  // pages, 1 leads to 5.
  shown_ = shown_ <= 1 ? parts_.page_count : shown_ - 1;
  ShowPresentationPage(shown_);
}

void frmPreviewPres::cmdSig_Click() {
  // The timer calls this directly, not through a click, so the disabled state has to be checked
  // here.
  if (!cmdSig->isEnabled()) return;
  shown_ = shown_ >= parts_.page_count ? 1 : shown_ + 1;
  ShowPresentationPage(shown_);
}

void frmPreviewPres::cmdClose_Click() {
  ticker_->Stop();
  done(QDialog::Accepted);
}

bool frmPreviewPres::Form_KeyDown(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Escape:
      cmdClose_Click();
      return true;
    case Qt::Key_PageDown:
      if (cmdSig->isEnabled()) cmdSig_Click();
      return true;
    case Qt::Key_PageUp:
      if (cmdAnt->isEnabled()) cmdAnt_Click();
      return true;
    default:
      return false;
  }
}

bool frmPreviewPres::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && Form_KeyDown(static_cast<QKeyEvent&>(*event))) return true;
  return QDialog::eventFilter(watched, event);
}

void frmPreviewPres::keyPressEvent(QKeyEvent* event) {
  if (Form_KeyDown(*event)) return;
  QDialog::keyPressEvent(event);
}

void ShowSlideshowPlayer(QWidget& owner, SlideshowPlayerParts parts) {
  // The owner may be destroyed while exec runs and take its child window along; the guarded
  // pointer is then null and the delete does nothing.
  QPointer<frmPreviewPres> player = new frmPreviewPres(std::move(parts), &owner);
  player->exec();
  delete player.data();
}

SlideshowPreview MakeSlideshowPreview(const SlideshowEditGlobals& edit, std::function<int()> page_count,
                                      PageThumbnails pictures) {
  // The edit globals are held by reference and must outlive the returned function. The page count
  // and the loop setting are read at each opening, while the times are reached through a pointer
  // and read as the show runs.
  return [&edit, page_count = std::move(page_count), pictures = std::move(pictures)](QWidget& owner) {
    SlideshowPlayerParts parts;
    parts.page_count = page_count ? page_count() : 0;
    parts.times = &edit.EditedPageTimes;
    parts.loop = edit.EditedLoopPages;
    // Copied, not moved, so that the preview can be opened again.
    parts.pictures = pictures;
    ShowSlideshowPlayer(owner, std::move(parts));
  };
}

}  // namespace folivant
