/*
 * Presents media players on the D-Bus session bus as windows that can be found, read and sent
 * messages. Bus names and their owners are listed once and then kept current by signals;
 * FindWindow turns a matching name into a handle and subscribes to that player's properties.
 * Titles and volumes are answered from the stored properties, without a call to the player, while
 * messages become method calls whose replies are not awaited. A handle works only as long as the
 * same owner holds the name.
 */
#include "media/mpris_windows.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <algorithm>
#include <cmath>

#include "media/mpris_values.h"
#include "platform/answering/program_search.h"
#include "platform/detached_start.h"
#include "platform/rounding.h"

namespace folivant {
namespace {

const QString kDbusService = QStringLiteral("org.freedesktop.DBus");
const QString kDbusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr char kMprisPrefix[] = "org.mpris.MediaPlayer2.";
constexpr double kVolumeStep = 0.1;

// Accepts the name itself or the name with a dotted suffix: a player ending in ".vlc.instance7"
// matches ".vlc", while ".vlcx" does not.
bool Matches(const QString& name, const std::string& wanted) {
  const QString w = QString::fromStdString(wanted);
  return name == w || name.startsWith(w + QLatin1Char('.'));
}

std::u16string ToText(const QString& text) { return text.toStdU16String(); }

// Metadata replaces the song as a whole: a field missing from it, or of
// another type, or larger than a player's text may be, is empty.
void ApplyMetadata(PlayerProperties& p, const QVariantMap& metadata) {
  // A missing key gives an invalid QVariant, which the reader refuses, so it ends as empty text
  // just like a value of the wrong type.
  p.title = ToText(ReadText(Unwrapped(metadata.value("xesam:title"))).value_or(QString()));
  p.artists.clear();
  for (const QString& artist : ReadTextList(Unwrapped(metadata.value("xesam:artist"))).value_or(QStringList()))
    p.artists.push_back(ToText(artist));
  p.track_number = ReadInteger(Unwrapped(metadata.value("xesam:trackNumber"))).value_or(0);
}

// A static inside the function is built on first use, so it does not depend on the order in which
// other statics are set up. While empty, MakePlayerWindows uses the real bus.
std::function<std::unique_ptr<PlayerWindows>()>& WindowsFactory() {
  static std::function<std::unique_ptr<PlayerWindows>()> factory;
  return factory;
}

}  // namespace

// The order of the players within a class matters: FindWindow takes the first listed one that is
// on the bus.
MprisConfig DefaultMprisConfig() {
  const auto names = [](std::initializer_list<const char*> players) {
    std::vector<std::string> out;
    for (const char* player : players) out.push_back(std::string(kMprisPrefix) + player);
    return out;
  };
  MprisConfig config;
  config.bindings = {
      {std::string(kWinampClass),
       names({"winamp", "audacious", "mpv", "vlc", "clementine", "strawberry", "rhythmbox", "quodlibet", "deadbeef",
              "lollypop", "elisa", "cmus", "mpd"}),
       TitleForm::Winamp},
      {std::string(kWinMediaClass), names({"totem", "celluloid", "smplayer", "parole", "dragonplayer", "haruna"}),
       TitleForm::Plain},
      {std::string(kSpotifyClass), names({"spotify"}), TitleForm::Spotify},
  };
  // Maps the name asked of ShellExecute to the program searched on PATH; a name not in this map is
  // answered as not found.
  config.programs = {{"winamp", "audacious"}, {"wmplayer", "totem"}};
  return config;
}

MprisWindows::MprisWindows(QDBusConnection bus, MprisConfig config) : bus_(std::move(bus)), config_(std::move(config)) {
  // Without a bus the list of owners stays empty, so each search simply finds no player.
  if (!bus_.isConnected()) return;
  // Subscribed before the names are listed, so a player that comes or goes during the listing is
  // not missed.
  bus_.connect(kDbusService, kDbusPath, kDbusService, QStringLiteral("NameOwnerChanged"), this,
               SLOT(NameOwnerChanged(QString, QString, QString)));
  ListNames();
}

MprisWindows::~MprisWindows() {
  if (!bus_.isConnected()) return;
  bus_.disconnect(kDbusService, kDbusPath, kDbusService, QStringLiteral("NameOwnerChanged"), this,
                  SLOT(NameOwnerChanged(QString, QString, QString)));
  // Undoes the one subscription per owner that WatchPlayer made; the connection may be shared and
  // live on after this object.
  for (const auto& [owner, watched] : watched_) {
    bus_.disconnect(owner, kPlayerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(PropertiesChanged(QDBusMessage)));
  }
}

// The names on the bus now, asked once, each call within the time limit;
// NameOwnerChanged keeps them current from then on.
void MprisWindows::ListNames() {
  const QDBusMessage list = QDBusMessage::createMethodCall(kDbusService, kDbusPath, kDbusService, "ListNames");
  // This call blocks, as does the one for each player found, so with three players the wait can
  // reach four time limits. On failure the list starts empty and fills from the signals alone.
  const QDBusReply<QStringList> names = bus_.call(list, QDBus::Block, config_.call_timeout_ms);
  if (!names.isValid()) return;
  for (const QString& name : names.value()) {
    if (!name.startsWith(QLatin1String(kMprisPrefix))) continue;
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(kDbusService, kDbusPath, kDbusService, "GetNameOwner") << name;
    // The listing gives names without owners, so each is asked for. A name released in between
    // gives an invalid reply and is left out.
    const QDBusReply<QString> owner = bus_.call(ask, QDBus::Block, config_.call_timeout_ms);
    if (owner.isValid()) owners_[name] = owner.value();
  }
}

void MprisWindows::NameOwnerChanged(const QString& name, const QString&, const QString& new_owner) {
  if (!name.startsWith(QLatin1String(kMprisPrefix))) return;
  // An empty new owner means the name was released. The entry in players_ stays, but Live refuses
  // its handle from now on.
  if (new_owner.isEmpty()) {
    owners_.erase(name);
  } else {
    owners_[name] = new_owner;
  }
}

std::vector<std::string> MprisWindows::KnownPlayers() const {
  std::vector<std::string> names;
  for (const auto& [name, owner] : owners_) names.push_back(name.toStdString());
  return names;
}

// Gives 0 for an unknown class or when no player matches. The outer loop runs over the wanted
// names, so their order decides: with both mpv and vlc running, the Winamp class finds mpv.
PlayerWindow MprisWindows::FindWindow(std::string_view window_class) {
  const auto binding = std::find_if(config_.bindings.begin(), config_.bindings.end(),
                                    [&](const MprisBinding& b) { return b.window_class == window_class; });
  if (binding == config_.bindings.end()) return 0;
  for (const std::string& wanted : binding->bus_names) {
    for (const auto& [name, owner] : owners_) {
      if (!Matches(name, wanted)) continue;
      // Repeated searches return the same handle for the same name and owner. A restarted player
      // has a new owner and so gets a new handle.
      for (const auto& [handle, player] : players_) {
        if (player.name == name && player.owner == owner) return handle;
      }
      const PlayerWindow handle = next_handle_++;
      // The properties start empty and are filled when the answer to GetAll arrives. Until then a
      // player of the Winamp form has the title "Winamp" alone, and its volume is unknown.
      players_[handle] = Player{name, owner, binding->form, {}};
      WatchPlayer(owner);
      return handle;
    }
  }
  return 0;
}

void MprisWindows::WatchPlayer(const QString& owner) {
  // One subscription per owner, even when it holds several names; a second would deliver each
  // announcement twice.
  if (!watched_.count(owner)) {
    watched_[owner] = true;
    bus_.connect(owner, kPlayerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(PropertiesChanged(QDBusMessage)));
  }
  // Asked after subscribing, so a change made between the two steps is still announced.
  FetchProperties(owner);
}

void MprisWindows::FetchProperties(const QString& owner) {
  const QDBusMessage get =
      QDBusMessage::createMethodCall(owner, kPlayerPath, kPropertiesInterface, "GetAll") << kPlayerInterface;
  // The watcher is a child of this object and the lambda is tied to it, so a late answer cannot
  // reach a destroyed object. The owner is captured by value because the caller's string may be
  // gone by then.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get, config_.call_timeout_ms), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, owner](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QVariantMap> reply = *call;
    // An error, a timeout included, leaves the stored properties as they were.
    if (!reply.isError()) ApplyProperties(owner, reply.value());
  });
}

