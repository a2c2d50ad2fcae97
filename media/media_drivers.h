#pragma once
// The three media-player drivers (Winamp, Windows Media Player, Spotify)
// and their playing-title readers. Each driver holds its player's main
// window for the whole run and reaches the player only through the
// desktop-windows layer; unreachable players are reported in the failure
// box titled with the player's name.
//
// Starting a player waits 6 seconds with the interface running, so the
// object can be destroyed meanwhile (its window closed): every operation
// that waits returns at once, touching nothing, when that happened.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/player_windows.h"
#include "media/title_text.h"

namespace folivant {

class MediaHost;

// The display that a title reader writes the cut title into.
class TitleLabel {
 public:
  virtual ~TitleLabel() = default;
  virtual void SetCaption(const std::u16string& caption) = 0;
};

inline constexpr char kWinampBoxTitle[] = "Folivant - Winamp";
inline constexpr char kWinMediaBoxTitle[] = "Folivant - Windows Media Player";
inline constexpr char kSpotifyBoxTitle[] = "Folivant - Spotify";
inline constexpr std::int16_t kWinampStartVolume = 130;
inline constexpr float kPlayerStartWait = 6.0f;

class MediaDrivers {
 public:
  MediaDrivers(PlayerWindows& windows, MediaHost& host);
  ~MediaDrivers();
  MediaDrivers(const MediaDrivers&) = delete;
  MediaDrivers& operator=(const MediaDrivers&) = delete;

  // ---- Connected tests: a window is held (it may be gone already) ----
  bool IsWinampConnected() const { return WinampWindow != 0; }
  bool IsWinMediaConnected() const { return WinMediaWindow != 0; }
  bool IsSpotifyConnected() const { return SpotifyWindow != 0; }

  // ---- Finds: the player's window is held after the call ----
  bool FindWinamp();
  bool FindWinMedia();
  bool FindSpotify();

  // ---- Winamp ----
  void WinampNext();
  void WinampPrevious();
  void WinampPlay();
  void WinampPause();
  void WinampStop();
  // One step of 35 on Winamp's scale from the volume the player reports,
  // or from WinampVolume where it reports none. False when the volume
  // stands at its bound after the call.
  bool WinampVolumeUp();
  bool WinampVolumeDown();
  bool LaunchWinamp();

  // ---- Windows Media Player ----
  void WinMediaNext();
  void WinMediaPrevious();
  void WinMediaPlayPause();
  void WinMediaStop();
  bool WinMediaVolumeUp();
  bool WinMediaVolumeDown();
  bool LaunchWinMedia();

  // ---- Spotify ----
  void SpotifyNext();
  void SpotifyPrevious();
  void SpotifyPlay();
  void SpotifyPlayPause();
  void SpotifyStop();
  bool SpotifyVolumeUp();
  bool SpotifyVolumeDown();

  // ---- Title readers ----
  // Any window's title.
  std::u16string GetWindowCaption(PlayerWindow window);
  // Spotify's title, cleaned (title_text.h).
  std::u16string GetSpotifyTitle();
  // True when the player's title changed since the last call; `connected`
  // is written on every call, `state` only with a True result, the label
  // only on a change or when the window went away with a title shown.
  bool ReadWinampTitle(TitleLabel& label, bool& connected, int& state);
  bool ReadSpotifyTitle(TitleLabel& label, bool& connected, int& state);
  // Always False; state -1 and an empty label on every call.
  bool ReadWinMediaState(TitleLabel& label, bool& connected, int& state);

  // ---- Driver state ----
  PlayerWindow WinampWindow = 0;
  // The program's own record of Winamp's volume: 130 after each new find,
  // replaced before each step by the volume the player reports, if any.
  std::int16_t WinampVolume = kWinampStartVolume;
  PlayerWindow WinMediaWindow = 0;
  PlayerWindow SpotifyWindow = 0;
  std::u16string WinampLastTitle;
  std::u16string SpotifyLastTitle;

 private:
  void FailureBox(const char* title);
  // Takes the volume Winamp's window reports, where it reports one, as the
  // start of the next step.
  void TakeReportedWinampVolume();
  // Sends a command to a held window that still exists; the failure box
  // otherwise.
  void Command(PlayerWindow window, std::uint64_t id, const char* box_title);
  void SpotifyStroke(std::uint32_t virtual_key, bool with_control);
  // Starts `program`; false when it cannot be found and `check_result`.
  // Also false when this object went away during the wait, or the start
  // was given up (launch_given_up_).
  bool Launch(std::string_view program, bool check_result);
  // Play with start: the held window, else start, find, test, then send.
  void PlayWithStart(PlayerWindow& window, bool (MediaDrivers::*launch)(), bool (MediaDrivers::*find)(),
                     std::uint64_t id, const char* box_title);

  PlayerWindows& windows_;
  MediaHost& host_;
  // The last Launch was given up by the reader: its command says nothing.
  bool launch_given_up_ = false;
  // Expires when the object is destroyed: waits look at it afterwards.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace folivant
