#include "platform/screensaver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>
#include <QVariant>
#include <atomic>

#include "platform/clock.h"

namespace folivant::platform {
namespace {

constexpr const char kService[] = "org.freedesktop.ScreenSaver";
constexpr const char kPath[] = "/org/freedesktop/ScreenSaver";
constexpr const char kInterface[] = "org.freedesktop.ScreenSaver";
// A desktop service that hangs must not freeze the slide show for long.
constexpr int kCallTimeoutMs = 1000;

class FreedesktopInhibitor final : public ScreensaverInhibitor {
 public:
  explicit FreedesktopInhibitor(const std::string& bus_address) {
    if (bus_address.empty()) {
      bus_ = std::make_unique<QDBusConnection>(QDBusConnection::sessionBus());
    } else {
      static std::atomic<int> serial{0};
      name_ = QStringLiteral("folivant-screensaver-%1").arg(serial++);
      bus_ = std::make_unique<QDBusConnection>(
          QDBusConnection::connectToBus(QString::fromStdString(bus_address), name_));
    }
  }
  ~FreedesktopInhibitor() override {
    if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
  }

  std::optional<std::uint32_t> Inhibit(const std::string& application, const std::string& reason) override {
    if (!bus_->isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QString::fromStdString(application) << QString::fromStdString(reason);
    const QDBusMessage reply = bus_->call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    const QVariant value = reply.arguments().front();
    if (value.metaType().id() != QMetaType::UInt) return std::nullopt;
    return value.toUInt();
  }

  void UnInhibit(std::uint32_t cookie) override {
    if (!bus_->isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << static_cast<uint>(cookie);
    // No answer is awaited: a lost release ends with our bus connection.
    bus_->send(call);
  }

 private:
  QString name_;
  std::unique_ptr<QDBusConnection> bus_;
};

}  // namespace

std::unique_ptr<ScreensaverInhibitor> MakeFreedesktopScreensaverInhibitor(const std::string& bus_address) {
  return std::make_unique<FreedesktopInhibitor>(bus_address);
}

ScreensaverKeepAlive::ScreensaverKeepAlive(std::unique_ptr<ScreensaverInhibitor> inhibitor, std::int64_t hold_ms)
    : inhibitor_(std::move(inhibitor)), hold_ms_(hold_ms > 0 ? hold_ms : 1) {}

ScreensaverKeepAlive::~ScreensaverKeepAlive() { Release(); }

void ScreensaverKeepAlive::Poke() {
  const std::int64_t now = GetClock().MonotonicMs();
  last_poke_ms_ = now;
  if (cookie_ || !inhibitor_) return;
  if (retry_after_ms_ && now < *retry_after_ms_) return;
  cookie_ = inhibitor_->Inhibit("Folivant", "Slide show");
  if (!cookie_) {
    retry_after_ms_ = now + hold_ms_;
    return;
  }
  retry_after_ms_.reset();
  if (QCoreApplication::instance() != nullptr) {
    if (!release_timer_) {
      release_timer_ = std::make_unique<QTimer>();
      QObject::connect(release_timer_.get(), &QTimer::timeout, [this] { ReleaseIfIdle(); });
    }
    // Looks a few times per hold period, so the release comes at most a
    // quarter period late.
    release_timer_->start(static_cast<int>(std::max<std::int64_t>(hold_ms_ / 4, 1)));
  }
}

void ScreensaverKeepAlive::ReleaseIfIdle() {
  if (!cookie_) return;
  if (GetClock().MonotonicMs() - last_poke_ms_ >= hold_ms_) Release();
}

void ScreensaverKeepAlive::Release() {
  if (release_timer_) release_timer_->stop();
  if (cookie_ && inhibitor_) inhibitor_->UnInhibit(*cookie_);
  cookie_.reset();
}

ScreensaverKeepAlive& ProcessScreensaverKeepAlive() {
  // Never destroyed: at exit the bus may already be gone. The desktop drops
  // the inhibitions of a client whose connection closes, so nothing is held
  // past the end of the process.
  static ScreensaverKeepAlive* keep_alive = new ScreensaverKeepAlive(MakeFreedesktopScreensaverInhibitor());
  return *keep_alive;
}

}  // namespace folivant::platform
