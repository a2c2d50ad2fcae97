// Titles composed from a player's properties: the song text stops growing
// at its cap, however many artists or however long a title the player
// sends, and the cut never changes what the strip shows.
#include "media/mpris_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/title_text.h"

namespace folivant {
namespace {

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::vector<std::u16string> Artists(int count) {
  std::vector<std::u16string> artists;
  for (int i = 0; i < count; ++i) artists.push_back(Text("Artist " + std::to_string(i)));
  return artists;
}

// The whole song as the players' text gives it, without any cap.
std::u16string WholeSong(const PlayerProperties& p) {
  std::u16string song;
  for (const std::u16string& artist : p.artists) {
    if (artist.empty()) continue;
    if (!song.empty()) song += u", ";
    song += artist;
  }
  if (!song.empty() && !p.title.empty()) song += u" - ";
  return song + p.title;
}

TEST(ComposedTitle, StopsGrowingAtTheCapAndShowsTheSameCaption) {
  struct Case {
    const char* name;
    std::vector<std::u16string> artists;
    std::u16string title;
  };
  const std::u16string pair = u"\U0001F3B5";
  const Case cases[] = {
      {"the list of a hundred thousand artists", Artists(100000), u"Song"},
      {"a title of a million characters", {u"Artist"}, std::u16string(1000000, u't')},
      {"a title alone, one over the cap", {}, std::u16string(kMaxSongText + 1, u't')},
      {"the cap inside the joining dash", {std::u16string(kMaxSongText - 2, u'a')}, u"Song"},
      {"the cap between artists", {std::u16string(kMaxSongText, u'a'), u"B"}, u"Song"},
      {"a pair across the cap", {}, std::u16string(kMaxSongText - 1, u't') + pair + u"tail"},
      {"a blank artist list past the cap", std::vector<std::u16string>(100000, u""), u"Song"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerProperties p;
    p.artists = c.artists;
    p.title = c.title;
    p.playback_status = u"Paused";
    const std::u16string song = ComposePlayerTitle(p, TitleForm::Plain);
    const std::u16string whole = WholeSong(p);
    EXPECT_LE(song.size(), kMaxSongText);
    EXPECT_EQ(song, whole.substr(0, song.size()));
    // Cut short only at the cap, or one short where a pair would split.
    EXPECT_GE(song.size(), std::min(whole.size(), kMaxSongText - 1));
    EXPECT_FALSE(!song.empty() && song.back() >= 0xD800 && song.back() <= 0xDBFF);

    const TitleReading winamp = ReadWinampText(ComposePlayerTitle(p, TitleForm::Winamp));
    EXPECT_EQ(winamp.state, kStatePaused);
    EXPECT_EQ(Utf8(winamp.caption), Utf8(ShownTitle(u" " + whole)));
    p.playback_status = u"Playing";
    const TitleReading spotify = ReadSpotifyText(CleanSpotifyText(ComposePlayerTitle(p, TitleForm::Spotify)));
    EXPECT_EQ(Utf8(spotify.caption), Utf8(ShownTitle(whole)));
  }
}

TEST(ComposedTitle, MoreArtistsPastTheCapChangeNothing) {
  PlayerProperties few;
  few.artists = Artists(20);
  few.title = u"Song";
  PlayerProperties many = few;
  many.artists = Artists(100000);
  EXPECT_EQ(ComposePlayerTitle(many, TitleForm::Winamp), ComposePlayerTitle(few, TitleForm::Winamp));
  EXPECT_EQ(ComposePlayerTitle(many, TitleForm::Plain).size(), kMaxSongText);
  // Below the cap the whole song is there, as before.
  few.artists = Artists(2);
  EXPECT_EQ(ComposePlayerTitle(few, TitleForm::Winamp), u"1. Artist 0, Artist 1 - Song - Winamp");
}

}  // namespace
}  // namespace folivant
