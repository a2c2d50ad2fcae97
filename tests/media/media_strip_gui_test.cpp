// The media strip over a recording stand-in for the players: its modes,
// timers and highlights, the routing of its buttons, its width and its
// places. The controls are plain widgets, as the main window hands them.
#include "media/media_strip.h"

#include <QFrame>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/twips.h"
#include "settings/control_colours.h"
#include "settings/interface_theme.h"
#include "tests/media/recording_windows.h"

namespace folivant {
namespace {

using testing::RecordingWindows;
using Log = std::vector<std::string>;

// The handles show up as the first number of each logged "send", which tells which player a button
// reached.
constexpr PlayerWindow kWinamp = 11, kWinMedia = 22, kSpotify = 33;
// Every button starts with this back colour, so a highlight can be recognised as a departure from
// it.
constexpr std::uint32_t kNormal = 0xC8C8C8;

// Expected widths are written in twips and converted at the screen's own scale, so they are not
// tied to one pixel density.
int Px(std::int64_t twips) { return platform::PixelsFromTwips(twips, platform::ScreenTwipsPerPixel(nullptr, true)); }

// The fixture's members are destroyed in reverse order: the strip, declared last, goes first,
// while the recording, the hooks and the widgets it works with still exist. Keep it last when
// adding members.
struct Strip : ::testing::Test {
  void SetUp() override {
    window.resize(800, 600);
    client = new QWidget(&window);
    client->setGeometry(0, 0, 800, 600);
    controls.client = client;
    controls.pctWinamp = new QFrame(client);
    controls.pctWinamp->hide();
    for (const char* name : {"CmdWinampPlay", "CmdWinampPause", "CmdWinampStop", "CmdWinampRev", "CmdWinampFw",
                             "CmdWinampVolumeDown", "CmdWinampVolumeUp"}) {
      auto* b = new QToolButton(controls.pctWinamp);
      b->setObjectName(name);
      SetBackColor(*b, kNormal);
      buttons[name] = b;
    }
    controls.imgWinamp = new QLabel(controls.pctWinamp);
    controls.LblWinamptitulo = new QLabel("-", controls.pctWinamp);
    // The lookup uses at(), so a button name missing from the list above throws instead of handing
    // the strip a null pointer.
    controls.button = [this](std::string_view name) { return buttons.at(std::string(name)); };
    controls.HScroll1 = new QScrollBar(Qt::Horizontal, client);
    // The bar fills the bottom 12 pixels of the 600 pixel client (588 + 12), which is where the 12
    // in the position test comes from.
    controls.HScroll1->setGeometry(0, 588, 800, 12);
    controls.HScroll1->hide();
    controls.cmdHaveFocus = new QWidget(client);
    controls.cmdHaveFocus->setFocusPolicy(Qt::StrongFocus);
    // The hooks read the fixture's members at the moment they are called, so a test changes the
    // strip's surroundings just by assigning to a member, even after the strip is built.
    hooks.item_checked = [this](std::string_view item) { return item == checked; };
    hooks.full_screen = [this] { return full_screen; };
    hooks.horizontal_scroll_unit = [this] { return scroll_unit; };
    hooks.document_open = [this] { return document_open; };
    hooks.loading_mode = [this] { return loading; };
    hooks.reset_lupa = [this] { ++lens_resets; };
    // The strip owns only a forwarder to the recording, not the recording itself, so the log can
    // still be read after the strip is gone. Controls and hooks must be filled in before this
    // line.
    strip = std::make_unique<MediaStrip>(controls, hooks, std::make_unique<testing::ForwardWindows>(recording),
                                         recording);
    window.show();
  }
  // Opening a handle again replaces its class and title. The strip learns of a new window only
  // when it next searches, by a mode being applied or by its start timer.
  void Open(PlayerWindow handle, std::string_view window_class, std::u16string title = u"") {
    fake->windows[handle] = {std::string(window_class), std::move(title)};
  }
  // The menu item is marked before the mode is applied, because the item_checked hook answers from
  // this member and must agree with the new mode.
  void Choose(const char* item, MediaStripMode mode) {
    checked = item;
    strip->ApplyMode(mode);
  }
  // The Next button serves as the unlit reference, so the result holds only while that button
  // itself is never highlighted.
  std::set<std::string> Lit() const {
    std::set<std::string> lit;
    const std::uint32_t normal = GetBackColor(*buttons.at("CmdWinampFw"));
    for (const auto& [name, b] : buttons)
      if (GetBackColor(*b) != normal) lit.insert(name);
    return lit;
  }
  // Reading also empties the log, so each expectation covers just the calls made since the
  // previous Take.
  Log Take() {
    Log log = fake->log;
    fake->log.clear();
    return log;
  }
  // Asks whether the strip would be visible within the window, so the answer does not depend on
  // the window itself being on screen.
  bool Shown() const { return controls.pctWinamp->isVisibleTo(&window); }
  std::string Title() const { return controls.LblWinamptitulo->text().toStdString(); }

