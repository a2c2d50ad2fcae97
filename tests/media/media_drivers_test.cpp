#include "media/media_drivers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/media/recording_windows.h"

namespace folivant {
namespace {

using testing::RecordingWindows;
using Log = std::vector<std::string>;

constexpr PlayerWindow kWinamp = 11, kWinMedia = 22, kSpotify = 33;

std::string Cmd(PlayerWindow window, std::uint64_t id) {
  return "send " + std::to_string(window) + " 273 " + std::to_string(id) + " 0";
}
std::string Volume(int value) { return "send 11 1024 " + std::to_string(value) + " 122"; }

struct Drivers : ::testing::Test {
  RecordingWindows fake;
  MediaDrivers drivers{fake, fake};
  void Open(PlayerWindow handle, std::string_view window_class, std::u16string title = u"") {
    fake.windows[handle] = {std::string(window_class), std::move(title)};
  }
  Log Take() {
    Log log = fake.log;
    fake.log.clear();
    return log;
  }
};

TEST_F(Drivers, EachCommandReachesItsPlayerAsTheTablesSay) {
  Open(kWinamp, kWinampClass);
  Open(kWinMedia, kWinMediaClass);
  Open(kSpotify, kSpotifyClass, u"Artist - Song");
  ASSERT_TRUE(drivers.FindWinamp());
  ASSERT_TRUE(drivers.FindWinMedia());
  ASSERT_TRUE(drivers.FindSpotify());
  struct Case {
    void (*run)(MediaDrivers&);
    Log expected;
  };
  const std::string ctrl_down = "key 17 29 0", ctrl_up = "key 17 29 2";
  const Case cases[] = {
      {[](MediaDrivers& d) { d.WinampNext(); }, {Cmd(kWinamp, 40048)}},
      {[](MediaDrivers& d) { d.WinampPrevious(); }, {Cmd(kWinamp, 40044)}},
      {[](MediaDrivers& d) { d.WinampPlay(); }, {Cmd(kWinamp, 40045)}},
      {[](MediaDrivers& d) { d.WinampPause(); }, {Cmd(kWinamp, 40046)}},
      {[](MediaDrivers& d) { d.WinampStop(); }, {Cmd(kWinamp, 40047)}},
      {[](MediaDrivers& d) { d.WinMediaNext(); }, {Cmd(kWinMedia, 18811)}},
      {[](MediaDrivers& d) { d.WinMediaPrevious(); }, {Cmd(kWinMedia, 18810)}},
      {[](MediaDrivers& d) { d.WinMediaPlayPause(); }, {Cmd(kWinMedia, 18808)}},
      {[](MediaDrivers& d) { d.WinMediaStop(); }, {Cmd(kWinMedia, 18809)}},
      {[](MediaDrivers& d) { d.WinMediaVolumeUp(); }, {Cmd(kWinMedia, 18815)}},
      {[](MediaDrivers& d) { d.WinMediaVolumeDown(); }, {Cmd(kWinMedia, 18816)}},
      // Key messages: repeat count 1 and the scan code in bits 16-23; the
      // release adds bits 30 and 31. Ctrl goes down before and up after.
      {[](MediaDrivers& d) { d.SpotifyNext(); },
       {ctrl_down, "send 33 256 39 " + std::to_string(0x4D0001), "send 33 257 39 " + std::to_string(0xC04D0001LL),
        ctrl_up}},
      {[](MediaDrivers& d) { d.SpotifyPrevious(); },
       {ctrl_down, "send 33 256 37 " + std::to_string(0x4B0001), "send 33 257 37 " + std::to_string(0xC04B0001LL),
        ctrl_up}},
      {[](MediaDrivers& d) { d.SpotifyVolumeUp(); },
       {ctrl_down, "send 33 256 38 " + std::to_string(0x480001), "send 33 257 38 " + std::to_string(0xC0480001LL),
        ctrl_up}},
      {[](MediaDrivers& d) { d.SpotifyVolumeDown(); },
       {ctrl_down, "send 33 256 40 " + std::to_string(0x500001), "send 33 257 40 " + std::to_string(0xC0500001LL),
        ctrl_up}},
      {[](MediaDrivers& d) { d.SpotifyPlayPause(); },
       {"send 33 256 32 " + std::to_string(0x390001), "send 33 257 32 " + std::to_string(0xC0390001LL)}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    cases[i].run(drivers);
    EXPECT_EQ(Take(), cases[i].expected);
  }
}

TEST_F(Drivers, WinampVolumeStepsByThirtyFiveBetweenItsBounds) {
  Open(kWinamp, kWinampClass);
  ASSERT_TRUE(drivers.FindWinamp());
  EXPECT_EQ(drivers.WinampVolume, 130);
  const bool up[] = {drivers.WinampVolumeUp(), drivers.WinampVolumeUp(), drivers.WinampVolumeUp(),
                     drivers.WinampVolumeUp(), drivers.WinampVolumeUp()};
  EXPECT_EQ(Take(), (Log{Volume(165), Volume(200), Volume(235), Volume(255)}));
  EXPECT_EQ(std::vector<bool>(std::begin(up), std::end(up)), (std::vector<bool>{true, true, true, false, false}));
  Log expected;
  for (int v : {220, 185, 150, 115, 80, 45, 10, 0}) expected.push_back(Volume(v));
  bool last = true;
  for (int i = 0; i < 8; ++i) last = drivers.WinampVolumeDown();
  EXPECT_FALSE(last);
  EXPECT_FALSE(drivers.WinampVolumeDown());  // at 0: nothing sent
  EXPECT_EQ(Take(), expected);
}

// A player that reports its volume is stepped from there, not from the
// program's record of 130: one at its full volume stays there on a step up.
TEST_F(Drivers, WinampVolumeStepsFromTheVolumeThePlayerReports) {
  struct Case {
    int reported;
    bool up;
    Log sent;
    bool result;
  };
  const Case cases[] = {
      {255, true, {}, false},             // full: nothing to raise
      {250, true, {Volume(255)}, false},  // up to the top
      {0, false, {}, false},              // silent: nothing to lower
      {60, false, {Volume(25)}, true},    // below the record's 130: lowered from 60
      {200, false, {Volume(165)}, true},  // above it: lowered from 200
      {20, true, {Volume(55)}, true},
  };
  Open(kWinamp, kWinampClass);
  ASSERT_TRUE(drivers.FindWinamp());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reported) + (c.up ? " up" : " down"));
    fake.volumes[kWinamp] = c.reported;
    const bool result = c.up ? drivers.WinampVolumeUp() : drivers.WinampVolumeDown();
    EXPECT_EQ(Take(), c.sent);
    EXPECT_EQ(result, c.result);
  }
  // A player that stops reporting leaves the record where the last step put it.
  fake.volumes.erase(kWinamp);
  EXPECT_TRUE(drivers.WinampVolumeUp());
  EXPECT_EQ(Take(), (Log{Volume(90)}));
}

