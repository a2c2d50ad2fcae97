// Players that send their properties with types MPRIS does not give them,
// or with absurd sizes: each such value is taken as absent, the layer goes
// on with the rest and the viewer never crashes.
#include <QCoreApplication>
#include <QDBusMessage>
#include <QTest>
#include <gtest/gtest.h>

#include "media/mpris_windows.h"
#include "tests/media/private_bus.h"
#include "tests/support/posted_events.h"

namespace folivant {
namespace {

using testing::FakePlayer;
using testing::PrivateBus;

const QString kMpv = "org.mpris.MediaPlayer2.mpv";

std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// The players here answer, only with odd or huge values: the layer's calls
// wait for them as long as a loaded machine may need to make and read a
// large answer, instead of the half second after which a real player is
// taken as hanging.
MprisConfig PatientConfig() {
  MprisConfig config = DefaultMprisConfig();
  config.call_timeout_ms = 20000;
  return config;
}

struct HostilePlayer : ::testing::Test {
  void SetUp() override {
    if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not installed";
  }
  // Waits until the player has handled everything the layer sent it before
  // and the layer has taken in what the player sent back: one call on the
  // layer's own connection, whose answer comes after them, then the events
  // the connection queued for the layer before that answer.
  void RoundTrip() {
    const QDBusMessage get =
        QDBusMessage::createMethodCall(kMpv, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "Get")
        << QString("org.mpris.MediaPlayer2.Player") << QString("Position");
    bus.Connection().call(get, QDBus::Block, 5000);
    ASSERT_TRUE(testing::RunEventsPostedSoFar());
  }
  PrivateBus bus;
};

// Every value the layer reads, sent with a wrong type. The player starts
// paused at volume 0.3 with track 3, "Artist" and "Song"; the test reads
// the title, steps the volume up and toggles the pause.
TEST_F(HostilePlayer, AValueOfAnotherTypeIsAbsent) {
  struct Case {
    const char* wrong;
    const char16_t* title_before;  // from the answer to GetAll
    const char* volume_set;        // what a step up from the known volume sets
    const char16_t* title_after;   // after the pause toggled, from the announcement
  };
  const Case cases[] = {
      // Metadata itself: the song stays unknown, the rest is read.
      {"Metadata=ints", u"Winamp [Paused]", "Volume 0.400", u"Winamp"},
      {"Metadata=string-map", u"Winamp [Paused]", "Volume 0.400", u"Winamp"},
      {"Metadata=strings", u"Winamp [Paused]", "Volume 0.400", u"Winamp"},
      {"Metadata=string", u"Winamp [Paused]", "Volume 0.400", u"Winamp"},
      // One field of the metadata: that field alone is missing.
      {"xesam:title=int", u"3. Artist - Winamp [Paused]", "Volume 0.400", u"3. Artist - Winamp"},
      {"xesam:title=strings", u"3. Artist - Winamp [Paused]", "Volume 0.400", u"3. Artist - Winamp"},
      {"xesam:title=map", u"3. Artist - Winamp [Paused]", "Volume 0.400", u"3. Artist - Winamp"},
      {"xesam:artist=ints", u"3. Song - Winamp [Paused]", "Volume 0.400", u"3. Song - Winamp"},
      {"xesam:artist=map", u"3. Song - Winamp [Paused]", "Volume 0.400", u"3. Song - Winamp"},
      {"xesam:artist=int", u"3. Song - Winamp [Paused]", "Volume 0.400", u"3. Song - Winamp"},
      {"xesam:trackNumber=string", u"1. Artist - Song - Winamp [Paused]", "Volume 0.400",
       u"1. Artist - Song - Winamp"},
      {"xesam:trackNumber=double", u"1. Artist - Song - Winamp [Paused]", "Volume 0.400",
       u"1. Artist - Song - Winamp"},
      {"xesam:trackNumber=map", u"1. Artist - Song - Winamp [Paused]", "Volume 0.400",
       u"1. Artist - Song - Winamp"},
      // The status: never known, so never a marker.
      {"PlaybackStatus=strings", u"3. Artist - Song - Winamp", "Volume 0.400", u"3. Artist - Song - Winamp"},
      {"PlaybackStatus=int", u"3. Artist - Song - Winamp", "Volume 0.400", u"3. Artist - Song - Winamp"},
      {"PlaybackStatus=ints", u"3. Artist - Song - Winamp", "Volume 0.400", u"3. Artist - Song - Winamp"},
      // The volume: unknown, so a step starts from the middle.
      {"Volume=string", u"3. Artist - Song - Winamp [Paused]", "Volume 0.600", u"3. Artist - Song - Winamp"},
      {"Volume=int", u"3. Artist - Song - Winamp [Paused]", "Volume 0.600", u"3. Artist - Song - Winamp"},
      {"Volume=map", u"3. Artist - Song - Winamp [Paused]", "Volume 0.600", u"3. Artist - Song - Winamp"},
      // Position is not read: whatever it holds changes nothing.
      {"Position=map", u"3. Artist - Song - Winamp [Paused]", "Volume 0.400", u"3. Artist - Song - Winamp"},
      {"Position=ints", u"3. Artist - Song - Winamp [Paused]", "Volume 0.400", u"3. Artist - Song - Winamp"},
      // The whole answer to GetAll: nothing is known until an announcement.
      {"GetAll=ints", u"Winamp", "Volume 0.600", u"3. Artist - Song - Winamp"},
      // The announcement's own parts: a signal of the wrong shape is ignored
      // whole, but an invalidated list of the wrong type costs only itself.
      {"signal-interface=int", u"3. Artist - Song - Winamp [Paused]", "Volume 0.400",
       u"3. Artist - Song - Winamp [Paused]"},
      {"signal-changed=ints", u"3. Artist - Song - Winamp [Paused]", "Volume 0.400",
       u"3. Artist - Song - Winamp [Paused]"},
      {"signal-changed=strings", u"3. Artist - Song - Winamp [Paused]", "Volume 0.400",
       u"3. Artist - Song - Winamp [Paused]"},
      {"signal-invalidated=map", u"3. Artist - Song - Winamp [Paused]", "Volume 0.400",
       u"3. Artist - Song - Winamp"},
      {"signal-invalidated=ints", u"3. Artist - Song - Winamp [Paused]", "Volume 0.400",
       u"3. Artist - Song - Winamp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrong);
    FakePlayer player(bus, kMpv,
                      {"--title", "Song", "--artist", "Artist", "--track", "3", "--status", "Paused", "--volume", "0.3",
                       "--wrong", c.wrong});
    ASSERT_TRUE(player.Ready());
    MprisWindows layer(bus.Connection(), PatientConfig());
    PlayerWindow window = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = layer.FindWindow(kWinampClass)) != 0; }, 5000));
    RoundTrip();
    EXPECT_EQ(Utf8(layer.GetWindowText(window)), Utf8(c.title_before));

    layer.SendMessage(window, kWmCommand, kWinMediaVolumeUp, 0);
    RoundTrip();
    EXPECT_TRUE(player.Calls().contains(c.volume_set)) << player.Calls().join(' ').toStdString();

    layer.SendMessage(window, kWmCommand, kWinampPause, 0);
    RoundTrip();
    EXPECT_EQ(Utf8(layer.GetWindowText(window)), Utf8(c.title_after));
    EXPECT_TRUE(layer.IsWindow(window));
  }
}

// A player that lists tens of thousands of artists: the list is not read,
// the rest of its metadata is.
TEST_F(HostilePlayer, AnOversizedArtistListIsIgnored) {
  FakePlayer player(bus, kMpv, {"--title", "Song", "--artist", "Artist", "--artist-count", "20000", "--track", "3"});
  ASSERT_TRUE(player.Ready());
  MprisWindows layer(bus.Connection(), PatientConfig());
  PlayerWindow window = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (window = layer.FindWindow(kWinampClass)) != 0; }, 5000));
  RoundTrip();
  EXPECT_EQ(Utf8(layer.GetWindowText(window)), "3. Song - Winamp");
}

}  // namespace
}  // namespace folivant