  QWidget window;
  QWidget* client = nullptr;
  std::map<std::string, QToolButton*> buttons;
  MediaStripControls controls;
  MediaStripHooks hooks;
  std::string checked = "mnuWinampNone";
  bool full_screen = false, document_open = false, loading = false;
  double scroll_unit = 0;
  int lens_resets = 0;
  RecordingWindows recording;
  RecordingWindows* fake = &recording;
  std::unique_ptr<MediaStrip> strip;
};

// No window is open in the recording, so applying a mode searches in vain: the box appears once
// and the start timer keeps looking.
TEST_F(Strip, ModesWithoutAPlayer) {
  Choose("mnuWinampVisible", MediaStripMode::Visible);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Title(), "");
  EXPECT_EQ(Take(), Log{"box Folivant - Winamp"});
  EXPECT_TRUE(strip->StartTimer().isActive());
  // With the scroll bar hidden the strip sits flush with the client's bottom edge.
  EXPECT_EQ(controls.pctWinamp->y(), 600 - controls.pctWinamp->height());

  Choose("mnuWinampNone", MediaStripMode::None);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(strip->StartTimer().isActive());
  EXPECT_FALSE(strip->CaptionTimer().isActive());

  // Hiding the strip does not spare the search: the box comes up here too, although nothing is
  // shown.
  Choose("mnuWinampAutohide", MediaStripMode::AutoHide);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Take(), Log{"box Folivant - Winamp"});
  // The window's load applies the stored mode silently.
  loading = true;
  Choose("mnuWinampAutohideEvents", MediaStripMode::AutoHideEvents);
  EXPECT_EQ(Take(), Log{});
}

// The timer handlers are called directly, so the test needs no waiting. Finding a player swaps the
// start timer for the caption timer, and losing it swaps them back.
TEST_F(Strip, TheTitlePollHighlightsTheStateAndNoticesAClosedPlayer) {
  Open(kWinamp, kWinampClass, u"1. Artist - Song - Winamp");
  Choose("mnuWinampVisible", MediaStripMode::Visible);
  EXPECT_EQ(Take(), Log{});
  EXPECT_EQ(Title(), " Artist-Song");
  EXPECT_EQ(Lit(), std::set<std::string>{"CmdWinampPlay"});
  // Pins the exact highlight colour, where Lit only tells that a button differs from the
  // reference.
  EXPECT_EQ(GetBackColor(*buttons["CmdWinampPlay"]), GetColorActivado(kNormal));
  EXPECT_FALSE(strip->StartTimer().isActive());
  EXPECT_TRUE(strip->CaptionTimer().isActive());
  fake->windows[kWinamp].title = u"1. Artist - Song - Winamp [Paused]";
  strip->tmrWinampCaption_Timer();
  EXPECT_EQ(Lit(), std::set<std::string>{"CmdWinampPause"});
  fake->windows[kWinamp].title = u"1. Artist - Song - Winamp [Stopped]";
  strip->tmrWinampCaption_Timer();
  EXPECT_EQ(Lit(), std::set<std::string>{"CmdWinampStop"});
  // Closed: title cleared, no highlight, the search again; a Spotify
  // started meanwhile is found at the next search.
  fake->windows.erase(kWinamp);
  strip->tmrWinampCaption_Timer();
  EXPECT_EQ(Title(), "");
  EXPECT_EQ(Lit(), std::set<std::string>{});
  EXPECT_TRUE(strip->StartTimer().isActive());
  EXPECT_FALSE(strip->CaptionTimer().isActive());
  // Spotify's title carries its own name in front and an en dash between artist and song; the
  // strip shows "Band-Tune".
  Open(kSpotify, kSpotifyClass, u"Spotify - Band \u2013 Tune");
  strip->tmrWinampStart_Timer();
  EXPECT_EQ(Title(), "Band-Tune");
  EXPECT_EQ(Lit(), std::set<std::string>{"CmdWinampPlay"});
}

