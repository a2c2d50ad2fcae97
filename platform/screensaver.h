#pragma once
// Keeps the desktop's screensaver (and screen blanking) away while the
// program shows pages by itself, through the org.freedesktop.ScreenSaver
// service of the session bus. Where no session bus or no such service
// answers, nothing happens.
//
// Callers poke the keep-alive at every slide-show tick; it asks the desktop
// once for an inhibition and lets it go when no poke has come for a while,
// so a stopped slide show gives the screensaver back without a separate call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace folivant::platform {

// The desktop's inhibition service.
class ScreensaverInhibitor {
 public:
  virtual ~ScreensaverInhibitor() = default;
  // A cookie for the new inhibition, or nullopt when the desktop refused or
  // did not answer.
  virtual std::optional<std::uint32_t> Inhibit(const std::string& application, const std::string& reason) = 0;
  virtual void UnInhibit(std::uint32_t cookie) = 0;
};

// org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver on the bus at
// `bus_address`, or on the session bus when the address is empty.
std::unique_ptr<ScreensaverInhibitor> MakeFreedesktopScreensaverInhibitor(const std::string& bus_address = {});

class ScreensaverKeepAlive {
 public:
  // `hold_ms`: how long an inhibition outlives the last poke; also how long
  // a refused request is not repeated.
  explicit ScreensaverKeepAlive(std::unique_ptr<ScreensaverInhibitor> inhibitor, std::int64_t hold_ms = 10000);
  ~ScreensaverKeepAlive();  // lets an inhibition go
  ScreensaverKeepAlive(const ScreensaverKeepAlive&) = delete;
  ScreensaverKeepAlive& operator=(const ScreensaverKeepAlive&) = delete;

  // Keeps the screensaver away for the next hold period.
  void Poke();
  // Lets the inhibition go when the last poke is a hold period old. Runs on
  // a timer of its own while an inhibition is held.
  void ReleaseIfIdle();
  bool inhibited() const { return cookie_.has_value(); }

 private:
  void Release();

  std::unique_ptr<ScreensaverInhibitor> inhibitor_;
  std::int64_t hold_ms_;
  std::optional<std::uint32_t> cookie_;
  std::int64_t last_poke_ms_ = 0;
  std::optional<std::int64_t> retry_after_ms_;
  std::unique_ptr<QTimer> release_timer_;
};

// The program's one keep-alive, on the session bus (made at the first call).
ScreensaverKeepAlive& ProcessScreensaverKeepAlive();

}  // namespace folivant::platform
