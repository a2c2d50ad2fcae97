// Fuzzes the playing-title readers and the composition of a player's title
// from its MPRIS properties. The first byte picks the path: a raw window
// text for the Winamp and Spotify readers, or properties (status, artists,
// title, track number) composed and then read back. Invariants: a caption
// is at most 45 characters and "..", holds no control character and no
// half of a surrogate pair that the text did not have; a composed title
// read back gives the status it was composed from.
//   scripts/fuzz fuzz_media_titles 600
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/mpris_title.h"
#include "media/title_text.h"
#include "tests/fuzz/fuzz_check.h"

using namespace folivant;
using folivant::fuzz::Check;

namespace {

std::u16string Text16(const std::uint8_t* data, std::size_t size) {
  std::u16string out;
  for (std::size_t i = 0; i + 1 < size; i += 2) out += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  return out;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

int CountBrokenPairs(const std::u16string& text) {
  int broken = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i])) {
      if (i + 1 < text.size() && IsLow(text[i + 1])) {
        ++i;
      } else {
        ++broken;
      }
    } else if (IsLow(text[i])) {
      ++broken;
    }
  }
  return broken;
}

void CheckCaption(const TitleReading& reading, const std::u16string& source) {
  const std::u16string& c = reading.caption;
  Check(c.size() <= kMaxShownTitle + 2, "caption too long");
  if (c.size() > kMaxShownTitle) Check(c.substr(c.size() - 2) == u"..", "long caption without its dots");
  for (char16_t ch : c) Check(ch >= 0x20 && !(ch >= 0x7F && ch <= 0x9F), "control character shown");
  Check(CountBrokenPairs(c) <= CountBrokenPairs(source), "a cut split a surrogate pair");
  Check(reading.state >= -1 && reading.state <= 2, "state out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  if ((mode & 1) == 0) {
    const std::u16string text = Text16(data, size);
    CheckCaption(ReadWinampText(text), text);
    const std::u16string cleaned = CleanSpotifyText(text);
    Check(cleaned.find(u'\u2013') == std::u16string::npos, "en dash left");
    CheckCaption(ReadSpotifyText(cleaned), text);
    return 0;
  }
  // Properties: a status by the mode's bits, then artists, title split at
  // 0xFFFF characters.
  PlayerProperties p;
  static const char16_t* const statuses[] = {u"Playing", u"Paused", u"Stopped", u""};
  p.playback_status = statuses[(mode >> 1) & 3];
  p.track_number = (mode >> 3) * 37 - 100;
  const std::u16string all = Text16(data, size);
  std::size_t start = 0;
  std::vector<std::u16string> parts;
  for (std::size_t at; (at = all.find(u'\xFFFF', start)) != std::u16string::npos; start = at + 1)
    parts.push_back(all.substr(start, at - start));
  parts.push_back(all.substr(start));
  p.title = parts.back();
  parts.pop_back();
  p.artists = parts;

  const std::u16string winamp = ComposePlayerTitle(p, TitleForm::Winamp);
  const TitleReading w = ReadWinampText(winamp);
  CheckCaption(w, all);
  const int expected = p.playback_status == u"Paused"    ? kStatePaused
                       : p.playback_status == u"Stopped" ? kStateStopped
                                                         : kStatePlaying;
  // A song whose own text carries a status marker may decide first, as it
  // would in the player's own window; a plain song reads back as composed.
  const bool marker_in_song = all.find_first_of(u"[]") != std::u16string::npos;
  if (!marker_in_song) Check(w.state == expected, "composed status read back wrong");

  const std::u16string spotify = ComposePlayerTitle(p, TitleForm::Spotify);
  const TitleReading s = ReadSpotifyText(CleanSpotifyText(spotify));
  CheckCaption(s, all);
  if (p.playback_status != u"Playing") Check(s.state == kStatePaused && s.caption.empty(), "not paused");
  return 0;
}
