#include "media/mpris_title.h"

#include <algorithm>
#include <string_view>

namespace folivant {
namespace {

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Appends `text` to `song` up to kMaxSongText characters in all, so that
// the song never grows past what the readers can show, however long the
// player's metadata. Metadata is the players' text, shown and compared but
// never acted on: line breaks and other control characters become blanks
// so that the title stays one line. A cut never leaves half a surrogate
// pair.
void AppendCapped(std::u16string& song, std::u16string_view text) {
  if (song.size() >= kMaxSongText) return;
  std::size_t take = std::min(text.size(), kMaxSongText - song.size());
  if (take < text.size() && take > 0 && IsHighSurrogate(text[take - 1])) --take;
  for (char16_t c : text.substr(0, take)) song += IsControl(c) ? u' ' : c;
}

std::u16string ArtistAndTitle(const PlayerProperties& p) {
  std::u16string song;
  for (const std::u16string& artist : p.artists) {
    // Past the cap nothing more is joined.
    if (song.size() >= kMaxSongText) break;
    if (artist.empty()) continue;
    if (!song.empty()) AppendCapped(song, u", ");
    AppendCapped(song, artist);
  }
  if (p.title.empty()) return song;
  if (!song.empty()) AppendCapped(song, u" - ");
  AppendCapped(song, p.title);
  return song;
}

std::u16string Number(int value) {
  std::u16string out;
  const std::string digits = std::to_string(value);
  for (char c : digits) out += static_cast<char16_t>(c);
  return out;
}

}  // namespace

std::u16string ComposePlayerTitle(const PlayerProperties& p, TitleForm form) {
  const std::u16string song = ArtistAndTitle(p);
  switch (form) {
    case TitleForm::Spotify:
      // Spotify's window says "Spotify" alone whenever nothing plays.
      return p.playback_status == u"Playing" ? song : u"Spotify";
    case TitleForm::Plain:
      return song;
    case TitleForm::Winamp:
      break;
  }
  // The playlist number with its dot always leads, so that a dot early in
  // the song's own text is never taken for it.
  const int number = p.track_number >= 1 && p.track_number <= 999 ? p.track_number : 1;
  std::u16string text;
  if (!song.empty()) text = Number(number) + u". " + song + u" - ";
  text += u"Winamp";
  if (p.playback_status == u"Paused") text += u" [Paused]";
  if (p.playback_status == u"Stopped") text += u" [Stopped]";
  return text;
}

}  // namespace folivant
