// The media strip of the real main window driving the real mpv (with its
// MPRIS plugin) on a private session bus: the strip shows what mpv plays
// with Play lit, the play-or-pause key really pauses it and lights Pause,
// the volume buttons step from mpv's own volume, and mpv's end clears the
// strip and starts the search again.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

#include "mainwindow/frm_main.h"
#include "media/media_strip.h"
#include "media/mpris_windows.h"
#include "platform/message_box.h"
#include "settings/control_colours.h"
#include "tests/mainwindow/main_window_harness.h"
#include "tests/media/private_bus.h"

namespace folivant {
namespace {

// Ten seconds of 8 kHz mono silence as a WAV file.
void WriteSilence(const QString& path) {
  const quint32 samples = 8000 * 10;
  QByteArray wav;
  const auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xFF)); };
  const auto u16 = [&](quint16 v) { for (int i = 0; i < 2; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xFF)); };
  wav.append("RIFF");
  u32(36 + samples * 2);
  wav.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  wav.append("data");
  u32(samples * 2);
  wav.append(QByteArray(static_cast<int>(samples * 2), '\0'));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(wav);
}

QString MprisPlugin() {
  for (const char* path : {"/usr/lib/mpv-mpris/mpris.so", "/etc/mpv/scripts/mpris.so"})
    if (QFile::exists(path)) return path;
  return {};
}

// mpv's bus name once its plugin has registered it.
QString MpvName(QDBusConnection& bus) {
  const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
  if (!names.isValid()) return {};
  for (const QString& name : names.value())
    if (name.startsWith("org.mpris.MediaPlayer2.mpv")) return name;
  return {};
}

// The play state as mpv itself reports it: through playerctl where it is
// installed, else over the bus.
QString MpvStatus(QDBusConnection& bus, const QString& address, const QString& name) {
  const QString playerctl = QStandardPaths::findExecutable("playerctl");
  if (!playerctl.isEmpty()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    p.setProcessEnvironment(env);
    p.start(playerctl, {"--player=" + name.mid(QString("org.mpris.MediaPlayer2.").size()), "status"});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  QDBusMessage get = QDBusMessage::createMethodCall(name, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                                                    "Get");
  get << QString("org.mpris.MediaPlayer2.Player") << QString("PlaybackStatus");
  const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
  if (reply.arguments().isEmpty()) return {};
  return reply.arguments()[0].value<QDBusVariant>().variant().toString();
}

// mpv's volume as it reports it over the bus (1.0 for its 100 %); -1 when
// it does not answer.
double MpvVolume(QDBusConnection& bus, const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(name, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                                                    "Get");
  get << QString("org.mpris.MediaPlayer2.Player") << QString("Volume");
  const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
  if (reply.arguments().isEmpty()) return -1;
  bool ok = false;
  const double volume = reply.arguments()[0].value<QDBusVariant>().variant().toDouble(&ok);
  return ok ? volume : -1;
}

TEST(MediaStripWithMpv, ShowsPausesAndLosesTheRealPlayer) {
  const QString mpv = QStandardPaths::findExecutable("mpv");
  if (mpv.isEmpty()) GTEST_SKIP() << "mpv is not installed (Debian package mpv)";
  const QString plugin = MprisPlugin();
  if (plugin.isEmpty()) GTEST_SKIP() << "mpv's MPRIS plugin is not installed (Debian package mpv-mpris)";
  testing::PrivateBus bus;
  if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not installed";
  QDBusConnection test_bus = bus.Connection();

  testing::TempDir dir;
  const QString sound = QString::fromStdString(dir.path()) + "/quiet.wav";
  WriteSilence(sound);
  QProcess player;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
  env.insert("HOME", QString::fromStdString(dir.path()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.path()) + "/config");
  player.setProcessEnvironment(env);
  player.start(mpv, {"--no-config", "--script=" + plugin, "--ao=null", "--vo=null", "--no-terminal",
                     "--loop-file=inf", "--force-media-title=Quiet Song", sound});
  ASSERT_TRUE(player.waitForStarted(5000));
  QString name;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !(name = MpvName(test_bus)).isEmpty(); }, 10000)) << "mpv never appeared";
  ASSERT_TRUE(QTest::qWaitFor([&] { return MpvStatus(test_bus, bus.address(), name) == "Playing"; }, 10000));

  ScopedPlayerWindowsFactory players([&] {
    return std::make_unique<MprisWindows>(bus.Connection(), DefaultMprisConfig());
  });
  platform::ScopedMessageBoxAnswerer boxes;
  testing::MainWindowHarness harness;
  harness.WriteConfiguration({});
  frmMain& window = harness.Open();
  window.show();
  QLabel* title = window.LblWinamptitulo;
  const auto lit = [&](const char* button) {
    return GetBackColor(*window.Button(button)) != GetBackColor(*window.Button("CmdWinampFw"));
  };

  window.Table().Click("mnuWinampVisible");
  EXPECT_TRUE(window.pctWinamp->isVisible());
  // The player is found at once or at the next search, and its title read.
  EXPECT_TRUE(QTest::qWaitFor([&] { return title->text() == " Quiet Song"; }, 10000)) << title->text().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return lit("CmdWinampPlay"); }, 5000));
  EXPECT_FALSE(lit("CmdWinampPause"));

  // The play-or-pause key (Ctrl+P): mpv plays, so it is paused.
  QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return MpvStatus(test_bus, bus.address(), name) == "Paused"; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return lit("CmdWinampPause") && !lit("CmdWinampPlay"); }, 5000));

  // Volume up with mpv at its full volume leaves it there (and the button
  // says so); volume down lowers it by one step of 35 of 255. The strip
  // sends its volume on the same connection as the test reads it, and mpv
  // answers one connection's calls in order: the reading after the click
  // comes after anything the click sent.
  ASSERT_DOUBLE_EQ(MpvVolume(test_bus, name), 1.0);
  QTest::mouseClick(window.Button("CmdWinampVolumeUp"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(MpvVolume(test_bus, name), 1.0);
  EXPECT_FALSE(window.Button("CmdWinampVolumeUp")->isEnabled());
  QTest::mouseClick(window.Button("CmdWinampVolumeDown"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(MpvVolume(test_bus, name) - 220.0 / 255.0) < 0.001; }, 5000))
      << MpvVolume(test_bus, name);
  EXPECT_TRUE(window.Button("CmdWinampVolumeUp")->isEnabled());

  // mpv ends: the title clears, nothing is lit, the search starts again.
  player.kill();
  player.waitForFinished(5000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return title->text().isEmpty(); }, 5000));
  EXPECT_FALSE(lit("CmdWinampPlay") || lit("CmdWinampPause") || lit("CmdWinampStop"));
  EXPECT_TRUE(window.Media().StartTimer().isActive());
  EXPECT_FALSE(window.Media().CaptionTimer().isActive());
  EXPECT_TRUE(boxes.shown().empty());
  harness.window.reset();
}

}  // namespace
}  // namespace folivant
