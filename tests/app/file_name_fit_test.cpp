/*
 * Checks how file names are cut to a byte limit without splitting a UTF-8 character. The two
 * cutting functions are run through one shared table check, and the tests after them cover whole
 * names: kept when they fit, otherwise shortened with a `~` mark, a short extension surviving. The
 * last tests look at paths part by part and at partial names carrying `.fltmp.`. Limits count
 * bytes, not characters, so the tables mix ASCII with three- and four-byte characters.
 */
#include "app/file_name_fit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/utf8.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::Repeat;

const std::string kJa = "\xE3\x81\x82";  // one Japanese character, three bytes

// A cut of `text` to at most `max` bytes, and what it must give.
struct CutCase {
  std::string text;
  std::size_t max;
  std::string want;
};

// Takes the cutting function as a pointer, so the prefix and suffix tables share one loop; a
// failure prints the text and limit of its row.
void ExpectCuts(std::string_view (*cut)(std::string_view, std::size_t), std::initializer_list<CutCase> cases) {
  for (const CutCase& c : cases) EXPECT_EQ(cut(c.text, c.max), c.want) << c.text << " " << c.max;
}

TEST(FileNameFit, Utf8PrefixNeverCutsACharacter) {
  // "a" + kJa is four bytes: a limit of 3 would end inside the character, so the cut falls back to
  // the single byte "a", while 4 keeps both.
  ExpectCuts(Utf8Prefix, {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"abc", 0, ""},
      {"a" + kJa, 3, "a"},
      {"a" + kJa, 4, "a" + kJa},
      {kJa + kJa, 5, kJa},
      {"\xF0\x9F\x98\x80x", 3, ""},         // a four-byte character whole or not at all
      {"\xF0\x9F\x98\x80x", 4, "\xF0\x9F\x98\x80"},
      {"a\x80\x80z", 2, "a\x80"},            // stray continuation bytes count alone
  });
}

TEST(FileNameFit, Utf8SuffixNeverCutsACharacter) {
  ExpectCuts(Utf8Suffix, {
      {"abc", 5, "abc"},
      {"abc", 2, "bc"},
      {"abc", 0, ""},
      {kJa + "a", 3, "a"},
      {kJa + "a", 4, kJa + "a"},
      {kJa + kJa, 5, kJa},
      {"x\xF0\x9F\x98\x80", 3, ""},  // a four-byte character whole or not at all
      {"caf\xE9.jpg", 5, "\xE9.jpg"},  // a Latin-1 byte counts alone
      {"a\x80\x80z", 2, "\x80z"},      // stray continuation bytes count alone
  });
}

TEST(FileNameFit, ANameThatFitsIsKept) {
  // The second and third names are exactly 255 bytes (251 + 4 and 85 * 3), the longest that the
  // default limit leaves alone.
  for (const std::string& name :
       {std::string("p001.jpg"), Repeat("a", 251) + ".jpg", Repeat(kJa, 85), std::string(".x.jpg"), std::string("")}) {
    EXPECT_EQ(FitFileName(name), name);
  }
  EXPECT_EQ(FitFileName("abcdef.jpg", 10), "abcdef.jpg");
}

TEST(FileNameFit, ALongNameFitsKeepsItsExtensionAndStaysValidUtf8) {
  const std::string names[] = {
      Repeat("a", 252) + ".jpg",               // 256 bytes
      Repeat("b", 300) + ".jpeg",
      Repeat(kJa, 98) + ".png",                 // 297 bytes
      "\xF0\x9F\x98\x80" + Repeat(kJa, 90) + ".webp",
      Repeat("c", 400),                         // no extension
      Repeat("d", 250) + "." + Repeat("e", 40), // a "extension" too long to keep
  };
  for (const std::string& name : names) {
    for (const std::size_t max : {std::size_t{255}, std::size_t{246}, std::size_t{200}, std::size_t{40}}) {
      const std::string fitted = FitFileName(name, max);
      EXPECT_LE(fitted.size(), max) << name;
      // Up to three bytes may go unused, since a whole character may not fit in the space left:
      // for a limit of 40, sizes 37 to 40 pass.
      EXPECT_GT(fitted.size(), max - 4) << "uses the room it has: " << name;
      EXPECT_TRUE(platform::IsValidUtf8(fitted)) << fitted;
      EXPECT_NE(fitted.find('~'), std::string::npos) << fitted;
      const std::size_t dot = name.rfind('.');
      // The length counts the dot: ".jpeg" is 5 and must survive, while the dot with 40 letters is
      // 41 and is not checked.
      if (dot != std::string::npos && name.size() - dot <= 16) {
        EXPECT_EQ(fitted.substr(fitted.size() - (name.size() - dot)), name.substr(dot)) << fitted;
      }
      EXPECT_EQ(FitFileName(name, max), fitted) << "the same name always gives the same result";
    }
  }
}

TEST(FileNameFit, LongNamesThatDifferOnlyPastTheCutStayApart) {
  // With 260 bytes before the digits, a plain cut at 255 would make both names equal; the
  // difference has to come from what the shortening adds.
  const std::string stem = Repeat("p", 260);
  const std::string a = FitFileName(stem + "001.jpg");
  const std::string b = FitFileName(stem + "002.jpg");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 255u);
  EXPECT_EQ(a.substr(0, 200), b.substr(0, 200));
}

TEST(FileNameFit, TooLittleRoomForTheMarkCutsTheName) {
  EXPECT_EQ(FitFileName("abcdefghijklmnopqrstuvwxyz.jpg", 10), "abcdefghij");
  // Eight bytes hold two three-byte characters, and the two bytes left over stay unused.
  EXPECT_EQ(FitFileName(Repeat(kJa, 10), 8), kJa + kJa);
}

TEST(FileNameFit, EveryPartFitsLooksAtEachPart) {
  const std::string at = Repeat("a", 255), over = Repeat("b", 256);
  // The limit applies to each part, so two 255-byte parts pass though the path is 511 bytes; 86
  // Japanese characters fail because they take 258.
  const std::pair<std::string, bool> cases[] = {
      {"", true},          {"p.jpg", true},          {at, true},
      {over, false},       {"/x/" + at + "/y", true}, {"/x/" + over + "/y", false},
      {at + "/" + at, true}, {"x/" + Repeat(kJa, 86), false},
  };
  for (const auto& [path, fits] : cases) EXPECT_EQ(EveryPartFits(path), fits) << path;
}

TEST(FileNameFit, PartialNamesCarryTheMarkAndFitWithTheRoomAsked) {
  EXPECT_EQ(FittedPartialFileName("p 01.jpg"), "p 01.fltmp.jpg");
  EXPECT_EQ(FittedPartialFileName("cover"), "cover.fltmp.");
  EXPECT_EQ(FittedPartialFileName("a.b.png", 11), "a.b.fltmp.png");
  // The first name fits by itself at 252 bytes, but inserting ".fltmp" would make it 258, so it
  // must be shortened too.
  for (const std::string& name : {Repeat("a", 248) + ".jpg", Repeat(kJa, 90) + ".png", Repeat("c", 300)}) {
    for (const std::size_t reserve : {std::size_t{0}, std::size_t{11}}) {
      const std::string partial = FittedPartialFileName(name, reserve);
      // The reserve is room left free for the caller: with 11, the partial name may take at most
      // 244 bytes.
      EXPECT_LE(partial.size() + reserve, 255u) << partial;
      EXPECT_NE(partial.find(".fltmp."), std::string::npos) << partial;
      EXPECT_TRUE(platform::IsValidUtf8(partial)) << partial;
    }
  }
}

}  // namespace
}  // namespace folivant