TEST_F(Drivers, AClosedPlayerKeepsItsHandleUntilTheNextFind) {
  Open(kWinamp, kWinampClass);
  ASSERT_TRUE(drivers.FindWinamp());
  drivers.WinampVolumeUp();
  fake.windows.erase(kWinamp);
  EXPECT_TRUE(drivers.IsWinampConnected());
  drivers.WinampNext();
  EXPECT_TRUE(drivers.WinampVolumeUp());  // the box, and True all the same
  EXPECT_EQ(Take(), (Log{Volume(165), "box Folivant - Winamp", "box Folivant - Winamp"}));
  EXPECT_TRUE(drivers.IsWinampConnected());
  EXPECT_FALSE(drivers.FindWinamp());
  EXPECT_FALSE(drivers.IsWinampConnected());
  // The same window found again keeps the volume; a restarted one starts over.
  Open(kWinamp + 1, kWinampClass);
  ASSERT_TRUE(drivers.FindWinamp());
  drivers.WinampVolumeUp();
  EXPECT_TRUE(drivers.FindWinamp());
  EXPECT_EQ(drivers.WinampVolume, 165);
  fake.windows.erase(kWinamp + 1);
  Open(kWinamp + 2, kWinampClass);
  EXPECT_TRUE(drivers.FindWinamp());
  EXPECT_EQ(drivers.WinampWindow, kWinamp + 2);
  EXPECT_EQ(drivers.WinampVolume, 130);
}

