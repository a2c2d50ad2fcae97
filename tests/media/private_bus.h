#pragma once
// A session bus of the test's own (dbus-daemon started by the test) and
// the fake MPRIS player of tests/fixtures on it.
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <string>

namespace folivant::testing {

class PrivateBus {
 public:
  PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) return;
    process_.start(daemon, {"--session", "--nofork", "--print-address=1"});
    if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(process_.readLine()).trimmed();
    static std::atomic<int> counter{0};
    name_ = QString("media-test-bus-%1").arg(++counter);
  }
  ~PrivateBus() {
    if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
    process_.kill();
    process_.waitForFinished(5000);
  }
  bool ok() const { return !address_.isEmpty(); }
  const QString& address() const { return address_; }
  // The test's own connection to it.
  QDBusConnection Connection() const { return QDBusConnection::connectToBus(address_, name_); }

 private:
  QProcess process_;
  QString address_;
  QString name_;
};

// One fake player process; ended when this goes away.
class FakePlayer {
 public:
  FakePlayer(const PrivateBus& bus, const QString& name, QStringList options = {}) {
    log_ = dir_.filePath("calls.log");
    options << "--address" << bus.address() << "--name" << name << "--log" << log_;
    process_.start(FOLIVANT_FAKE_MPRIS_PLAYER, options);
    process_.waitForStarted(5000);
    // Whether it got ready is the test's to check, through Ready().
    (void)QTest::qWaitFor([&] { return Calls().contains("ready"); }, 5000);
  }
  ~FakePlayer() { Quit(); }
  void Quit() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }
  bool Ready() const { return Calls().contains("ready"); }
  QStringList Calls() const {
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }

 private:
  QTemporaryDir dir_;
  QString log_;
  QProcess process_;
};

}  // namespace folivant::testing