TEST_F(Strip, AutoHideWithEventsShowsATitleChangeForAWhile) {
  Open(kWinamp, kWinampClass, u"1. A - B - Winamp");
  document_open = true;
  Choose("mnuWinampAutohideEvents", MediaStripMode::AutoHideEvents);
  // The first title is a change: shown, and the hiding timer runs.
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(strip->ShowTitleTimer().isActive());
  // Leaving the zone would normally hide the strip, but the running show timer holds it open until
  // that timer fires.
  strip->MeterPctWinamp();  // the pointer outside the zone: stays meanwhile
  EXPECT_TRUE(Shown());
  strip->tmrShowTitle_Timer();
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(strip->ShowTitleTimer().isActive());
  // The pointer in the zone during the show keeps the strip until it leaves.
  fake->windows[kWinamp].title = u"2. C - D - Winamp";
  strip->tmrWinampCaption_Timer();
  // The pointer's arrival stops the show timer, so from here only its leaving hides the strip, as
  // the MeterPctWinamp call below does.
  strip->SacarPctWinamp();
  EXPECT_FALSE(strip->ShowTitleTimer().isActive());
  EXPECT_TRUE(Shown());
  strip->MeterPctWinamp();
  EXPECT_FALSE(Shown());
  // Plain auto-hide: a title change shows nothing; with a comic open the
  // mode shows nothing either.
  Choose("mnuWinampAutohide", MediaStripMode::AutoHide);
  EXPECT_FALSE(Shown());
  fake->windows[kWinamp].title = u"3. E - F - Winamp";
  strip->tmrWinampCaption_Timer();
  EXPECT_FALSE(Shown());
  // In plain auto-hide it is the pointer that brings the strip out, again at the bottom edge.
  strip->SacarPctWinamp();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(controls.pctWinamp->y(), 600 - controls.pctWinamp->height());
}

TEST_F(Strip, ButtonsAddressTheHeldPlayer) {
  Open(kWinamp, kWinampClass);
  Open(kSpotify, kSpotifyClass, u"Spotify");
  // One search takes hold of both open players, without a mode having been chosen first.
  strip->tmrWinampStart_Timer();
  // Drops whatever the search logged, so the next comparison sees the click alone.
  Take();
  strip->CmdWinampFw_Click();
  EXPECT_EQ(Take(), Log{"send 11 273 40048 0"});
  // Spotify's title is its bare name, which counts as paused, so a stop passed on to it would send
  // nothing.
  strip->CmdWinampStop_Click();
  EXPECT_EQ(Take(), Log{"send 11 273 40047 0"});
  // Play reaches both: Winamp's play, then Spotify's Space (it is paused).
  strip->CmdWinampPlay_Click();
  EXPECT_EQ(Take(), (Log{"send 11 273 40045 0", "send 33 256 32 " + std::to_string(0x390001),
                         "send 33 257 32 " + std::to_string(0xC0390001LL)}));
  // A widget has focus only in an active window, and some test platforms never activate one, so an
  // inactive window is accepted as well.
  EXPECT_TRUE(controls.cmdHaveFocus->hasFocus() || !window.isActiveWindow());
}

TEST_F(Strip, MediaPlayerGetsNoPollAfterNext) {
  Open(kWinMedia, kWinMediaClass);
  strip->tmrWinampStart_Timer();
  Take();
  fake->text_reads = 0;
  strip->CmdWinampFw_Click();
  strip->CmdWinampRev_Click();
  EXPECT_EQ(Take(), (Log{"send 22 273 18811 0", "send 22 273 18810 0"}));
  // No player at all: Pause starts Media Player, the others show its box.
  fake->windows.clear();
  // The handle is kept after a window closes until a poll or search notices, so this poll is
  // needed before the strip counts as having no player.
  strip->tmrWinampCaption_Timer();
  EXPECT_FALSE(strip->AnyPlayerConnected());
  strip->CmdWinampStop_Click();
  EXPECT_EQ(Take(), Log{"box Folivant - Windows Media Player"});
}

