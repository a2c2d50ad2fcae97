// The remembered passwords against a real Secret Service: gnome-keyring's
// daemon on a private session bus that the test starts, its login keyring
// made and unlocked with a known password. The store runs in a process of
// its own (the peer), which finds the bus through DBUS_SESSION_BUS_ADDRESS
// as the program would on a desktop.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/text_scrambler.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr char kConnection[] = "keyring-test-observer";

class SecretServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString bus_program = QStandardPaths::findExecutable("dbus-daemon");
    const QString keyring_program = QStandardPaths::findExecutable("gnome-keyring-daemon");
    if (bus_program.isEmpty() || keyring_program.isEmpty()) {
      GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon is not installed (packages dbus-daemon, gnome-keyring)";
    }
    // Both daemons live in the test's own home: the keyring file, the
    // runtime sockets, and whatever the bus would start on its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.path()));
    env.insert("XDG_DATA_HOME", QString::fromStdString(home.path() + "/data"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.path() + "/config"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    bus.setProcessEnvironment(env);
    bus.start(bus_program, {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    peer_env = env;

    keyring.setProcessEnvironment(env);
    keyring.start(keyring_program, {"--unlock", "--components=secrets", "--foreground"});
    ASSERT_TRUE(keyring.waitForStarted(5000));
    // The daemon reads the keyring's password up to the end of its input.
    keyring.write(kKeyringPassword);
    ASSERT_TRUE(keyring.waitForBytesWritten(5000));
    keyring.closeWriteChannel();

    observer = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, kConnection));
    ASSERT_TRUE(observer->isConnected());
    bool registered = false;
    for (int tries = 0; tries < 200 && !registered; ++tries) {
      registered = observer->interface()->isServiceRegistered("org.freedesktop.secrets").value();
      if (!registered) QThread::msleep(50);
    }
    ASSERT_TRUE(registered) << "the keyring daemon never answered on the bus: "
                            << keyring.readAllStandardError().toStdString();
  }

  void TearDown() override {
    if (observer) {
      observer.reset();
      QDBusConnection::disconnectFromBus(kConnection);
    }
    for (QProcess* process : {&keyring, &bus}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished(5000);
    }
  }

  // Runs the peer's store with the Secret Service; its exit status, and
  // what it printed in `output`.
  int Peer(const QStringList& arguments, std::string* output = nullptr) {
    QProcess peer;
    peer.setProcessEnvironment(peer_env);
    QStringList all = {QString::fromStdString(data.path())};
    all += arguments;
    all.push_back("keyring");
    peer.start(FOLIVANT_PASSWORD_STORE_PEER, all);
    if (!peer.waitForFinished(30000)) {
      peer.kill();
      peer.waitForFinished();
      return -1;
    }
    if (output) *output = peer.readAllStandardOutput().toStdString();
    return peer.exitCode();
  }

  // The items the Secret Service holds for `key`, asked for over the bus
  // without the store's own code.
  int ItemsFor(const std::string& key) {
    QDBusMessage search = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                         "org.freedesktop.Secret.Service", "SearchItems");
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> attributes;
    attributes.insert("user", QString::fromStdString(key));
    search << QVariant::fromValue(attributes);
    const QDBusMessage reply = observer->call(search, QDBus::Block, 10000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    if (reply.arguments().size() != 2) return -1;
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments()[0]);
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments()[1]);
    return static_cast<int>(unlocked.size() + locked.size());
  }

  static constexpr char kKeyringPassword[] = "known keyring password";
  TempDir home;
  TempDir runtime;
  TempDir data;
  QProcess bus;
  QProcess keyring;
  QString address;
  QProcessEnvironment peer_env;
  std::unique_ptr<QDBusConnection> observer;
};

TEST_F(SecretServiceTest, TheKeyringHoldsThePasswordAndTheListFileDoesNot) {
  const std::string list_file = data.File("cbps.flp");
  // A line from a time without a Secret Service, and another container's.
  const std::string other = "222 " + ScrambleTextB("other") + "\r\n";
  WriteBytes(list_file, "111 " + ScrambleTextB("from the file") + "\r\n" + other);
  std::string found;
  ASSERT_EQ(Peer({"lookup", "111"}, &found), 0);
  EXPECT_EQ(found, "from the file") << "the keyring holds nothing yet, the file answers";

  ASSERT_EQ(Peer({"remember", "111", "kept by the keyring"}), 0);
  EXPECT_EQ(ItemsFor("111"), 1);
  EXPECT_EQ(ReadBytes(list_file), other) << "the file keeps no copy";
  ASSERT_EQ(Peer({"lookup", "111"}, &found), 0);
  EXPECT_EQ(found, "kept by the keyring");

  ASSERT_EQ(Peer({"remember", "111", "changed"}), 0);
  EXPECT_EQ(ItemsFor("111"), 1) << "one item per container";
  ASSERT_EQ(Peer({"lookup", "111"}, &found), 0);
  EXPECT_EQ(found, "changed");

  ASSERT_EQ(Peer({"forget", "111"}), 0);
  EXPECT_EQ(ItemsFor("111"), 0);
  EXPECT_EQ(Peer({"lookup", "111"}), 1);
  EXPECT_EQ(ReadBytes(list_file), other);
}

}  // namespace
}  // namespace folivant
