/*
 * Turns clicks on the strip's buttons into driver calls, shows the player's title and play state,
 * and decides where and when the strip appears. Two timers hand over to each other: the start
 * timer searches until a player is found, then the caption timer polls it, and a poll that finds
 * no connection starts the search again. In the mode that follows title changes, a changed poll
 * shows the strip and starts the third timer, whose tick hides it. Driver calls may run the event
 * loop, so the click handlers check that the strip still exists before touching a member
 * afterwards.
 */
#include "media/media_strip.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <iterator>

#include "media/player_windows.h"
#include "media/media_host.h"
#include "media/strip_glyphs.h"
#include "platform/twips.h"
#include "settings/control_colours.h"
#include "settings/interface_theme.h"

namespace folivant {
namespace {

// Design places in twips, relative to the strip.
constexpr int kStripHeight = 270;
// Also the distance from one button to the next: seven buttons end at 7 * 270 = 1890 twips, 15
// before kTitleLeft.
constexpr int kButtonSize = 270;
// The drawn picture inside a button, about the size of the design's
// 9.75 point symbols.
constexpr int kGlyphSize = 180;
constexpr int kTitleLeft = 1905;
constexpr int kTitleHeight = 195;
// The picture starts above the strip's edge and spans -60 to 240 twips, so its bottom stays inside
// the strip's 270.
constexpr int kPictureTop = -60;
constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 300;

// The order sets each button's place from left to right. The names are the keys given to the
// button lookup, so the literals used by the handlers and PaintState must match them.
constexpr const char* kButtonNames[] = {"CmdWinampPlay", "CmdWinampPause",      "CmdWinampStop",    "CmdWinampRev",
                                        "CmdWinampFw",   "CmdWinampVolumeDown", "CmdWinampVolumeUp"};
// The picture of each button, in the order of kButtonNames.
constexpr StripGlyph kButtonGlyphs[] = {StripGlyph::Play, StripGlyph::Pause,      StripGlyph::Stop,
                                        StripGlyph::Previous, StripGlyph::Next, StripGlyph::VolumeDown,
                                        StripGlyph::VolumeUp};
// Catches a button added without a picture. It compares counts only, so the order must be kept by
// hand.
static_assert(std::size(kButtonGlyphs) == std::size(kButtonNames));

double Tx() { return platform::ScreenTwipsPerPixel(nullptr, true); }
double Ty() { return platform::ScreenTwipsPerPixel(nullptr, false); }
int Px(std::int64_t twips) { return platform::PixelsFromTwips(twips, Tx()); }
int Py(std::int64_t twips) { return platform::PixelsFromTwips(twips, Ty()); }
std::int64_t Twx(int pixels) { return platform::TwipsFromPixels(pixels, Tx()); }

// A given timer keeps its own interval and owner; only one made here gets this interval, and it
// belongs to the parent. Neither is started.
QTimer* OwnTimer(QTimer* given, int interval, QObject* parent) {
  if (given) return given;
  auto* timer = new QTimer(parent);
  timer->setInterval(interval);
  return timer;
}

// Gives the button its drawn picture, sharp at the screen's pixel ratio.
void SetGlyph(QToolButton& button, StripGlyph glyph) {
  // At 15 twips per pixel the 180 twips are 12 pixels; at a pixel ratio of 1.5 the picture is then
  // drawn 18 pixels wide. The added 0.5 rounds to the nearest whole pixel.
  const int size = Px(kGlyphSize);
  const qreal ratio = button.devicePixelRatioF();
  QImage picture = DrawStripGlyph(glyph, static_cast<int>(size * ratio + 0.5));
  // Without a picture the button keeps the text, icon and style it had.
  if (picture.isNull()) return;
  // Tells Qt that the larger image covers only the logical size; otherwise it would count as an
  // icon of 18 logical pixels instead of 12.
  picture.setDevicePixelRatio(ratio);
  button.setIcon(QIcon(QPixmap::fromImage(picture)));
  button.setIconSize(QSize(size, size));
  button.setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// Lets the title readers write their caption through SetTitle, so that the layout follows each new
// text. It holds only a reference and must not outlive the strip.
class StripLabel final : public TitleLabel {
 public:
  explicit StripLabel(MediaStrip& strip) : strip_(strip) {}
  void SetCaption(const std::u16string& caption) override { strip_.SetTitle(caption); }

 private:
  MediaStrip& strip_;
};

}  // namespace

// The frame, the title and the picture are used without a null check and must be given. No timer
// is started here: ApplyMode or StartTimersAtLoad does that.
MediaStrip::MediaStrip(MediaStripControls controls, MediaStripHooks hooks, std::unique_ptr<PlayerWindows> windows,
                       MediaHost& host, QObject* parent)
    : QObject(parent), c_(std::move(controls)), hooks_(std::move(hooks)), windows_(std::move(windows)), host_(host) {
  // The drivers are built on the windows object. Their member is declared after windows_, so they
  // are destroyed first, while it still exists.
  drivers_ = std::make_unique<MediaDrivers>(*windows_, host_);
  start_ = OwnTimer(c_.tmrWinampStart, 2000, this);
  caption_ = OwnTimer(c_.tmrWinampCaption, 700, this);
  show_title_ = OwnTimer(c_.tmrShowTitle, 3200, this);
  // With this object as receiver, the connections end when it is destroyed, even if a timer
  // belongs to the window and runs on.
  connect(start_, &QTimer::timeout, this, &MediaStrip::tmrWinampStart_Timer);
  connect(caption_, &QTimer::timeout, this, &MediaStrip::tmrWinampCaption_Timer);
  connect(show_title_, &QTimer::timeout, this, &MediaStrip::tmrShowTitle_Timer);

  // Titles come from other programs: shown as plain text only.
  c_.LblWinamptitulo->setTextFormat(Qt::PlainText);
  c_.LblWinamptitulo->setAttribute(Qt::WA_TranslucentBackground);
  c_.imgWinamp->setAttribute(Qt::WA_TranslucentBackground);
  c_.pctWinamp->setFrameShape(QFrame::Box);
  c_.pctWinamp->setLineWidth(1);
  // Without tracking, Qt reports pointer moves only while a mouse button is held, and eventFilter
  // would miss plain hovering.
  c_.pctWinamp->setMouseTracking(true);
  c_.pctWinamp->installEventFilter(this);
  for (QWidget* w : {static_cast<QWidget*>(c_.LblWinamptitulo), static_cast<QWidget*>(c_.imgWinamp)}) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }
  for (std::size_t i = 0; i < std::size(kButtonNames); ++i) {
    if (QToolButton* b = c_.button(kButtonNames[i])) {
      b->setMouseTracking(true);
      b->installEventFilter(this);
      b->setAutoRaise(false);
      SetGlyph(*b, kButtonGlyphs[i]);
    }
  }
  LayOut();
}

MediaStrip::~MediaStrip() = default;

bool MediaStrip::AnyPlayerConnected() const {
  return drivers_->IsWinampConnected() || drivers_->IsSpotifyConnected() || drivers_->IsWinMediaConnected();
}

// ---- Layout -------------------------------------------------------------------------------

void MediaStrip::LayOut() {
  // Counts missing buttons too, so the others keep their places. Each left edge is converted from
  // the whole product, so rounding does not add up: the fourth is at 3 * 270 = 810 twips, 54
  // pixels at 15 twips per pixel.
  int i = 0;
  for (const char* name : kButtonNames) {
    if (QToolButton* b = c_.button(name)) b->setGeometry(Px(i * kButtonSize), 0, Px(kButtonSize), Py(kButtonSize));
    ++i;
  }
  // The title must be in place first, because the layout that follows reads its position back.
  c_.LblWinamptitulo->move(Px(kTitleLeft), 0);
  LblWinamptitulo_Change();
}

// Works from left to right: the text gives the title's width, that gives the picture's left edge,
// and both give the strip's width. At 15 twips per pixel a text of 100 pixels is 1500 twips, so
// the picture starts at 1905 + 1500 + 20 = 3425 and the strip is 1500 + 1910 + 90 + 240 = 3740
// wide.
void MediaStrip::LblWinamptitulo_Change() {
  QLabel& title = *c_.LblWinamptitulo;
  // The title is sized to its text; no text takes no room.
  const int text_width = title.text().isEmpty() ? 0 : title.sizeHint().width();
  title.resize(text_width, std::max(title.sizeHint().height(), Py(kTitleHeight)));
  const std::int64_t title_left = Twx(title.x());
  const std::int64_t title_width = Twx(title.width());
  c_.imgWinamp->setGeometry(Px(title_left + title_width + 20), Py(kPictureTop), Px(kPictureWidth),
                            Py(kPictureHeight));
  const std::int64_t width = title_width + 1910 + 90 + Twx(c_.imgWinamp->width());
  c_.pctWinamp->resize(Px(width), Py(kStripHeight));
}

void MediaStrip::SetTitle(const std::u16string& caption) {
  const QString text = QString::fromStdU16String(caption);
  // The caption is polled again and again; an unchanged one costs no new layout.
  if (c_.LblWinamptitulo->text() == text) return;
  c_.LblWinamptitulo->setText(text);
  LblWinamptitulo_Change();
}

// ---- Routing and the buttons -----------------------------------------------------------------

void MediaStrip::ParkFocus() {
  // Gives the keyboard focus to the window's chosen widget after a click; if that is null or
  // disabled, the focus stays where it is.
  if (c_.cmdHaveFocus && c_.cmdHaveFocus->isEnabled()) c_.cmdHaveFocus->setFocus(Qt::OtherFocusReason);
}

// Unlike the other buttons, Play addresses each connected player in turn, and takes the Winamp
// branch when none is connected. Connections are asked again before each step, since the step
// before may have changed them.
void MediaStrip::CmdWinampPlay_Click() {
  // Taken before the driver call, which may run the event loop and see this strip destroyed. Once
  // it has expired, neither the members nor d, which the strip owns, may be used.
  const std::weak_ptr<int> alive = alive_;
  MediaDrivers& d = *drivers_;
  if (d.IsWinampConnected() || (!d.IsWinMediaConnected() && !d.IsSpotifyConnected())) {
    d.WinampPlay();
    if (alive.expired()) return;
    tmrWinampCaption_Timer();
  }
  if (d.IsSpotifyConnected()) {
    d.SpotifyPlay();
    if (alive.expired()) return;
    tmrWinampCaption_Timer();
  }
  if (d.IsWinMediaConnected()) {
    d.WinMediaPlayPause();
    if (alive.expired()) return;
    tmrWinampCaption_Timer();
  }
  ParkFocus();
}

// Every button but Play addresses one player: Winamp when held, else
// Spotify when held, else Media Player.
#define FOLIVANT_ROUTE(winamp, spotify, winmedia) \
  (d.IsWinampConnected() ? d.winamp() : d.IsSpotifyConnected() ? d.spotify() : d.winmedia())

void MediaStrip::CmdWinampPause_Click() {
  const std::weak_ptr<int> alive = alive_;
  MediaDrivers& d = *drivers_;
  // Media Player gets the same driver call here as from Play, so for it the two buttons act alike.
  FOLIVANT_ROUTE(WinampPause, SpotifyPlayPause, WinMediaPlayPause);
  if (alive.expired()) return;
  tmrWinampCaption_Timer();
  ParkFocus();
}

void MediaStrip::CmdWinampStop_Click() {
  const std::weak_ptr<int> alive = alive_;
  MediaDrivers& d = *drivers_;
  FOLIVANT_ROUTE(WinampStop, SpotifyStop, WinMediaStop);
  if (alive.expired()) return;
  tmrWinampCaption_Timer();
  ParkFocus();
}

void MediaStrip::CmdWinampRev_Click() {
  const std::weak_ptr<int> alive = alive_;
  MediaDrivers& d = *drivers_;
  FOLIVANT_ROUTE(WinampPrevious, SpotifyPrevious, WinMediaPrevious);
  if (alive.expired()) return;
  tmrWinampCaption_Timer();
  ParkFocus();
}

void MediaStrip::CmdWinampFw_Click() {
  const std::weak_ptr<int> alive = alive_;
  MediaDrivers& d = *drivers_;
  // Media Player reports no title: no poll follows its next track.
  const bool poll = d.IsWinampConnected() || d.IsSpotifyConnected();
  // The poll decision was made before this call, so it rests on the player the command was routed
  // to, even if the connection changes meanwhile.
  FOLIVANT_ROUTE(WinampNext, SpotifyNext, WinMediaNext);
  if (alive.expired()) return;
  if (poll) tmrWinampCaption_Timer();
  ParkFocus();
}

void MediaStrip::CmdWinampVolumeDown_Click() {
  const std::weak_ptr<int> alive = alive_;
  MediaDrivers& d = *drivers_;
  // CmdWinampVolumeUp_Click disables the Up button at the top of the range; a step down is what
  // makes it usable again.
  if (QToolButton* up = c_.button("CmdWinampVolumeUp")) up->setEnabled(true);
  FOLIVANT_ROUTE(WinampVolumeDown, SpotifyVolumeDown, WinMediaVolumeDown);
  if (alive.expired()) return;
  ParkFocus();
}

void MediaStrip::CmdWinampVolumeUp_Click() {
  const std::weak_ptr<int> alive = alive_;
  MediaDrivers& d = *drivers_;
  // A false result means the volume has reached its top, so the button is disabled until the next
  // step down.
  const bool below_top = FOLIVANT_ROUTE(WinampVolumeUp, SpotifyVolumeUp, WinMediaVolumeUp);
  if (alive.expired()) return;
  if (!below_top) {
    if (QToolButton* up = c_.button("CmdWinampVolumeUp")) up->setEnabled(false);
  }
  ParkFocus();
}

#undef FOLIVANT_ROUTE

// ---- Modes ----------------------------------------------------------------------------------

bool MediaStrip::AutoHideMode() const {
  return hooks_.item_checked("mnuWinampAutohide") || hooks_.item_checked("mnuWinampAutohideEvents");
}

int MediaStrip::BottomTop() const {
  const int sh = c_.client->height();
  const int h = c_.pctWinamp->height();
  // isVisibleTo ignores whether the window itself is shown, so the result also holds while the
  // window is still hidden. With an inner height of 600, a strip of 18 and a bar of 17, the top is
  // 565.
  const bool bar = c_.HScroll1->isVisibleTo(c_.client->window());
  return sh - h - (bar ? c_.HScroll1->height() : 0);
}

void MediaStrip::ShowAtBottom() {
  c_.pctWinamp->move(0, BottomTop());
  c_.pctWinamp->show();
  c_.pctWinamp->raise();
}

void MediaStrip::NoPlayerMessage() { host_.ShowNoPlayerBox(kWinampBoxTitle); }

void MediaStrip::ApplyMode(MediaStripMode mode) {
  // A running show_title_ may be left alone, since its tick can only hide the strip.
  if (mode == MediaStripMode::None) {
    start_->stop();
    caption_->stop();
    c_.pctWinamp->hide();
    return;
  }
  const std::weak_ptr<int> alive = alive_;
  // Must come before the search: a search that finds a player stops this timer, and starting it
  // afterwards would leave it running beside the caption timer.
  start_->start();
  tmrWinampStart_Timer();
  if (alive.expired()) return;
  const bool any = AnyPlayerConnected();
  // Visible shows the strip even without a player; the two hiding modes show it at once only when
  // a player is connected and no document covers the window's area.
  if (mode == MediaStripMode::Visible || (any && !hooks_.document_open())) ShowAtBottom();
  // Last on purpose: the box is modal and nothing of this object is used after it, so no further
  // check for destruction is needed.
  if (!any && !hooks_.loading_mode()) NoPlayerMessage();
}

void MediaStrip::StartTimersAtLoad() {
  // Starting all three needs no test for a player: a caption tick that finds no connection stops
  // itself and resumes the search, and the title tick hides the strip only in a hiding mode.
  start_->start();
  caption_->start();
  show_title_->start();
}

// ---- Showing, hiding, placing ---------------------------------------------------------------

void MediaStrip::SacarPctWinamp() {
  // Stopped even when the strip is already visible; the caption poll restarts it after this call,
  // so each title change gets a full interval.
  show_title_->stop();
  if (!AnyPlayerConnected() || !AutoHideMode() || c_.pctWinamp->isVisibleTo(c_.client->window())) return;
  const bool bar = c_.HScroll1->isVisibleTo(c_.client->window());
  // Shown first one strip height below its final place, then moved up: with the sizes 600, 18 and
  // 17, from 583 to 565.
  c_.pctWinamp->move(0, c_.client->height() - (bar ? c_.HScroll1->height() : 0));
  c_.pctWinamp->show();
  c_.pctWinamp->raise();
  c_.pctWinamp->move(0, BottomTop());
}

void MediaStrip::MeterPctWinamp() {
  // While show_title_ runs, a title change is still being shown and the strip stays.
  if (AutoHideMode() && !show_title_->isActive()) c_.pctWinamp->hide();
}

void MediaStrip::AjustarPosicionPctWinamp() {
  // A hidden strip needs no move, as ShowAtBottom and SacarPctWinamp place it when they show it.
  if (c_.pctWinamp->isVisibleTo(c_.client->window())) c_.pctWinamp->move(0, BottomTop());
}

// ---- Timers ---------------------------------------------------------------------------------

void MediaStrip::tmrWinampStart_Timer() {
  MediaDrivers& d = *drivers_;
  // All three searches run before the test; joined by || in one condition, the later ones would be
  // skipped once one succeeded.
  const bool spotify = d.FindSpotify();
  const bool winamp = d.FindWinamp();
  const bool winmedia = d.FindWinMedia();
  if (spotify || winamp || winmedia) {
    // The timers change over before the poll, because a poll that finds the player gone reverses
    // both of them.
    start_->stop();
    caption_->start();
    tmrWinampCaption_Timer();
  } else {
    SetTitle(u"");
  }
}

void MediaStrip::PaintState(int state) {
  // This button is not among those painted below, so its colour serves as the normal one. Without
  // it nothing is painted.
  QToolButton* forward = c_.button("CmdWinampFw");
  if (!forward) return;
  const std::uint32_t normal = GetBackColor(*forward);
  const std::uint32_t active = GetColorActivado(normal);
  const std::pair<const char*, int> buttons[] = {
      {"CmdWinampPlay", kStatePlaying}, {"CmdWinampStop", kStateStopped}, {"CmdWinampPause", kStatePaused}};
  for (const auto& [name, lit] : buttons) {
    if (QToolButton* b = c_.button(name)) SetBackColor(*b, state == lit ? active : normal);
  }
}

void MediaStrip::tmrWinampCaption_Timer() {
  MediaDrivers& d = *drivers_;
  // Each poll reads one player, chosen in the same order as the buttons' routing. The last branch
  // also runs when nothing is connected; connected then stays false unless the reader sets it.
  StripLabel label(*this);
  bool connected = false;
  int state = kStateUnknown;
  bool changed = false;
  if (d.IsWinampConnected()) {
    changed = d.ReadWinampTitle(label, connected, state);
  } else if (d.IsSpotifyConnected()) {
    changed = d.ReadSpotifyTitle(label, connected, state);
  } else {
    changed = d.ReadWinMediaState(label, connected, state);
  }
  if (changed) {
    PaintState(state);
    if (hooks_.item_checked("mnuWinampAutohideEvents")) {
      // This call stops show_title_, so the timer has to be started after it.
      SacarPctWinamp();
      show_title_->start();
    }
  }
  if (!connected) {
    // The old title stays until the next search tick finds no player and clears it.
    caption_->stop();
    start_->start();
    PaintState(kStateUnknown);
  }
}

void MediaStrip::tmrShowTitle_Timer() {
  // Makes the repeating timer fire once, and must come first: MeterPctWinamp hides nothing while
  // this timer is active.
  show_title_->stop();
  MeterPctWinamp();
}

// ---- Pointer over the strip -------------------------------------------------------------------

void MediaStrip::StripPointer(bool on_strip_itself) {
  // This hook may be empty; the others are called without a test and must be set.
  if (on_strip_itself && hooks_.reset_lupa) hooks_.reset_lupa();
  if (!hooks_.full_screen() || hooks_.horizontal_scroll_unit() <= 0) return;
  if (c_.HScroll1->isVisibleTo(c_.client->window())) return;
  c_.HScroll1->show();
  c_.pctWinamp->move(0, c_.client->height() - c_.pctWinamp->height() - c_.HScroll1->height());
}

bool MediaStrip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    // A move a control leaves unhandled reaches the strip too: the strip's
    // own rule (the magnifier hides) is for its bare surface only.
    const bool bare = watched == c_.pctWinamp &&
                      c_.pctWinamp->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr;
    // A move passed on from a child is skipped here, since the child's own filter has already
    // reported it.
    if (watched != c_.pctWinamp || bare) StripPointer(bare);
  } else if (event->type() == QEvent::MouseButtonRelease && watched == c_.imgWinamp) {
    StripPointer(false);
  }
  // The base returns false, so events are only observed and still reach their widget.
  return QObject::eventFilter(watched, event);
}

}  // namespace folivant