void MprisWindows::PropertiesChanged(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  // The first argument names the interface whose properties changed; announcements for other
  // interfaces are ignored. An argument that is no string gives nullopt, which also compares
  // unequal.
  if (args.size() < 2 || ReadText(args[0]) != kPlayerInterface) return;
  // A signal of another shape is no announcement of ours.
  const std::optional<QVariantMap> changed = ReadVariantMap(args[1]);
  if (!changed) return;
  // For a signal this is the sender's unique bus name, the same form in which owners_ and players_
  // keep their owners.
  ApplyProperties(message.service(), *changed);
  // Properties announced only as changed, without their values.
  if (args.size() < 3) return;
  const std::optional<QStringList> invalidated = ReadTextList(args[2]);
  // One invalidated name is enough to fetch the whole set again.
  if (invalidated && !invalidated->isEmpty()) FetchProperties(message.service());
}

// Each property is read only when it has the type MPRIS gives it; one of
// another type is taken as not sent, so the value known before stays.
void MprisWindows::ApplyProperties(const QString& owner, const QVariantMap& changed) {
  // Runs through all entries without stopping at the first, since one owner may stand behind
  // several handles.
  for (auto& [handle, player] : players_) {
    if (player.owner != owner) continue;
    PlayerProperties& p = player.properties;
    if (const auto it = changed.find("PlaybackStatus"); it != changed.end()) {
      if (const std::optional<QString> status = ReadText(Unwrapped(*it))) p.playback_status = ToText(*status);
    }
    if (const auto it = changed.find("Volume"); it != changed.end()) {
      if (const std::optional<double> volume = ReadDouble(Unwrapped(*it))) p.volume = *volume;
    }
    if (const auto it = changed.find("Metadata"); it != changed.end()) {
      if (const std::optional<QVariantMap> metadata = ReadVariantMap(Unwrapped(*it))) ApplyMetadata(p, *metadata);
    }
  }
}