TEST_F(Drivers, OnlyAFailingMediaVolumeDownLetsGoOfItsWindow) {
  Open(kWinMedia, kWinMediaClass);
  ASSERT_TRUE(drivers.FindWinMedia());
  fake.windows.erase(kWinMedia);
  EXPECT_TRUE(drivers.WinMediaVolumeUp());
  EXPECT_TRUE(drivers.IsWinMediaConnected());
  EXPECT_TRUE(drivers.WinMediaVolumeDown());
  EXPECT_FALSE(drivers.IsWinMediaConnected());
  EXPECT_EQ(Take(), (Log{"box Folivant - Windows Media Player", "box Folivant - Windows Media Player"}));
}

TEST_F(Drivers, PlayStartsAPlayerWhenNoneIsHeld) {
  // Not installed: no wait, the box at once.
  fake.shell_result = kShellFileNotFound;
  drivers.WinampPlay();
  EXPECT_EQ(Take(), (Log{"start winamp", "box Folivant - Winamp"}));
  // Running already but not held: the start and the wait all the same.
  fake.shell_result = kShellStarted;
  Open(kWinamp, kWinampClass);
  drivers.WinampPlay();
  EXPECT_EQ(Take(), (Log{"start winamp", "wait 6.0", Cmd(kWinamp, 40045)}));
  // Media Player's start is never judged by its result: the wait, then a
  // find decides.
  fake.shell_result = kShellFileNotFound;
  drivers.WinMediaPlayPause();
  EXPECT_EQ(Take(), (Log{"start wmplayer", "wait 6.0", "box Folivant - Windows Media Player"}));
  fake.shell_result = kShellStarted;
  fake.opens["wmplayer"] = {kWinMedia, std::string(kWinMediaClass)};
  drivers.WinMediaPlayPause();
  EXPECT_EQ(Take(), (Log{"start wmplayer", "wait 6.0", Cmd(kWinMedia, 18808)}));
}

// A start the reader gave up (Escape while the player was looked for)
// neither waits nor says anything, whichever player it was, and the next
// play starts as usual.
TEST_F(Drivers, APlayGivenUpWhileThePlayerIsLookedForDoesNothingMore) {
  fake.shell_result = kShellGivenUp;
  drivers.WinampPlay();
  EXPECT_EQ(Take(), (Log{"start winamp"}));
  drivers.WinMediaPlayPause();
  EXPECT_EQ(Take(), (Log{"start wmplayer"}));
  fake.shell_result = kShellFileNotFound;
  drivers.WinampPlay();
  EXPECT_EQ(Take(), (Log{"start winamp", "box Folivant - Winamp"}));
}

TEST(DriversLifetime, GoingAwayDuringTheStartWaitEndsThePlayQuietly) {
  RecordingWindows fake;
  auto drivers = std::make_unique<MediaDrivers>(fake, fake);
  fake.during_wait = [&] { drivers.reset(); };
  fake.opens["winamp"] = {5, std::string(kWinampClass)};
  MediaDrivers* raw = drivers.get();
  raw->WinampPlay();
  EXPECT_EQ(fake.log, (Log{"start winamp", "wait 6.0"}));
  EXPECT_EQ(drivers, nullptr);
}

// The drivers may also go while the player is looked for: the play then
// ends there, whatever the search gave.
TEST(DriversLifetime, GoingAwayDuringTheSearchEndsThePlayQuietly) {
  for (const int result : {kShellGivenUp, kShellStarted, kShellFileNotFound}) {
    SCOPED_TRACE(result);
    RecordingWindows fake;
    auto drivers = std::make_unique<MediaDrivers>(fake, fake);
    fake.during_start = [&] { drivers.reset(); };
    fake.shell_result = result;
    MediaDrivers* raw = drivers.get();
    raw->WinampPlay();
    EXPECT_EQ(fake.log, (Log{"start winamp"}));
    EXPECT_EQ(drivers, nullptr);
  }
}

