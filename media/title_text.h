#pragma once
// The text rules of the playing-title readers: what the play state and the
// shown title are for a player's window text. Plain functions over 16-bit
// text, so they are tested and fuzzed without any player.
#include <string>
#include <string_view>

namespace folivant {

// The play state a title reader reports.
enum PlayState : int { kStateUnknown = -1, kStatePlaying = 0, kStateStopped = 1, kStatePaused = 2 };

// The longest title shown whole; longer ones keep this many characters
// followed by "..".
inline constexpr std::size_t kMaxShownTitle = 45;

struct TitleReading {
  int state = kStateUnknown;
  std::u16string caption;
};

// The state and caption for a Winamp window text: the status markers
// "[paused]", "[en pausa]", "[stopped]", "[detenido]" (any case), the text
// between a track number's dot and the " - Winamp" marker, its first " - "
// joined to "-", capped for the strip.
TitleReading ReadWinampText(std::u16string_view text);

// Spotify's window text with every "Spotify - " removed and every en dash
// turned into "-".
std::u16string CleanSpotifyText(std::u16string_view text);

// The state and caption for a cleaned Spotify text: "Spotify" alone is
// paused with no caption, any other text playing, the empty text unknown.
TitleReading ReadSpotifyText(std::u16string_view cleaned);

// The caption's last step for both players: the first " - " joined to
// "-", then at most kMaxShownTitle characters and "..". The strip shows it
// as plain text: control characters become blanks and a cut never splits a
// surrogate pair.
std::u16string ShownTitle(std::u16string text);

}  // namespace folivant