// The check behind each use of a handle: it must be known, and its name must still belong to the
// owner it was made for. If a player quits and returns as another owner, the old handle stays dead
// and FindWindow must be asked again.
const MprisWindows::Player* MprisWindows::Live(PlayerWindow window) const {
  const auto it = players_.find(window);
  if (it == players_.end()) return nullptr;
  const auto owner = owners_.find(it->second.name);
  if (owner == owners_.end() || owner->second != it->second.owner) return nullptr;
  return &it->second;
}

bool MprisWindows::IsWindow(PlayerWindow window) { return Live(window) != nullptr; }

std::u16string MprisWindows::GetWindowText(PlayerWindow window) {
  const Player* player = Live(window);
  return player ? ComposePlayerTitle(player->properties, player->form) : std::u16string();
}

void MprisWindows::Call(const Player& player, const char* method) {
  // Addressed to the owner, not the name, so a command cannot land at another program that has
  // since taken the name.
  const QDBusMessage call = QDBusMessage::createMethodCall(player.owner, kPlayerPath, kPlayerInterface, method);
  // The answer is not awaited; a player that hangs costs nothing here.
  bus_.asyncCall(call, config_.call_timeout_ms);
}

// MPRIS gives the volume as 0..1, and some players go above 1 (a player
// amplifying past its full volume): Winamp's scale ends at its top then.
// A value that is no volume (negative, not a number) counts as none.
std::optional<int> MprisWindows::GetVolume(PlayerWindow window) {
  const Player* player = Live(window);
  if (!player) return std::nullopt;
  const double volume = player->properties.volume;
  if (!std::isfinite(volume) || volume < 0) return std::nullopt;
  // A volume of 0.5 gives 127.5 and rounds to 128; one of 1.3 would give 332 and is held at 255.
  return std::clamp(platform::RoundHalfEvenToInt(volume * 255.0), 0, 255);
}

void MprisWindows::SetVolume(const Player& player, double volume) {
  // Set expects its value as a variant, hence the QDBusVariant around the double; a bare double
  // would give the call another signature.
  const QDBusMessage set = QDBusMessage::createMethodCall(player.owner, kPlayerPath, kPropertiesInterface, "Set")
                           << kPlayerInterface << QStringLiteral("Volume")
                           << QVariant::fromValue(QDBusVariant(std::clamp(volume, 0.0, 1.0)));
  // The stored volume is not changed here; the player's own announcement brings the new value.
  bus_.asyncCall(set, config_.call_timeout_ms);
}

void MprisWindows::StepVolume(const Player& player, double step) {
  // An unknown volume counts as the middle, so a first step up asks for 0.6. SetVolume keeps the
  // sum within 0 and 1.
  const double now = player.properties.volume >= 0 ? player.properties.volume : 0.5;
  SetVolume(player, now + step);
}