TEST_F(Drivers, SpotifyPlayAndStopFollowItsTitle) {
  const Log space = {"send 33 256 32 " + std::to_string(0x390001), "send 33 257 32 " + std::to_string(0xC0390001LL)};
  // Without a window: play shows the box, stop does nothing at all.
  drivers.SpotifyStop();
  drivers.SpotifyPlay();
  EXPECT_EQ(Take(), (Log{"box Folivant - Spotify"}));
  Open(kSpotify, kSpotifyClass, u"Spotify");
  ASSERT_TRUE(drivers.FindSpotify());
  drivers.SpotifyStop();  // paused: nothing
  EXPECT_EQ(Take(), Log{});
  drivers.SpotifyPlay();  // paused: one Space
  EXPECT_EQ(Take(), space);
  fake.windows[kSpotify].title = u"Spotify - Artist \u2013 Song";
  drivers.SpotifyPlay();  // playing: nothing
  EXPECT_EQ(Take(), Log{});
  drivers.SpotifyStop();
  EXPECT_EQ(Take(), space);
  fake.windows[kSpotify].title = u"";
  drivers.SpotifyStop();  // an empty title is not "Spotify": Space
  drivers.SpotifyPlay();
  EXPECT_EQ(Take(), (Log{space[0], space[1], space[0], space[1]}));
}

struct RecordingLabel final : TitleLabel {
  void SetCaption(const std::u16string& caption) override { captions.push_back(caption); }
  std::vector<std::u16string> captions;
};

TEST_F(Drivers, TitleReadersReportChangesOnly) {
  RecordingLabel label;
  bool connected = false;
  int state = 99;
  Open(kWinamp, kWinampClass, u"12. Artist - Song - Winamp [Paused]");
  ASSERT_TRUE(drivers.FindWinamp());
  EXPECT_TRUE(drivers.ReadWinampTitle(label, connected, state));
  EXPECT_TRUE(connected);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(label.captions, (std::vector<std::u16string>{u" Artist-Song"}));
  state = 99;
  const int reads = fake.text_reads;
  EXPECT_FALSE(drivers.ReadWinampTitle(label, connected, state));
  EXPECT_EQ(fake.text_reads, reads + 1);
  EXPECT_EQ(state, 99);
  EXPECT_EQ(label.captions.size(), 1u);
  // An empty text after a title: a change, state -1, empty caption.
  fake.windows[kWinamp].title = u"";
  EXPECT_TRUE(drivers.ReadWinampTitle(label, connected, state));
  EXPECT_EQ(state, -1);
  EXPECT_EQ(label.captions.back(), u"");
  // Gone with a title shown: cleared once, then left alone.
  fake.windows[kWinamp].title = u"1. A - B - Winamp";
  drivers.ReadWinampTitle(label, connected, state);
  fake.windows.erase(kWinamp);
  label.captions.clear();
  EXPECT_FALSE(drivers.ReadWinampTitle(label, connected, state));
  EXPECT_FALSE(connected);
  EXPECT_FALSE(drivers.IsWinampConnected());
  EXPECT_FALSE(drivers.ReadWinampTitle(label, connected, state));
  EXPECT_EQ(label.captions, (std::vector<std::u16string>{u""}));
  // Back with the same title: a change again.
  Open(kWinamp, kWinampClass, u"1. A - B - Winamp");
  drivers.FindWinamp();
  EXPECT_TRUE(drivers.ReadWinampTitle(label, connected, state));

  Open(kSpotify, kSpotifyClass, u"Spotify");
  drivers.FindSpotify();
  label.captions.clear();
  EXPECT_TRUE(drivers.ReadSpotifyTitle(label, connected, state));
  EXPECT_EQ(state, 2);
  fake.windows[kSpotify].title = u"Spotify - Artist \u2013 Song";
  EXPECT_TRUE(drivers.ReadSpotifyTitle(label, connected, state));
  EXPECT_EQ(state, 0);
  EXPECT_EQ(label.captions, (std::vector<std::u16string>{u"", u"Artist-Song"}));

  Open(kWinMedia, kWinMediaClass, u"Windows Media Player");
  drivers.FindWinMedia();
  for (int i = 0; i < 2; ++i) {
    label.captions.clear();
    state = 5;
    EXPECT_FALSE(drivers.ReadWinMediaState(label, connected, state));
    EXPECT_TRUE(connected);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(label.captions, (std::vector<std::u16string>{u""}));
  }
}

}  // namespace
}  // namespace folivant
