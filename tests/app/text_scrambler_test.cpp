#include "app/text_scrambler.h"

#include <gtest/gtest.h>

#include <string>

namespace folivant {
namespace {

constexpr ScrambleVariant kBoth[] = {ScrambleVariant::A, ScrambleVariant::B};

// Every byte value at every position of the longest combined period (and
// beyond) reads back to itself, three digits per byte.
TEST(TextScrambler, EveryByteValueRoundTripsAtManyPositions) {
  for (ScrambleVariant v : kBoth) {
    for (int offset = 0; offset < 60; ++offset) {
      std::string bytes(static_cast<std::size_t>(offset), 'x');
      for (int c = 0; c < 256; ++c) bytes.push_back(static_cast<char>(c));
      const std::string digits = ScrambleBytes(v, bytes);
      ASSERT_EQ(digits.size(), bytes.size() * 3);
      ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
      std::string back;
      ASSERT_TRUE(UnscrambleBytes(v, digits, back)) << offset;
      ASSERT_EQ(back, bytes) << offset;
    }
  }
}

TEST(TextScrambler, TextsRoundTripThroughBothVariants) {
  const std::string texts[] = {"", "a", "42", "secret password", "Ünïcödé 名前 🙂", std::string("nul\0inside", 10)};
  for (const std::string& t : texts) {
    std::string plain = "stale";
    ASSERT_TRUE(UnscrambleTextA(ScrambleTextA(t), plain)) << t;
    EXPECT_EQ(plain, t);
    EXPECT_EQ(UnscrambleTextAOrError(ScrambleTextA(t)), t);
    EXPECT_EQ(UnscrambleTextB(ScrambleTextB(t)), t);
    EXPECT_EQ(ScrambleTextA(t).size(), t.size() * 3);
  }
}

// Stored files hold these exact strings: the per-position numbers must not
// drift.
TEST(TextScrambler, ScrambledFormIsFrozen) {
  EXPECT_EQ(ScrambleTextA("Ab"), "306204");
  EXPECT_EQ(ScrambleTextB("Ab"), "154429");
  EXPECT_EQ(ScrambleTextA("0123456789abcdef"),
            "255106363210220270174252225345268306510238477417");
  EXPECT_EQ(ScrambleTextB("0123456789abcdef"),
            "120282050160116312077134202171126208300369113294");
}

TEST(TextScrambler, SameCharacterDiffersWithPosition) {
  for (ScrambleVariant v : kBoth) {
    const std::string digits = ScrambleBytes(v, "aaaa");
    EXPECT_NE(digits.substr(0, 3), digits.substr(3, 3));
  }
  EXPECT_NE(ScrambleTextA("same text"), ScrambleTextB("same text"));
}

TEST(TextScrambler, MalformedDigitStringsFailAsEachVariantReports) {
  const ScrambleVariant a = ScrambleVariant::A;
  const struct {
    std::string scrambled;
    std::string partial_plain;  // what UnscrambleTextA leaves behind
  } cases[] = {
      {"1234", ""},                                     // not a multiple of three
      {ScrambleTextA("x") + "abc", "x"},                // second triplet not a number
      {ScrambleTextA("xy") + " 12", "xy"},              // blanks are not digits
      {ScrambleTextA("q") + "999", "q"},                // 999 / 2 - 4 is above 255
      {"000", ""},                                      // 0 / 3 - 37 is below 0
      {ScrambleBytes(a, "ok\xC3"), "ok"},               // cut multi-byte character
      {ScrambleBytes(a, "\xFF"), ""},                   // never valid in UTF-8
      {ScrambleBytes(a, "a\xC0\xAF"), "a"},             // overlong "/"
      {ScrambleBytes(a, "\xED\xA0\x80"), ""},           // surrogate
  };
  for (const auto& c : cases) {
    std::string plain = "stale";
    EXPECT_FALSE(UnscrambleTextA(c.scrambled, plain)) << c.scrambled;
    EXPECT_EQ(plain, c.partial_plain) << c.scrambled;
    EXPECT_EQ(UnscrambleTextAOrError(c.scrambled), "ERROR") << c.scrambled;
  }
  // Variant B gives nothing back, whatever part was readable.
  for (const std::string& s : {std::string("1234"), ScrambleTextB("x") + "abc", ScrambleBytes(ScrambleVariant::B, "\xFF"),
                               ScrambleTextB("fine") + "99"}) {
    EXPECT_EQ(UnscrambleTextB(s), "") << s;
  }
}

TEST(TextScrambler, EmptyTextReadsBackAsEmptySuccess) {
  std::string plain = "stale";
  EXPECT_TRUE(UnscrambleTextA("", plain));
  EXPECT_EQ(plain, "");
  EXPECT_EQ(UnscrambleTextAOrError(""), "");
  EXPECT_EQ(ScrambleTextA(""), "");
}

// A hand-edited triplet that is not a multiple of the multiplier rounds to
// the nearest code, halves to even: with m = 2 at position 2, 205 / 2 = 102.5
// gives 102 and 207 / 2 = 103.5 gives 104.
TEST(TextScrambler, InexactTripletsRoundHalvesToEven) {
  std::string plain;
  ASSERT_TRUE(UnscrambleTextA("306205", plain));
  EXPECT_EQ(plain, "Ab");  // (102 - 4) = 98 = 'b'
  ASSERT_TRUE(UnscrambleTextA("306207", plain));
  EXPECT_EQ(plain, "Ad");  // (104 - 4) = 100 = 'd'
}

}  // namespace
}  // namespace folivant
