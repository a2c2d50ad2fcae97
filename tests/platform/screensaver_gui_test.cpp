/*
 * Checks that a screensaver keep-alive asks for one inhibition per run of pokes and gives it back
 * after a quiet hold period, and that the freedesktop inhibitor exchanges the expected D-Bus
 * messages. The keep-alive tests put a recording inhibitor under it and read the log it shares
 * with the test; two step a fake clock by hand, one waits in real time. The bus tests run a
 * dbus-daemon of their own, answer from a fake service on a second thread, and then try a bus
 * without the service and an address without a bus.
 */
#include "platform/screensaver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace folivant::platform {
namespace {

// The keep-alive owns its inhibitor, so the records go into a Log that the test owns and can still
// read afterwards. The Log must outlive the keep-alive, whose destructor may still write a release
// to it.
class FakeInhibitor final : public ScreensaverInhibitor {
 public:
  struct Log {
    int inhibits = 0;
    std::vector<std::uint32_t> released;
    bool refuse = false;
  };
  explicit FakeInhibitor(Log* log) : log_(log) {}
  std::optional<std::uint32_t> Inhibit(const std::string&, const std::string&) override {
    ++log_->inhibits;
    if (log_->refuse) return std::nullopt;
    // The count is raised before this, so the first request gets cookie 101 and the second 102; a
    // released cookie tells which inhibition ended.
    return static_cast<std::uint32_t>(100 + log_->inhibits);
  }
  void UnInhibit(std::uint32_t cookie) override { log_->released.push_back(cookie); }

 private:
  Log* log_;
};

TEST(ScreensaverKeepAlive, InhibitsOnceAndReleasesAfterAQuietHoldPeriod) {
  FakeClock clock;
  ScopedClockOverride use(&clock);
  FakeInhibitor::Log log;
  {
    ScreensaverKeepAlive keep_alive(std::make_unique<FakeInhibitor>(&log), 1000);
    for (int tick = 0; tick < 30; ++tick) {  // a slide show ticking every 100 ms
      keep_alive.Poke();
      clock.AdvanceMs(100);
      // Only 100 ms have passed since the poke, far short of the 1000 ms hold, so this must
      // release nothing.
      keep_alive.ReleaseIfIdle();
    }
    EXPECT_EQ(log.inhibits, 1);
    EXPECT_TRUE(keep_alive.inhibited());

    clock.AdvanceMs(800);  // 900 ms since the last poke
    keep_alive.ReleaseIfIdle();
    EXPECT_TRUE(log.released.empty());
    // The quiet time is now exactly 1000 ms, and that already counts as over.
    clock.AdvanceMs(100);
    keep_alive.ReleaseIfIdle();
    EXPECT_EQ(log.released, (std::vector<std::uint32_t>{101}));
    EXPECT_FALSE(keep_alive.inhibited());

    keep_alive.Poke();  // the slide show starts again
    EXPECT_EQ(log.inhibits, 2);
  }
  // Going away lets the second inhibition go too.
  EXPECT_EQ(log.released, (std::vector<std::uint32_t>{101, 102}));
}

TEST(ScreensaverKeepAlive, ARefusalIsNotRepeatedWithinTheHoldPeriod) {
  FakeClock clock;
  ScopedClockOverride use(&clock);
  FakeInhibitor::Log log;
  log.refuse = true;
  ScreensaverKeepAlive keep_alive(std::make_unique<FakeInhibitor>(&log), 1000);
  for (int tick = 0; tick < 10; ++tick) {
    // The pokes fall 0, 100 and so on up to 900 ms after the refusal, so only the first may reach
    // the inhibitor.
    keep_alive.Poke();
    clock.AdvanceMs(100);
  }
  EXPECT_EQ(log.inhibits, 1);
  keep_alive.Poke();  // 1000 ms after the refusal
  EXPECT_EQ(log.inhibits, 2);
  EXPECT_FALSE(keep_alive.inhibited());
}

// Its own timer releases the inhibition once the pokes stop.
TEST(ScreensaverKeepAlive, ReleasesByItselfWhenPokesStop) {
  FakeInhibitor::Log log;
  ScreensaverKeepAlive keep_alive(std::make_unique<FakeInhibitor>(&log), 40);
  keep_alive.Poke();
  ASSERT_TRUE(keep_alive.inhibited());
  // No fake clock here: qWaitFor keeps processing events, which the timer needs in order to fire.
  // The 2000 ms is just an upper bound on a 40 ms hold.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !keep_alive.inhibited(); }, 2000));
  EXPECT_EQ(log.released.size(), 1u);
}

// The desktop's service, answering on a bus of the test's own.
class FakeScreenSaverService final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // The test reads both lists from its own thread while calls are handled on the service's,
    // hence the lock.
    std::lock_guard<std::mutex> lock(mutex);
    if (message.interface() != "org.freedesktop.ScreenSaver") return false;
    if (message.member() == "Inhibit" && message.arguments().size() == 2) {
      inhibit_args.push_back(message.arguments()[0].toString() + "|" + message.arguments()[1].toString());
      connection.send(message.createReply(QVariant::fromValue<uint>(4242)));
      return true;
    }
    if (message.member() == "UnInhibit" && message.arguments().size() == 1) {
      released.push_back(message.arguments()[0].toUInt());
      return true;
    }
    return false;
  }
  std::mutex mutex;
  std::vector<QString> inhibit_args;
  std::vector<uint> released;
};

