// The player a play command starts is looked for on PATH without holding
// the window: PATH's first folder is on a mount that does not answer, the
// player is in the folder after it.
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "media/media_drivers.h"
#include "media/mpris_windows.h"
#include "tests/media/recording_windows.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

class PlayerSearch : public ::testing::Test {
 protected:
  PlayerSearch()
      : home_("HOME", dir_.File("home")),
        config_home_("XDG_CONFIG_HOME", dir_.File("home/.config")),
        data_home_("XDG_DATA_HOME", dir_.File("home/.local/share")),
        path_("PATH", mount_.Slow() + "/bin:" + dir_.File("bin")) {}

  void SetUp() override {
    if (!mount_.Mounted()) GTEST_SKIP() << mount_.Why();
    mount_.AddFolder("slow/bin");
    std::filesystem::create_directories(dir_.File("home"));
    std::filesystem::create_directories(dir_.File("bin"));
    const std::string player = dir_.File("bin/folivant-test-player");
    // A shell built-in only: a program it ran would be looked for on the
    // same PATH.
    testing::WriteBytes(player, "#!/bin/sh\n: > '" + Started() + "'\n");
    ::chmod(player.c_str(), 0755);
    window_.setObjectName("PlayerSearchWindow");
    window_.resize(200, 100);
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    mount_.Hold();
  }

  std::string Started() const { return dir_.File("started"); }

  testing::TempDir dir_;
  testing::HungMount mount_;
  testing::ScopedEnv home_;
  testing::ScopedEnv config_home_;
  testing::ScopedEnv data_home_;
  testing::ScopedEnv path_;
  QWidget window_;
};

MprisConfig TestPlayerConfig() {
  MprisConfig config = DefaultMprisConfig();
  config.programs = {{"winamp", "folivant-test-player"}};
  return config;
}

// Waited out, the folder that does not answer is passed over and the
// player of the folder after it starts; the window answers meanwhile and
// never asks the mount itself.
TEST_F(PlayerSearch, APlayerPastAFolderThatDoesNotAnswerStartsWithoutHoldingTheWindow) {
  MprisWindows layer(QDBusConnection("none"), TestPlayerConfig());
  testing::RecordingWindows host;
  MediaDrivers drivers(layer, host);
  testing::InterfaceLatency latency;
  drivers.WinampPlay();
  const std::chrono::milliseconds longest = latency.Longest();
  mount_.Release();
  EXPECT_EQ(mount_.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
  EXPECT_LT(longest, testing::kInterfaceLatencyBound);
  EXPECT_TRUE(QTest::qWaitFor([&] { return testing::Exists(Started()); }, 10000)) << "the player did not start";
  // Started, the command waited for the player's window as it does for any.
  ASSERT_FALSE(host.log.empty());
  EXPECT_EQ(host.log.front().rfind("wait ", 0), 0u) << host.log.front();
}

// Escape while the search waits gives the start up: the busy pointer was
// on, nothing starts and nothing is said.
TEST_F(PlayerSearch, EscapeWhileThePlayerIsLookedForStartsNothingAndSaysNothing) {
  MprisWindows layer(QDBusConnection("none"), TestPlayerConfig());
  testing::RecordingWindows host;
  MediaDrivers drivers(layer, host);
  bool busy = false;
  bool pressed = false;
  QTimer escape;
  QObject::connect(&escape, &QTimer::timeout, [&] {
    if (mount_.Waiting() == 0) return;
    escape.stop();
    busy = window_.cursor().shape() == Qt::BusyCursor;
    pressed = true;
    QTest::keyClick(&window_, Qt::Key_Escape);
  });
  escape.start(5);
  drivers.WinampPlay();
  escape.stop();
  mount_.Release();
  EXPECT_TRUE(pressed) << "the search never waited for the mount";
  EXPECT_TRUE(busy) << "no busy pointer while the search waited";
  EXPECT_EQ(mount_.FromInterfaceThread(), 0);
  EXPECT_TRUE(host.log.empty()) << host.log.front();
  EXPECT_NE(window_.cursor().shape(), Qt::BusyCursor);
  // A player started before the Escape would have left its mark by now.
  QTest::qWait(300);
  EXPECT_FALSE(testing::Exists(Started()));
}

}  // namespace
}  // namespace folivant
