// The playing-title readers of the three drivers.
#include "media/media_drivers.h"

namespace folivant {

std::u16string MediaDrivers::GetWindowCaption(PlayerWindow window) { return windows_.GetWindowText(window); }

std::u16string MediaDrivers::GetSpotifyTitle() { return CleanSpotifyText(GetWindowCaption(SpotifyWindow)); }

// Returns true only when a changed title was parsed; on false, state keeps the caller's value,
// even when the window has gone.
bool MediaDrivers::ReadWinampTitle(TitleLabel& label, bool& connected, int& state) {
  if (!windows_.IsWindow(WinampWindow)) {
    connected = false;
    WinampWindow = 0;
    // Blanks the label once per loss; emptying the stored title also makes a returning player's
    // same title count as new.
    if (!WinampLastTitle.empty()) {
      label.SetCaption(u"");
      WinampLastTitle.clear();
    }
    return false;
  }
  connected = true;
  std::u16string text = GetWindowCaption(WinampWindow);
  // An unchanged title costs one comparison: nothing is parsed or shown.
  if (text == WinampLastTitle) return false;
  WinampLastTitle = std::move(text);
  // For example, "7. Song - Winamp" gives playing and the caption " Song", its leading blank kept.
  const TitleReading reading = ReadWinampText(WinampLastTitle);
  state = reading.state;
  label.SetCaption(reading.caption);
  return true;
}

bool MediaDrivers::ReadSpotifyTitle(TitleLabel& label, bool& connected, int& state) {
  if (!windows_.IsWindow(SpotifyWindow)) {
    connected = false;
    SpotifyWindow = 0;
    if (!SpotifyLastTitle.empty()) {
      label.SetCaption(u"");
      SpotifyLastTitle.clear();
    }
    return false;
  }
  connected = true;
  std::u16string text = GetSpotifyTitle();
  // Compared after cleaning, so "Spotify - A" followed by "A" counts as unchanged.
  if (text == SpotifyLastTitle) return false;
  SpotifyLastTitle = std::move(text);
  const TitleReading reading = ReadSpotifyText(SpotifyLastTitle);
  state = reading.state;
  label.SetCaption(reading.caption);
  return true;
}

// Reports only whether the window exists: no title is read, the label is blanked on every call and
// the result is always false.
bool MediaDrivers::ReadWinMediaState(TitleLabel& label, bool& connected, int& state) {
  state = kStateUnknown;
  label.SetCaption(u"");
  connected = windows_.IsWindow(WinMediaWindow);
  if (!connected) WinMediaWindow = 0;
  return false;
}

}  // namespace folivant