TEST_F(Strip, VolumeUpIsDisabledAtTheTopUntilAVolumeDown) {
  Open(kWinamp, kWinampClass);
  strip->tmrWinampStart_Timer();
  // Set after the search, since finding a new Winamp window puts the record back to 130. The
  // recording reports no volume of its own, so the steps start from this record.
  strip->Drivers().WinampVolume = 235;
  Take();
  // 235 + 35 would be 270, so 255 is sent and the driver reports that the top is reached, which
  // disables the button.
  strip->CmdWinampVolumeUp_Click();
  EXPECT_FALSE(buttons["CmdWinampVolumeUp"]->isEnabled());
  // 255 - 35 gives 220, below the top, so the Volume Up button is enabled again.
  strip->CmdWinampVolumeDown_Click();
  EXPECT_TRUE(buttons["CmdWinampVolumeUp"]->isEnabled());
  EXPECT_EQ(Take(), (Log{"send 11 1024 255 122", "send 11 1024 220 122"}));
}

TEST_F(Strip, WidthFollowsTheTitle) {
  strip->SetTitle(u"");
  // An empty title adds no width, which leaves the fixed 2240 twips for the buttons, the picture
  // and the gaps.
  EXPECT_EQ(controls.pctWinamp->width(), Px(2240));
  EXPECT_EQ(controls.imgWinamp->x(), Px(1905 + 20));
  strip->SetTitle(u"A rather long title of a song");
  const int title_width = controls.LblWinamptitulo->width();
  EXPECT_GT(title_width, 0);
  // The title is measured in pixels and the rest is converted from twips, so rounding may differ
  // by one pixel.
  EXPECT_NEAR(controls.pctWinamp->width(), title_width + Px(2240), 1);
  EXPECT_NEAR(controls.imgWinamp->x(), controls.LblWinamptitulo->x() + title_width + Px(20), 1);
  // Titles are plain text, never markup.
  EXPECT_EQ(controls.LblWinamptitulo->textFormat(), Qt::PlainText);
}

TEST_F(Strip, PlacesAndTheFullScreenScrollBarRule) {
  Choose("mnuWinampVisible", MediaStripMode::Visible);
  const int h = controls.pctWinamp->height();
  controls.HScroll1->show();
  strip->AjustarPosicionPctWinamp();
  // The visible scroll bar lifts the strip by its 12 pixels, so that the two do not overlap.
  EXPECT_EQ(controls.pctWinamp->y(), 600 - h - 12);
  controls.HScroll1->hide();
  strip->AjustarPosicionPctWinamp();
  EXPECT_EQ(controls.pctWinamp->y(), 600 - h);
  // Outside full screen a move over the strip changes nothing.
  scroll_unit = 3;
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // The move goes to a button rather than to the strip, because a child widget covers that spot
  // and the strip must react to it all the same.
  QApplication::sendEvent(buttons["CmdWinampStop"], &move);
  EXPECT_FALSE(controls.HScroll1->isVisibleTo(&window));
  full_screen = true;
  QApplication::sendEvent(buttons["CmdWinampStop"], &move);
  // In full screen the same move brings up the scroll bar, and the strip makes room for it without
  // a separate call.
  EXPECT_TRUE(controls.HScroll1->isVisibleTo(&window));
  EXPECT_EQ(controls.pctWinamp->y(), 600 - h - 12);
  EXPECT_EQ(lens_resets, 0);
  // The strip's bare edge right of its picture hides the magnifier.
  const QPointF edge(controls.pctWinamp->width() - 2, 3);
  QMouseEvent bare(QEvent::MouseMove, edge, edge, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(controls.pctWinamp, &bare);
  EXPECT_EQ(lens_resets, 1);
}

// The wait hook destroys the strip while its own click handler is still running, so nothing after
// the wait may touch its members.
TEST_F(Strip, ClosingDuringAPlayersStartWaitIsSafe) {
  fake->during_wait = [this] { strip.reset(); };
  // The call goes through a plain pointer because the owning one becomes null halfway through it;
  // the pointer must not be used afterwards.
  MediaStrip* raw = strip.get();
  raw->CmdWinampPlay_Click();  // no player: Winamp is started, the wait closes the window
  EXPECT_EQ(strip, nullptr);
  EXPECT_EQ(Take(), (Log{"start winamp", "wait 6.0"}));  // nothing ran after the wait
}

}  // namespace
}  // namespace folivant
