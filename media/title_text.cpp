#include "media/title_text.h"

namespace folivant {
namespace {

// Replaces every occurrence of `from` in one pass from the left, as a
// plain text substitution does (what a replacement creates is not searched
// again).
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(from, start)) != std::u16string_view::npos; start = at + from.size()) {
    out.append(text.substr(start, at - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

std::u16string AsciiLower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::u16string ShownTitle(std::u16string text) {
  if (const std::size_t at = text.find(u" - "); at != std::u16string::npos) text.replace(at, 3, u"-");
  if (text.size() > kMaxShownTitle) {
    std::size_t keep = kMaxShownTitle;
    // A pair cut in the middle would leave half a character.
    if (IsHighSurrogate(text[keep - 1])) --keep;
    text.resize(keep);
    text += u"..";
  }
  for (char16_t& c : text) {
    if (IsControl(c)) c = u' ';
  }
  return text;
}

TitleReading ReadWinampText(std::u16string_view text) {
  TitleReading reading;
  if (!text.empty()) {
    const std::u16string lower = AsciiLower(text);
    if (Contains(lower, u"[paused]") || Contains(lower, u"[en pausa]")) {
      reading.state = kStatePaused;
    } else if (Contains(lower, u"[stopped]") || Contains(lower, u"[detenido]")) {
      reading.state = kStateStopped;
    } else if (lower.back() == u']') {
      reading.state = kStateUnknown;
    } else {
      reading.state = kStatePlaying;
    }
  }
  // Positions below count from 1, 0 meaning "not found". Only a dot within
  // the first four characters counts: the one after a track number.
  std::size_t dot = text.find(u'.');
  dot = dot == std::u16string_view::npos || dot + 1 > 4 ? 0 : dot + 1;
  std::size_t marker = text.find(u" - Winamp");
  if (marker == std::u16string_view::npos) marker = text.find(u"Winamp");
  marker = marker == std::u16string_view::npos ? 0 : marker + 1;
  std::u16string title(text);
  if (marker > dot) {
    // The text between the dot and the marker; the blank after the dot
    // stays at the front.
    title = std::u16string(text.substr(dot, marker - dot - 1));
  }
  reading.caption = ShownTitle(std::move(title));
  return reading;
}

std::u16string CleanSpotifyText(std::u16string_view text) {
  return ReplaceAll(ReplaceAll(text, u"Spotify - ", u""), u"\u2013", u"-");
}

TitleReading ReadSpotifyText(std::u16string_view cleaned) {
  TitleReading reading;
  std::u16string title(cleaned);
  if (title == u"Spotify") {
    title.clear();
    reading.state = kStatePaused;
  } else if (!title.empty()) {
    reading.state = kStatePlaying;
  }
  reading.caption = ShownTitle(std::move(title));
  return reading;
}

}  // namespace folivant
