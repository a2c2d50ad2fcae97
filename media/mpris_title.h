#pragma once
// The window title a player would show, composed from what it publishes
// over MPRIS (its PlaybackStatus and Metadata), in the form each title
// reader expects: "N. Artist - Title - Winamp [Paused]" for the players
// driven as Winamp, "Artist - Title" or "Spotify" alone for those driven as
// Spotify. Plain C++: the fuzz target runs it without a bus.
#include <cstddef>
#include <string>
#include <vector>

#include "media/title_text.h"

namespace folivant {

// The longest song text (artists and title) put into a composed title.
// The readers show at most kMaxShownTitle characters of it, after a track
// number's blank and with one " - " joined; a song cut at twice that
// shows the same caption, and a player's long metadata costs no more than
// this on each read.
inline constexpr std::size_t kMaxSongText = 2 * kMaxShownTitle;

struct PlayerProperties {
  std::u16string playback_status;  // "Playing", "Paused", "Stopped" or other
  std::vector<std::u16string> artists;
  std::u16string title;
  int track_number = 0;  // 0 when the player gives none
  double volume = -1;    // 0..1; below 0 when not known
};

enum class TitleForm { Winamp, Spotify, Plain };

std::u16string ComposePlayerTitle(const PlayerProperties& properties, TitleForm form);

}  // namespace folivant
