// The MPRIS layer against the fake player on a private bus: finding, the
// composed titles, the commands, and the faults of real players (one that
// hangs, one that quits, one that comes back under a new name).
#include "media/mpris_windows.h"

#include <QElapsedTimer>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "media/media_drivers.h"
#include "tests/media/private_bus.h"
#include "tests/media/recording_windows.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::FakePlayer;
using testing::PrivateBus;

const QString kMpv = "org.mpris.MediaPlayer2.mpv";

struct Mpris : ::testing::Test {
  void SetUp() override {
    if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not installed";
  }
  std::unique_ptr<MprisWindows> Layer() {
    return std::make_unique<MprisWindows>(bus.Connection(), DefaultMprisConfig());
  }
  // Zero when no player of that class shows up in time; every caller asserts
  // the window it gets.
  static PlayerWindow WaitFind(MprisWindows& layer, std::string_view window_class) {
    PlayerWindow found = 0;
    if (!QTest::qWaitFor([&] { return (found = layer.FindWindow(window_class)) != 0; }, 5000)) return 0;
    return found;
  }
  PrivateBus bus;
};

TEST_F(Mpris, FindsAPlayerByItsClassAndComposesItsTitle) {
  FakePlayer player(bus, kMpv, {"--title", "Song", "--artist", "Artist", "--track", "3"});
  ASSERT_TRUE(player.Ready());
  auto layer = Layer();
  EXPECT_EQ(layer->FindWindow(kSpotifyClass), 0u);
  const PlayerWindow window = WaitFind(*layer, kWinampClass);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(layer->FindWindow(kWinampClass), window);  // the same player, the same window
  EXPECT_EQ(layer->FindWindow(kWinMediaClass), 0u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return layer->GetWindowText(window) == u"3. Artist - Song - Winamp"; }, 5000));

  // Winamp's pause toggles; the title follows the player's announcement.
  layer->SendMessage(window, kWmCommand, kWinampPause, 0);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return layer->GetWindowText(window) == u"3. Artist - Song - Winamp [Paused]"; }, 5000));
  layer->SendMessage(window, kWmUser, 165, kWinampSetVolume);
  layer->SendMessage(window, kWmCommand, kWinampStop, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return player.Calls().contains("Stop"); }, 5000));
  EXPECT_TRUE(player.Calls().contains("Volume 0.647"));

  // A steady title is read from what the player announced: no call. A Stop
  // sent after the reads marks their end: the player gets one sender's
  // calls in order, so any call a read made would come before it.
  const int calls = player.Calls().size();
  const qsizetype stops = player.Calls().count("Stop");
  for (int i = 0; i < 50; ++i) layer->GetWindowText(window);
  layer->SendMessage(window, kWmCommand, kWinampStop, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.Calls().count("Stop") > stops; }, 5000));
  EXPECT_EQ(player.Calls().value(calls), "Stop") << player.Calls().mid(calls).join(' ').toStdString();
}

TEST_F(Mpris, KeyMessagesWithCtrlBecomeTrackCommandsWithoutInjectingKeys) {
  FakePlayer player(bus, "org.mpris.MediaPlayer2.spotify", {"--title", "Song", "--artist", "Artist"});
  auto layer = Layer();
  const PlayerWindow window = WaitFind(*layer, kSpotifyClass);
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return layer->GetWindowText(window) == u"Artist - Song"; }, 5000));
  // A right arrow alone is nothing; with Ctrl held it is the next track.
  layer->SendMessage(window, kWmKeyDown, kVkRight, 0);
  layer->KeybdEvent(kVkControl, 0x1D, 0);
  layer->SendMessage(window, kWmKeyDown, kVkRight, 0);
  layer->SendMessage(window, kWmKeyUp, kVkRight, 0);
  layer->KeybdEvent(kVkControl, 0x1D, kKeyEventKeyUp);
  layer->SendMessage(window, kWmKeyDown, kVkSpace, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return player.Calls().contains("PlayPause"); }, 5000));
  EXPECT_EQ(player.Calls().filter("Next").size(), 1);
  // Paused: Spotify's window says its own name alone.
  EXPECT_TRUE(QTest::qWaitFor([&] { return layer->GetWindowText(window) == u"Spotify"; }, 5000));
}