// Understands three kinds of message: player commands, Winamp's volume setting and key presses.
// Anything else, or a handle no longer live, is ignored without a report.
void MprisWindows::SendMessage(PlayerWindow window, std::uint32_t message, std::uint64_t wparam,
                               std::int64_t lparam) {
  const Player* player = Live(window);
  if (!player) return;
  if (message == kWmCommand) {
    switch (wparam) {
      case kWinampNext:
      case kWinMediaNext: return Call(*player, "Next");
      case kWinampPrevious:
      case kWinMediaPrevious: return Call(*player, "Previous");
      case kWinampPlay: return Call(*player, "Play");
      // Winamp's pause is a toggle: it also resumes a paused track.
      case kWinampPause:
      case kWinMediaPlayPause: return Call(*player, "PlayPause");
      case kWinampStop:
      case kWinMediaStop: return Call(*player, "Stop");
      case kWinMediaVolumeUp: return StepVolume(*player, kVolumeStep);
      case kWinMediaVolumeDown: return StepVolume(*player, -kVolumeStep);
      default: return;
    }
  }
  if (message == kWmUser && lparam == kWinampSetVolume) {
    // Capped before the conversion, so 300 counts as 255 and gives 1.0. The scale is the one
    // GetVolume uses: 128 set here reads back as 128.
    SetVolume(*player, static_cast<double>(std::min<std::uint64_t>(wparam, 255)) / 255.0);
    return;
  }
  if (message != kWmKeyDown) return;
  // Space works without Control; the arrow keys below count only while Control is held.
  if (wparam == kVkSpace) return Call(*player, "PlayPause");
  if (!control_down_) return;
  switch (wparam) {
    case kVkRight: return Call(*player, "Next");
    case kVkLeft: return Call(*player, "Previous");
    case kVkUp: return StepVolume(*player, kVolumeStep);
    case kVkDown: return StepVolume(*player, -kVolumeStep);
    default: return;
  }
}

void MprisWindows::KeybdEvent(std::uint32_t virtual_key, std::uint32_t, std::uint32_t flags) {
  // Only Control is remembered, one state for all players. Its press has to arrive here before the
  // arrow key is sent through SendMessage, and its release after it.
  if (virtual_key == kVkControl) control_down_ = (flags & kKeyEventKeyUp) == 0;
}

// Knows just the six keys that SendMessage and KeybdEvent act on; 0 stands for no translation, as
// in the Windows function of this name.
std::uint32_t MprisWindows::MapVirtualKey(std::uint32_t virtual_key) {
  switch (virtual_key) {
    case kVkControl: return 0x1D;
    case kVkSpace: return 0x39;
    case kVkLeft: return 0x4B;
    case kVkUp: return 0x48;
    case kVkRight: return 0x4D;
    case kVkDown: return 0x50;
    default: return 0;
  }
}

int MprisWindows::ShellExecute(std::string_view name) {
  const auto it = config_.programs.find(std::string(name));
  if (it == config_.programs.end()) return kShellFileNotFound;
  // A fixed program name, looked up on PATH only (as bytes: a folder there
  // may be named in any) and started without a shell, detached, its
  // standard streams on /dev/null. The play command that starts it comes
  // from the active window, which answers while PATH is searched (a folder
  // on a mount that does not answer is passed over) and whose Escape gives
  // the start up.
  if (it->second.empty() || it->second.find('/') != std::string::npos) return kShellFileNotFound;
  const std::optional<std::string> program =
      platform::FindProgramWhileAnswering(QApplication::activeWindow(), it->second);
  // No value means the search was given up, while an empty path means nothing was found; the
  // caller gets a different code for each.
  if (!program) return kShellGivenUp;
  if (program->empty()) return kShellFileNotFound;
  // Success says only that the program was started. Its player can be found once its name appears
  // on the bus and NameOwnerChanged has recorded it.
  return platform::StartDetachedProgram(*program, {}, platform::DetachedOutput::kDiscarded) ? kShellStarted
                                                                                            : kShellFileNotFound;
}

// An installed factory takes precedence, so no bus connection is opened while one is set.
std::unique_ptr<PlayerWindows> MakePlayerWindows() {
  if (WindowsFactory()) return WindowsFactory()();
  return std::make_unique<MprisWindows>(QDBusConnection::sessionBus(), DefaultMprisConfig());
}

// The earlier factory is moved aside before the new one is stored, so scopes can nest. They must
// end in reverse order, or a factory that should be gone is put back.
ScopedPlayerWindowsFactory::ScopedPlayerWindowsFactory(Factory factory) : previous_(std::move(WindowsFactory())) {
  WindowsFactory() = std::move(factory);
}

ScopedPlayerWindowsFactory::~ScopedPlayerWindowsFactory() { WindowsFactory() = std::move(previous_); }

}  // namespace folivant
