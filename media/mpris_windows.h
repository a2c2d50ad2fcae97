#pragma once
// The desktop-windows layer on this desktop: media players are reached
// over MPRIS on the session bus. Each of the three window classes stands
// for a fixed, configurable list of MPRIS bus names; the first running
// player of the list is its "window". Titles are composed from the
// player's PlaybackStatus and Metadata as its title reader expects them,
// from properties kept current by the player's PropertiesChanged signals,
// so reading an unchanged title costs no round trip. Commands become
// MPRIS method calls made asynchronously with a short time limit: no call
// blocks the interface, and an answer that does not come is ignored.
// No key is ever injected into the desktop: Ctrl presses only select the
// command a following key message stands for.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/player_windows.h"
#include "media/mpris_title.h"

class QDBusMessage;

namespace folivant {

struct MprisBinding {
  std::string window_class;
  // Bus names in order of preference; "org.mpris.MediaPlayer2.x" also
  // matches the instances "org.mpris.MediaPlayer2.x.<anything>".
  std::vector<std::string> bus_names;
  TitleForm form = TitleForm::Plain;
};

struct MprisConfig {
  std::vector<MprisBinding> bindings;
  // The program started for each name the drivers start ("winamp",
  // "wmplayer"), found on PATH only.
  std::map<std::string, std::string> programs;
  int call_timeout_ms = 500;
};

// The players each window class stands for on this desktop.
MprisConfig DefaultMprisConfig();

class MprisWindows final : public QObject, public PlayerWindows {
  Q_OBJECT

 public:
  MprisWindows(QDBusConnection bus, MprisConfig config);
  ~MprisWindows() override;

  PlayerWindow FindWindow(std::string_view window_class) override;
  bool IsWindow(PlayerWindow window) override;
  std::u16string GetWindowText(PlayerWindow window) override;
  void SendMessage(PlayerWindow window, std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) override;
  void KeybdEvent(std::uint32_t virtual_key, std::uint32_t scan_code, std::uint32_t flags) override;
  std::uint32_t MapVirtualKey(std::uint32_t virtual_key) override;
  std::optional<int> GetVolume(PlayerWindow window) override;
  int ShellExecute(std::string_view name) override;

  // The bus names known to have an owner now (for tests).
  std::vector<std::string> KnownPlayers() const;

 private slots:
  void NameOwnerChanged(const QString& name, const QString& old_owner, const QString& new_owner);
  void PropertiesChanged(const QDBusMessage& message);

 private:
  struct Player {
    QString name;
    QString owner;
    TitleForm form = TitleForm::Plain;
    PlayerProperties properties;
  };
  void ListNames();
  void WatchPlayer(const QString& owner);
  void FetchProperties(const QString& owner);
  void ApplyProperties(const QString& owner, const QVariantMap& changed);
  void Call(const Player& player, const char* method);
  void StepVolume(const Player& player, double step);
  void SetVolume(const Player& player, double volume);
  const Player* Live(PlayerWindow window) const;

  QDBusConnection bus_;
  MprisConfig config_;
  std::map<QString, QString> owners_;  // MPRIS bus name -> its unique owner
  std::map<PlayerWindow, Player> players_;
  std::map<QString, bool> watched_;  // owners whose signals are followed
  PlayerWindow next_handle_ = 1;
  bool control_down_ = false;
};

// The layer the program uses: MPRIS on the session bus, or what a test
// put in place with ScopedPlayerWindowsFactory.
std::unique_ptr<PlayerWindows> MakePlayerWindows();

class ScopedPlayerWindowsFactory {
 public:
  using Factory = std::function<std::unique_ptr<PlayerWindows>()>;
  explicit ScopedPlayerWindowsFactory(Factory factory);
  ~ScopedPlayerWindowsFactory();
  ScopedPlayerWindowsFactory(const ScopedPlayerWindowsFactory&) = delete;
  ScopedPlayerWindowsFactory& operator=(const ScopedPlayerWindowsFactory&) = delete;

 private:
  Factory previous_;
};

}  // namespace folivant