TEST_F(Mpris, AHangingPlayerDoesNotHoldTheInterface) {
  FakePlayer player(bus, kMpv, {"--next-sleep-ms", "5000"});
  auto layer = Layer();
  const PlayerWindow window = WaitFind(*layer, kWinampClass);
  ASSERT_NE(window, 0u);
  QElapsedTimer clock;
  clock.start();
  layer->SendMessage(window, kWmCommand, kWinampNext, 0);
  layer->SendMessage(window, kWmCommand, kWinampNext, 0);
  EXPECT_TRUE(layer->IsWindow(window));
  layer->GetWindowText(window);
  // Well below the player's five seconds: nothing waited for it.
  EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(Mpris, APlayerThatQuitsAfterTheFindIsAClosedWindow) {
  auto player = std::make_unique<FakePlayer>(bus, kMpv);
  auto layer = Layer();
  testing::RecordingWindows host;
  MediaDrivers drivers(*layer, host);
  ASSERT_TRUE(QTest::qWaitFor([&] { return drivers.FindWinamp(); }, 5000));
  player.reset();
  drivers.WinampNext();  // whether or not its going is known yet: no crash, no wait
  EXPECT_TRUE(QTest::qWaitFor([&] { return !layer->IsWindow(drivers.WinampWindow); }, 5000));
  host.log.clear();
  drivers.WinampNext();
  EXPECT_EQ(host.log, std::vector<std::string>{"box Folivant - Winamp"});
  EXPECT_TRUE(drivers.IsWinampConnected());
  EXPECT_FALSE(drivers.FindWinamp());
}

TEST_F(Mpris, APlayerBackUnderANewNameIsANewWindow) {
  auto first = std::make_unique<FakePlayer>(bus, kMpv + ".instance100");
  auto layer = Layer();
  const PlayerWindow old_window = WaitFind(*layer, kWinampClass);
  ASSERT_NE(old_window, 0u);
  first.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !layer->IsWindow(old_window); }, 5000));
  FakePlayer second(bus, kMpv + ".instance200", {"--title", "Other"});
  const PlayerWindow new_window = WaitFind(*layer, kWinampClass);
  EXPECT_NE(new_window, 0u);
  EXPECT_NE(new_window, old_window);
  EXPECT_FALSE(layer->IsWindow(old_window));
  EXPECT_TRUE(QTest::qWaitFor([&] { return layer->GetWindowText(new_window) == u"1. Other - Winamp"; }, 5000));
}

TEST(MprisPrograms, StartsOnlyFixedNamesFoundOnThePath) {
  MprisConfig config = DefaultMprisConfig();
  config.programs = {{"winamp", "true"}, {"wmplayer", "folivant-no-such-player"}, {"other", "../bin/true"}};
  MprisWindows layer(QDBusConnection("none"), config);
  EXPECT_EQ(layer.ShellExecute("winamp"), kShellStarted);
  EXPECT_EQ(layer.ShellExecute("wmplayer"), kShellFileNotFound);
  EXPECT_EQ(layer.ShellExecute("other"), kShellFileNotFound);
  EXPECT_EQ(layer.ShellExecute("unknown"), kShellFileNotFound);
  EXPECT_EQ(layer.FindWindow(kWinampClass), 0u);  // no bus: no player, no error
}

// The player is found on PATH by the bytes of its folder's name, which
// need not be UTF-8, and starts from there.
TEST(MprisPrograms, APlayerInAFolderNamedInAnyBytesStarts) {
  testing::TempDir dir;
  const std::string folder = dir.File("bin\xE9");
  std::filesystem::create_directory(folder);
  const std::string started = dir.File("started");
  testing::WriteBytes(folder + "/folivant-test-player", "#!/bin/sh\ntouch '" + started + "'\n");
  std::filesystem::permissions(folder + "/folivant-test-player", std::filesystem::perms::owner_all);
  testing::ScopedEnv path("PATH", folder + ":/usr/bin:/bin");
  MprisConfig config = DefaultMprisConfig();
  config.programs = {{"winamp", "folivant-test-player"}};
  MprisWindows layer(QDBusConnection("none"), config);
  EXPECT_EQ(layer.ShellExecute("winamp"), kShellStarted);
  EXPECT_TRUE(QTest::qWaitFor([&] { return testing::Exists(started); }, 10000));
}

}  // namespace
}  // namespace folivant