TEST(FreedesktopScreensaverInhibitor, TalksToTheServiceOnTheBus) {
  const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
  if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
  QProcess bus;
  // With --nofork the daemon stays this process's child, so the kill at the end reaches it;
  // --print-address=1 writes the bus address to standard output, where it is read below.
  bus.start(daemon, {"--session", "--nofork", "--print-address=1"});
  ASSERT_TRUE(bus.waitForStarted(5000));
  ASSERT_TRUE(bus.waitForReadyRead(5000));
  const QString address = QString::fromUtf8(bus.readLine()).trimmed();
  ASSERT_FALSE(address.isEmpty());

  {
    // The service runs on a thread of its own, since the inhibitor's call
    // blocks this one until the answer comes.
    QThread service_thread;
    service_thread.start();
    FakeScreenSaverService service;
    // Moved before it is registered, so that even the first call is handled on the service's
    // thread.
    service.moveToThread(&service_thread);
    QDBusConnection provider = QDBusConnection::connectToBus(address, "screensaver-provider");
    ASSERT_TRUE(provider.isConnected());
    ASSERT_TRUE(provider.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(provider.registerVirtualObject("/org/freedesktop/ScreenSaver", &service));

    auto inhibitor = MakeFreedesktopScreensaverInhibitor(address.toStdString());
    EXPECT_EQ(inhibitor->Inhibit("Folivant", "Slide show"), std::optional<std::uint32_t>(4242));
    inhibitor->UnInhibit(4242);
    // The release may reach the service after UnInhibit has returned, so it is waited for, taking
    // the lock anew for each look.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          std::lock_guard<std::mutex> lock(service.mutex);
          return !service.released.empty();
        },
        3000));
    {
      std::lock_guard<std::mutex> lock(service.mutex);
      EXPECT_EQ(service.inhibit_args, (std::vector<QString>{"Folivant|Slide show"}));
      EXPECT_EQ(service.released, (std::vector<uint>{4242}));
    }
    provider.unregisterObject("/org/freedesktop/ScreenSaver");
    QDBusConnection::disconnectFromBus("screensaver-provider");
    service_thread.quit();
    // A QThread must not be destroyed while it runs, and the service may only go once its thread
    // has ended.
    service_thread.wait();
  }

  // Nobody offers the service: no inhibition, no error.
  auto lonely = MakeFreedesktopScreensaverInhibitor(address.toStdString());
  EXPECT_EQ(lonely->Inhibit("Folivant", "Slide show"), std::nullopt);
  lonely->UnInhibit(1);

  bus.kill();
  bus.waitForFinished(5000);
}

// Here the connection itself fails, while above a bus answered without the service. Both must end
// in nullopt, and releasing a cookie that was never granted must pass quietly.
TEST(FreedesktopScreensaverInhibitor, WithoutABusDoesNothing) {
  auto inhibitor = MakeFreedesktopScreensaverInhibitor("unix:path=/nonexistent/folivant-test-bus");
  EXPECT_EQ(inhibitor->Inhibit("Folivant", "Slide show"), std::nullopt);
  inhibitor->UnInhibit(7);
}

}  // namespace
}  // namespace folivant::platform
