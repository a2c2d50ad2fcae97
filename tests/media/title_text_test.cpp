/*
 * Checks how player window titles become a play state and a short caption, and how any title is
 * made fit to show. Winamp text is read directly, while Spotify text goes through its cleaning
 * step first and the reader gets the result. Both readers are driven by tables of input, expected
 * state and expected caption.
 */
#include "media/title_text.h"

#include <gtest/gtest.h>

#include <string>

namespace folivant {
namespace {

std::string Utf8(const std::u16string& text) {
  std::string out;
  // Each non-ASCII code unit becomes one '?', so a surrogate pair gives two.
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(WinampText, StateAndCaptionAsItsWindowShowsThem) {
  struct Case {
    std::u16string text;
    int state;
    std::u16string caption;
  };
  const std::u16string sixty(60, u'x');
  // An unknown bracketed word gives state -1 but still a caption. Only the first " - " closes up
  // to "-". A cut caption keeps 45 units before "..": the space left after "1." plus 44 x's.
  const Case cases[] = {
      {u"12. Artist - Song - Winamp [Paused]", 2, u" Artist-Song"},
      {u"1. Artist - Song - Winamp", 0, u" Artist-Song"},
      {u"3. A - B - Winamp [Stopped]", 1, u" A-B"},
      {u"3. A - B - Winamp [Detenido]", 1, u" A-B"},
      {u"3. A - B - Winamp [EN PAUSA]", 2, u" A-B"},
      {u"4. A - B - Winamp [Pausiert]", -1, u" A-B"},
      {u"1234. Artist - Song - Winamp", 0, u"1234. Artist-Song"},
      {u"Winamp 5.5", 0, u""},
      {u"", -1, u""},
      {u"No marker - here - at all", 0, u"No marker-here - at all"},
      {u"1. " + sixty + u" - Winamp", 0, u" " + sixty.substr(0, 44) + u".."},
      {u"1." + std::u16string(45, u'y') + u" - Winamp", 0, std::u16string(45, u'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    const TitleReading reading = ReadWinampText(c.text);
    EXPECT_EQ(reading.state, c.state);
    EXPECT_EQ(Utf8(reading.caption), Utf8(c.caption));
  }
}

TEST(SpotifyText, CleaningAndCaption) {
  EXPECT_EQ(CleanSpotifyText(u"Spotify - Artist \u2013 Song"), u"Artist - Song");
  struct Case {
    std::u16string window;
    int state;
    std::u16string caption;
  };
  const Case cases[] = {
      {u"Spotify - Artist \u2013 Song", 0, u"Artist-Song"},
      {u"Spotify", 2, u""},
      {u"Artist \u2013 Song - Live", 0, u"Artist-Song - Live"},
      {u"", -1, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.window));
    const TitleReading reading = ReadSpotifyText(CleanSpotifyText(c.window));
    EXPECT_EQ(reading.state, c.state);
    EXPECT_EQ(reading.caption, c.caption);
  }
}

TEST(ShownTitle, IsPlainTextAndNeverSplitsACharacter) {
  // The literal is split because \x7f would otherwise take the following d as a hex digit.
  EXPECT_EQ(ShownTitle(u"a\tb\nc\x7f" u"d\x85"), u"a b c d ");
  // A pair that would straddle the cut is left out whole.
  std::u16string text(44, u'a');
  text += u"\U0001F3B5tail";
  EXPECT_EQ(ShownTitle(text), std::u16string(44, u'a') + u"..");
  // 43 letters plus the pair's two units make exactly 45, so the pair stays.
  text = std::u16string(43, u'a') + u"\U0001F3B5tail";
  EXPECT_EQ(ShownTitle(text), std::u16string(43, u'a') + u"\U0001F3B5..");
  EXPECT_EQ(ShownTitle(std::u16string(45, u'z')), std::u16string(45, u'z'));
}

}  // namespace
}  // namespace folivant
