#include "media/media_drivers.h"

#include <algorithm>

#include "media/media_host.h"

namespace folivant {
namespace {

constexpr std::int16_t kVolumeStep = 35;
constexpr std::int16_t kVolumeMax = 255;

// lParam of a key message for one press: repeat count 1, the scan code in
// bits 16-23; a release also sets bit 30 (was down) and bit 31 (released).
std::int64_t KeyDownParam(std::uint32_t scan) { return 1 | (static_cast<std::int64_t>(scan & 0xFF) << 16); }
std::int64_t KeyUpParam(std::uint32_t scan) { return KeyDownParam(scan) | (1LL << 30) | (1LL << 31); }

}  // namespace

MediaDrivers::MediaDrivers(PlayerWindows& windows, MediaHost& host) : windows_(windows), host_(host) {}
MediaDrivers::~MediaDrivers() = default;

void MediaDrivers::FailureBox(const char* title) { host_.ShowNoPlayerBox(title); }

// ---- Finds ---------------------------------------------------------------------

bool MediaDrivers::FindWinamp() {
  if (windows_.IsWindow(WinampWindow)) return true;
  WinampWindow = 0;
  WinampWindow = windows_.FindWindow(kWinampClass);
  if (WinampWindow == 0) return false;
  // A newly found Winamp: the program's own record of its volume starts over.
  WinampVolume = kWinampStartVolume;
  return true;
}

bool MediaDrivers::FindWinMedia() {
  if (windows_.IsWindow(WinMediaWindow)) return true;
  WinMediaWindow = 0;
  WinMediaWindow = windows_.FindWindow(kWinMediaClass);
  return WinMediaWindow != 0;
}

bool MediaDrivers::FindSpotify() {
  if (windows_.IsWindow(SpotifyWindow)) return true;
  SpotifyWindow = 0;
  SpotifyWindow = windows_.FindWindow(kSpotifyClass);
  return SpotifyWindow != 0;
}

// ---- Commands by message ---------------------------------------------------------

void MediaDrivers::Command(PlayerWindow window, std::uint64_t id, const char* box_title) {
  if (!windows_.IsWindow(window)) {
    FailureBox(box_title);
    return;
  }
  windows_.SendMessage(window, kWmCommand, id, 0);
}

bool MediaDrivers::Launch(std::string_view program, bool check_result) {
  // The program is looked for with the event loop running, as the start
  // is waited for: this object may go during either.
  const std::weak_ptr<int> alive = alive_;
  const int result = windows_.ShellExecute(program);
  if (alive.expired()) return false;
  launch_given_up_ = result == kShellGivenUp;
  if (launch_given_up_) return false;
  if (check_result && (result == kShellFileNotFound || result == kShellPathNotFound)) return false;
  host_.PauseWithEvents(kPlayerStartWait);
  return !alive.expired();
}

bool MediaDrivers::LaunchWinamp() { return Launch("winamp", true); }
bool MediaDrivers::LaunchWinMedia() { return Launch("wmplayer", false); }

void MediaDrivers::PlayWithStart(PlayerWindow& window, bool (MediaDrivers::*launch)(),
                                 bool (MediaDrivers::*find)(), std::uint64_t id, const char* box_title) {
  if (windows_.IsWindow(window)) {
    windows_.SendMessage(window, kWmCommand, id, 0);
    return;
  }
  const std::weak_ptr<int> alive = alive_;
  const bool started = (this->*launch)();
  // The window may have closed during the wait: nothing of it is left.
  // A start the reader gave up is not reported as failed.
  if (alive.expired() || launch_given_up_) return;
  if (started && (this->*find)() && windows_.IsWindow(window)) {
    windows_.SendMessage(window, kWmCommand, id, 0);
    return;
  }
  FailureBox(box_title);
}

void MediaDrivers::WinampNext() { Command(WinampWindow, kWinampNext, kWinampBoxTitle); }
void MediaDrivers::WinampPrevious() { Command(WinampWindow, kWinampPrevious, kWinampBoxTitle); }
void MediaDrivers::WinampPause() { Command(WinampWindow, kWinampPause, kWinampBoxTitle); }
void MediaDrivers::WinampStop() { Command(WinampWindow, kWinampStop, kWinampBoxTitle); }
void MediaDrivers::WinampPlay() {
  PlayWithStart(WinampWindow, &MediaDrivers::LaunchWinamp, &MediaDrivers::FindWinamp, kWinampPlay, kWinampBoxTitle);
}

// The program's own record of the volume knows nothing of changes made in
// the player itself: a player at its full volume would be set to the
// record's 165 of 255 by a volume-up step. A player that reports its volume
// is stepped from what it reports; the record stays for one that does not.
void MediaDrivers::TakeReportedWinampVolume() {
  const std::optional<int> reported = windows_.GetVolume(WinampWindow);
  if (!reported) return;
  WinampVolume = static_cast<std::int16_t>(std::clamp<int>(*reported, 0, kVolumeMax));
}

bool MediaDrivers::WinampVolumeUp() {
  if (!windows_.IsWindow(WinampWindow)) {
    FailureBox(kWinampBoxTitle);
    return true;
  }
  TakeReportedWinampVolume();
  if (WinampVolume < kVolumeMax) {
    WinampVolume = static_cast<std::int16_t>(std::min<int>(WinampVolume + kVolumeStep, kVolumeMax));
    windows_.SendMessage(WinampWindow, kWmUser, static_cast<std::uint64_t>(WinampVolume), kWinampSetVolume);
  }
  return WinampVolume != kVolumeMax;
}

bool MediaDrivers::WinampVolumeDown() {
  if (!windows_.IsWindow(WinampWindow)) {
    FailureBox(kWinampBoxTitle);
    return true;
  }
  TakeReportedWinampVolume();
  if (WinampVolume > 0) {
    WinampVolume = static_cast<std::int16_t>(std::max<int>(WinampVolume - kVolumeStep, 0));
    windows_.SendMessage(WinampWindow, kWmUser, static_cast<std::uint64_t>(WinampVolume), kWinampSetVolume);
  }
  return WinampVolume != 0;
}

void MediaDrivers::WinMediaNext() { Command(WinMediaWindow, kWinMediaNext, kWinMediaBoxTitle); }
void MediaDrivers::WinMediaPrevious() { Command(WinMediaWindow, kWinMediaPrevious, kWinMediaBoxTitle); }
void MediaDrivers::WinMediaStop() { Command(WinMediaWindow, kWinMediaStop, kWinMediaBoxTitle); }
void MediaDrivers::WinMediaPlayPause() {
  PlayWithStart(WinMediaWindow, &MediaDrivers::LaunchWinMedia, &MediaDrivers::FindWinMedia, kWinMediaPlayPause,
                kWinMediaBoxTitle);
}

bool MediaDrivers::WinMediaVolumeUp() {
  Command(WinMediaWindow, kWinMediaVolumeUp, kWinMediaBoxTitle);
  return true;
}

bool MediaDrivers::WinMediaVolumeDown() {
  if (!windows_.IsWindow(WinMediaWindow)) {
    // Alone among the commands, this failure lets go of the window.
    WinMediaWindow = 0;
    FailureBox(kWinMediaBoxTitle);
    return true;
  }
  windows_.SendMessage(WinMediaWindow, kWmCommand, kWinMediaVolumeDown, 0);
  return true;
}

// ---- Spotify: key strokes ----------------------------------------------------------

void MediaDrivers::SpotifyStroke(std::uint32_t virtual_key, bool with_control) {
  if (!windows_.IsWindow(SpotifyWindow)) {
    FailureBox(kSpotifyBoxTitle);
    return;
  }
  if (with_control) windows_.KeybdEvent(kVkControl, windows_.MapVirtualKey(kVkControl), 0);
  const std::uint32_t scan = windows_.MapVirtualKey(virtual_key);
  windows_.SendMessage(SpotifyWindow, kWmKeyDown, virtual_key, KeyDownParam(scan));
  windows_.SendMessage(SpotifyWindow, kWmKeyUp, virtual_key, KeyUpParam(scan));
  if (with_control) windows_.KeybdEvent(kVkControl, windows_.MapVirtualKey(kVkControl), kKeyEventKeyUp);
}

void MediaDrivers::SpotifyNext() { SpotifyStroke(kVkRight, true); }
void MediaDrivers::SpotifyPrevious() { SpotifyStroke(kVkLeft, true); }
void MediaDrivers::SpotifyPlayPause() { SpotifyStroke(kVkSpace, false); }
bool MediaDrivers::SpotifyVolumeUp() {
  SpotifyStroke(kVkUp, true);
  return true;
}
bool MediaDrivers::SpotifyVolumeDown() {
  SpotifyStroke(kVkDown, true);
  return true;
}

void MediaDrivers::SpotifyPlay() {
  if (!windows_.IsWindow(SpotifyWindow)) {
    FailureBox(kSpotifyBoxTitle);
    return;
  }
  const std::u16string first = GetSpotifyTitle();
  const std::u16string second = GetSpotifyTitle();
  // "Spotify" alone: nothing plays.
  if (first.empty() || second == u"Spotify") SpotifyStroke(kVkSpace, false);
}

void MediaDrivers::SpotifyStop() {
  if (windows_.IsWindow(SpotifyWindow) && GetSpotifyTitle() != u"Spotify") SpotifyPlayPause();
}

}  // namespace folivant
