#include "media/mpris_title.h"

namespace folivant {
namespace {

// Metadata is the players' text, shown and compared but never acted on:
// line breaks and other control characters become blanks so that the
// title stays one line.
std::u16string OneLine(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = u' ';
  }
  return out;
}

std::u16string ArtistAndTitle(const PlayerProperties& p) {
  std::u16string artists;
  for (const std::u16string& artist : p.artists) {
    if (artist.empty()) continue;
    if (!artists.empty()) artists += u", ";
    artists += OneLine(artist);
  }
  const std::u16string title = OneLine(p.title);
  if (artists.empty()) return title;
  if (title.empty()) return artists;
  return artists + u" - " + title;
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
