/*
 * Table-driven tests for small text and number helpers: parsing and writing numbers, shortening
 * text, formatting dates, reading Caps Lock and choosing a page gap divisor. Number and date
 * results depend on the user's locale, so the tests put a scoped override in place first and then
 * call the helper, which picks the setting up without being handed it. An override lasts until its
 * scope ends, so expected values are only right inside that block. Several tests also feed one
 * helper's output into another, so writer and reader have to agree.
 */
#include "app/value_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "platform/keyboard_state.h"

namespace folivant {
namespace {

// ---- Numbers -------------------------------------------------------------

struct LongCase {
  // May hold "#" where a decimal separator belongs; WithSeparator puts the real one in before
  // parsing.
  std::string text;
  // No value means the text must be refused, which is different from a parsed 0.
  std::optional<std::int32_t> value;
};

// Texts whose separator is written as "#": each case runs in a locale with
// "." and one with ",", the "#" standing for that locale's separator.
std::string WithSeparator(std::string text, const std::string& separator) {
  // The search goes on behind the separator just written, so inserted text is not scanned again
  // and the loop ends whatever the separator holds. With ",", "1#2#3" becomes "1,2#3" and then
  // "1,2,3".
  for (std::size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + separator.size())) {
    text.replace(at, 1, separator);
  }
  return text;
}

// Blanks and tabs around the number are dropped, but a line feed is not, and neither a blank
// inside the number nor an embedded zero byte is skipped.
TEST(ParseLong, GrammarInBothSeparatorLocales) {
  // The range is checked after rounding. 2147483647.4 rounds down and fits, while 2147483647.5 is
  // a tie whose even neighbour is 2147483648, one too many. On the negative side -2147483648.5
  // ties to the even -2147483648 and still fits. The number of digits does not matter by itself: a
  // long run of leading zeros before 42 is accepted.
  const LongCase cases[] = {
      {"0", 0},
      {"12", 12},
      {" 12 ", 12},
      {"\t12\t", 12},
      {"+7", 7},
      {"-7", -7},
      {"  -0012  ", -12},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"3000000000", std::nullopt},
      {"00000000000000000000042", 42},
      {"99999999999999999999999999", std::nullopt},
      // Fractions round halves to the even neighbour, exactly on the digits.
      {"2#5", 2},
      {"3#5", 4},
      {"-2#5", -2},
      {"2#4999999", 2},
      {"2#5000000000000000000001", 3},
      {"0#4", 0},
      {"1#", 1},
      {"#5", 0},
      {"#51", 1},
      {"2147483647#4", 2147483647},
      {"2147483647#5", std::nullopt},
      {"2147483646#5", 2147483646},
      {"2147483646#50000000000000000001", 2147483647},
      {"-2147483648#5", std::numeric_limits<std::int32_t>::min()},
      {"-2147483648#51", std::nullopt},
      // Rejected forms.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"#", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"- 5", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"5-", std::nullopt},
      {"1 2", std::nullopt},
      {"1#2#3", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"1E3", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"１２", std::nullopt},  // full-width digits
      {"12\n", std::nullopt},
      {std::string("1\0" "2", 3), std::nullopt},
  };
  for (const std::string separator : {".", ","}) {
    // Built inside the loop, so the override of one pass is gone before the next pass sets its
    // own.
    ScopedDecimalSeparator locale(separator);
    for (const LongCase& c : cases) {
      const std::string text = WithSeparator(c.text, separator);
      EXPECT_EQ(ParseLong(text), c.value) << "'" << text << "' with separator " << separator;
    }
  }
}

TEST(ParseLong, OtherLocalesSeparatorIsNotAccepted) {
  {
    ScopedDecimalSeparator locale(",");
    EXPECT_EQ(ParseLong("2.5"), std::nullopt);  // "." is then neither separator nor digit
    // Reading "1.000" as one thousand or as one would both be wrong here, so the text is refused
    // outright.
    EXPECT_EQ(ParseLong("1.000"), std::nullopt);  // no group separators either
    EXPECT_EQ(ParseDouble("2.5"), std::nullopt);
  }
  {
    ScopedDecimalSeparator locale(".");
    EXPECT_EQ(ParseLong("2,5"), std::nullopt);
    EXPECT_EQ(ParseLong("1,000"), std::nullopt);
  }
  // A separator of more than one byte, as some locales have.
  ScopedDecimalSeparator locale("\xD9\xAB");
  // The literal is split in two because a hex escape takes in all hex digits that follow: written
  // together, the 5 would become part of the escape.
  EXPECT_EQ(ParseDouble("1\xD9\xAB" "5"), 1.5);
  // 1.5 lies halfway between 1 and 2 and goes to the even 2, so the two-byte separator was
  // recognised as a fraction mark.
  EXPECT_EQ(ParseLong("1\xD9\xAB" "5"), 2);
  // Half of the separator is not a separator: the whole byte sequence has to match.
  EXPECT_EQ(ParseLong("1\xD9"), std::nullopt);
}

// The same grammar as for whole numbers, but 3000000000 is accepted because the 32-bit limit does
// not apply. Exponents, hex floats, "nan" and "infinity" are refused although the C library's
// strtod would read them.
TEST(ParseDouble, GrammarInBothSeparatorLocales) {
  const struct {
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"0", 0.0},
      {" 1#5 ", 1.5},
      {"-0#25", -0.25},
      {"+3", 3.0},
      {"1#", 1.0},
      {"#5", 0.5},
      {"3000000000", 3000000000.0},
      {"0#1", 0.1},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"-", std::nullopt},
      {"-#", std::nullopt},
      {"1e5", std::nullopt},
      {"0x1p3", std::nullopt},
      {"nan", std::nullopt},
      {"-inf", std::nullopt},
      {"infinity", std::nullopt},
      {"1 000", std::nullopt},
      {"1#2#3", std::nullopt},
  };
  for (const std::string separator : {".", ","}) {
    ScopedDecimalSeparator locale(separator);
    for (const auto& c : cases) {
      const std::string text = WithSeparator(c.text, separator);
      // Compared for exact equality, not within a tolerance: the parser must return the very
      // double the compiler makes of the same decimal literal.
      EXPECT_EQ(ParseDouble(text), c.value) << "'" << text << "' with separator " << separator;
      // The validity check must agree with the parser on each text, so a caller may test first and
      // parse afterwards.
      EXPECT_EQ(IsValidDouble(text), c.value.has_value()) << text;
    }
  }
}

TEST(ParseDouble, RangeLimitsAndLongDigitStrings) {
  ScopedDecimalSeparator locale(".");
  // The largest finite double written out in full, without an exponent, since the grammar has
  // none.
  const std::string max_text = "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";
  EXPECT_EQ(ParseDouble(max_text), std::numeric_limits<double>::max());
  // With 308 zeros this is 1e308, below the limit of about 1.798e308. One more zero makes 1e309,
  // which is refused instead of becoming infinity.
  EXPECT_EQ(ParseDouble("1" + std::string(308, '0')), 1e308);
  EXPECT_EQ(ParseDouble("1" + std::string(309, '0')), std::nullopt);  // beyond the range
  EXPECT_EQ(ParseDouble("-1" + std::string(400, '0')), std::nullopt);
  EXPECT_EQ(ParseDouble(std::string(100000, '0') + "7"), 7.0);         // leading zeros
  EXPECT_EQ(ParseDouble("0." + std::string(400, '0') + "1"), 0.0);     // too small: zero
  // Long runs of zeros cost time but must not change the result: too small a number is a valid
  // zero, not a refusal.
  EXPECT_EQ(ParseDouble("0." + std::string(2000000, '0') + "1"), 0.0);
  EXPECT_EQ(ParseDouble("1." + std::string(2000000, '0')), 1.0);

  // A million significant digits: read quickly and rounded correctly.
  EXPECT_EQ(ParseDouble("0." + std::string(1000000, '3')), 1.0 / 3.0);
  EXPECT_EQ(ParseLong(std::string(1000000, '9')), std::nullopt);
  // 7.999... lies above 7.5 and rounds to 8, which fits, whereas a million nines before the
  // separator are far out of range.
  EXPECT_EQ(ParseLong("7." + std::string(1000000, '9')), 8);

  // 2^53 + 1 lies exactly halfway between two doubles: it goes to the even
  // one, and any nonzero digit far beyond decides the tie upwards.
  EXPECT_EQ(ParseDouble("9007199254740993"), 9007199254740992.0);
  // The digit 1 stands a thousand zeros behind the separator, so a parser that drops digits beyond
  // some fixed count would see a plain tie and return ...992.
  EXPECT_EQ(ParseDouble("9007199254740993." + std::string(1000, '0') + "1"), 9007199254740994.0);
}

// With the positive flag, "0.5" is valid but not positive, because the tie goes to the even 0,
// while "0.6" rounds to 1 and passes. Out-of-range and empty texts fail both ways.
TEST(IsValidLong, MustBePositiveLooksAtTheRoundedNumber) {
  ScopedDecimalSeparator locale(".");
  const struct {
    std::string text;
    bool valid;
    bool valid_positive;
  } cases[] = {
      {"0", true, false},      {"", false, false},        {" 12 ", true, true},
      {"0.4", true, false},    {"0.5", true, false},      {"0.6", true, true},
      {"1.5", true, true},     {"-1", true, false},       {"3000000000", false, false},
      {"2147483647", true, true}, {"x", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidLong(c.text, false), c.valid) << c.text;
    EXPECT_EQ(IsValidLong(c.text, true), c.valid_positive) << c.text;
  }
  // Too large for ParseLong's 32 bits, yet a plain double.
  EXPECT_TRUE(IsValidDouble("3000000000"));
}

TEST(FormatDouble, WritesWhatParseDoubleReadsBack) {
  // 5e-324 is the smallest double above zero and max() the largest, so both ends of the range make
  // the round trip. -0.0 compares equal to 0.0, so the lost sign does not show in the loop and is
  // checked separately below.
  const double values[] = {0.0, -0.0, 1.5, -2.25, 0.1, 1.0 / 3.0, 1e-300, 5e-324, 123456789.0,
                           std::numeric_limits<double>::max()};
  for (const std::string separator : {".", ","}) {
    ScopedDecimalSeparator locale(separator);
    for (double v : values) {
      const std::string text = FormatDouble(v);
      EXPECT_EQ(ParseDouble(text), v) << text;
      // No exponent and no foreign separator may appear, since ParseDouble refuses both. 1e-300
      // therefore has to be written as a long row of zeros.
      EXPECT_EQ(text.find_first_of(separator == "." ? ",eE" : ".eE"), std::string::npos) << text;
    }
    EXPECT_EQ(FormatDouble(2.5), separator == "." ? "2.5" : "2,5");
  }
  EXPECT_EQ(FormatDouble(-0.0), "0");
  // Values without a decimal form give an empty text, which ParseDouble in turn refuses.
  EXPECT_EQ(FormatDouble(std::nan("")), "");
  EXPECT_EQ(FormatDouble(-std::numeric_limits<double>::infinity()), "");
}

// Overrides nest: leaving the inner scope brings back the outer separator, not the user's own, and
// leaving the outer one brings back what was there before.
TEST(DecimalSeparator, OverrideIsScoped) {
  const std::string user = DecimalSeparator();
  EXPECT_FALSE(user.empty());
  {
    ScopedDecimalSeparator outer(",");
    {
      ScopedDecimalSeparator inner(".");
      EXPECT_EQ(DecimalSeparator(), ".");
    }
    EXPECT_EQ(DecimalSeparator(), ",");
  }
  EXPECT_EQ(DecimalSeparator(), user);
}

// ---- Keyboard ------------------------------------------------------------

TEST(IsCapsLockOn, FollowsThePlatformKeyboard) {
  platform::SetCapsLockStateForTesting(true);
  EXPECT_TRUE(IsCapsLockOn());
  platform::SetCapsLockStateForTesting(false);
  EXPECT_FALSE(IsCapsLockOn());
  // The forced state would outlive this test, so it is cleared and not left at false.
  platform::SetCapsLockStateForTesting(std::nullopt);
}

// ---- Texts ---------------------------------------------------------------

TEST(ShortenText, CountsCharactersAndNeverCutsOne) {
  // The limit n counts the two dots as well: "abcdefg" at 6 keeps four characters plus "..". At 1
  // the dots have no room and the first character is kept alone, and at 0 or below nothing is
  // left.
  const struct {
    std::string text;
    int n;
    std::string out;
  } cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcd.."},
      {"", 6, ""},
      {"ab", 2, "ab"},
      {"abc", 2, ".."},
      {"abc", 1, "a"},
      {"abc", 0, ""},
      {"abc", -5, ""},
      {"ÄÖÜäöü", 6, "ÄÖÜäöü"},        // 12 bytes, 6 characters
      {"ÄÖÜäöüß", 6, "ÄÖÜä.."},
      {"日本語のテキスト", 5, "日本語.."},
      {"🙂🙂🙂", 2, ".."},
      {"🙂🙂🙂", 3, "🙂🙂🙂"},
      {"🙂🙂🙂", 1, "🙂"},
      {"\xFF\xFE" "abc", 4, "\xFF\xFE.."},  // stray bytes count one each
      {"ab\xE2\x82", 3, "ab\xE2\x82"},       // a cut-off character counts as one
      {"abcd\xE2\x82", 4, "ab.."},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenText(c.text, c.n), c.out) << c.text << " " << c.n;
  const std::string long_text(100000, 'x');
  // 130 less the two dots leaves 128 characters.
  EXPECT_EQ(ShortenText(long_text, 130), std::string(128, 'x') + "..");
}

// ---- Dates ---------------------------------------------------------------

TEST(FormatDateTime, TokensOfThePatternLanguage) {
  // Year, month, day, hour, minute, second. The small fields are single digits and, apart from the
  // year, all different, so missing padding or a mix-up of two fields shows.
  const DateTimeFields when{2007, 3, 4, 9, 5, 7};
  // "mm" means the month unless it follows hours or precedes seconds. A backslash makes the next
  // character literal, and at the end of the pattern it vanishes. Quoted text is copied, even when
  // the closing quote is absent.
  const struct {
    std::string pattern;
    std::string out;
  } cases[] = {
      {"yyyy-mm-dd", "2007-03-04"},
      {"dd.mm.yyyy", "04.03.2007"},
      {"m/d/yy", "3/4/07"},
      {"YYYY-MM-DD", "2007-03-04"},
      {"hh:mm", "09:05"},
      {"h:m:s", "9:5:7"},
      {"hh:nn:ss", "09:05:07"},
      {"mm:ss", "05:07"},               // before seconds: minutes
      {"dd/mm/yyyy hh:mm", "04/03/2007 09:05"},
      {"mm/dd/yy hh:mm", "03/04/07 09:05"},
      {"yyy", "2007"},
      {"yyyy\\y \"at\" hh", "2007y at 09"},
      {"yyyy年mm月dd日", "2007年03月04日"},
      {"\"unclosed", "unclosed"},
      {"ab\\", "ab"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, when), c.out) << c.pattern;
}

TEST(FormatDateTime, TimePointIsShownInLocalTime) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so 11 is December.
  local.tm_year = 2024 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 31;
  local.tm_hour = 23;
  local.tm_min = 59;
  local.tm_sec = 58;
  // A negative value lets mktime work out whether daylight saving applies on that day.
  local.tm_isdst = -1;
  // mktime takes the fields as local time, so the expected text holds in whatever time zone the
  // test runs.
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:mm:ss", when), "2024-12-31 23:59:58");
}

TEST(DatePatternFromStrftime, ConvertsTheLocalesShortDateFormats) {
  // Literal letters that the pattern language would read as tokens get a backslash: "de" becomes
  // "\de", because a bare d would print the day. One unsupported field makes the whole format
  // unusable, as a partial date would mislead.
  const struct {
    std::string format;
    std::optional<std::string> pattern;
  } cases[] = {
      {"%m/%d/%y", "mm/dd/yy"},
      {"%d/%m/%Y", "dd/mm/yyyy"},
      {"%d.%m.%Y", "dd.mm.yyyy"},
      {"%Y-%m-%d", "yyyy-mm-dd"},
      {"%F", "yyyy-mm-dd"},
      {"%D", "mm/dd/yy"},
      {"%-d.%-m.%Y", "d.m.yyyy"},
      {"%e/%m/%Y", "d/mm/yyyy"},
      {"%Y年%m月%d日", "yyyy年mm月dd日"},
      {"%d. %m. %Y", "dd. mm. yyyy"},
      {" %d/%m/%Y ", "dd/mm/yyyy"},
      {"%Oy/%Om", "yy/mm"},
      {"%d de %m", "dd \\de mm"},   // letters stay literal
      {"100%% %Y", "100% yyyy"},
      {"%d %b %Y", std::nullopt},    // month names are not in the language
      {"%A", std::nullopt},
      {"%", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DatePatternFromStrftime(c.format), c.pattern) << c.format;
  // What the conversion writes, the formatter reads as meant.
  EXPECT_EQ(FormatDateTime(*DatePatternFromStrftime("%d de %m"), DateTimeFields{2001, 2, 3}), "03 de 02");
}

TEST(GetShortDateFormat, SuffixAfterOneBlankAndFallback) {
  {
    ScopedUserDateFormat user("%d.%m.%Y");
    EXPECT_EQ(GetShortDateFormat(""), "dd.mm.yyyy");
    EXPECT_EQ(GetShortDateFormat("hh:mm"), "dd.mm.yyyy hh:mm");
  }
  {
    // No value stands for a locale whose format cannot be read; the ISO order is then the
    // fallback, and the suffix is still added.
    ScopedUserDateFormat unreadable(std::nullopt);
    EXPECT_EQ(GetShortDateFormat(""), "yyyy-mm-dd");
    EXPECT_EQ(GetShortDateFormat("hh:mm"), "yyyy-mm-dd hh:mm");
  }
  {
    // The month name %B has no counterpart in the pattern language, so the conversion yields
    // nothing and the same fallback applies.
    ScopedUserDateFormat unsupported("%d %B %Y");
    EXPECT_EQ(GetShortDateFormat(""), "yyyy-mm-dd");
  }
  // The real locale gives some non-empty pattern without a trailing blank.
  const std::string real = GetShortDateFormat("");
  EXPECT_FALSE(real.empty());
  EXPECT_NE(real.back(), ' ');
}

// ---- Page layout ---------------------------------------------------------

TEST(GetDoublePageGapDivisor, NarrowGapOnlyWhileMarginsAreCut) {
  // Setting "1" gives 125 for both kinds tried, while "2" does so only for kind 2 with a comic
  // archive extension, in upper or lower case. The extension comes from the last part of the path,
  // so "/c.cbz/noext" has none. The setting is compared as it stands: " 1" does not count as "1".
  const struct {
    std::string reduce_margins;
    int kind;
    std::string tag;
    double divisor;
  } cases[] = {
      {"1", 0, "", 125},
      {"1", 1, "/comics/folder", 125},
      {"2", 2, "/c/book.zip", 250},
      {"2", 2, "/c/book.CBZ", 125},
      {"2", 2, "/c/book.cbr", 125},
      {"2", 2, "/c/book.Cba", 125},
      {"2", 2, "/c/book.cb7", 125},
      {"2", 2, "/c/book.pdf", 250},
      {"2", 2, "/c/noext", 250},
      {"2", 2, "/c.cbz/noext", 250},
      {"2", 1, "/c/folder.cbz", 250},  // not a container
      {"0", 2, "/c/book.cbz", 250},
      {"", 2, "/c/book.cbz", 250},
      {" 1", 2, "/c/book.cbz", 250},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDoublePageGapDivisor(c.reduce_margins, c.kind, c.tag), c.divisor)
        << c.reduce_margins << " " << c.kind << " " << c.tag;
  }
}

}  // namespace
}  // namespace folivant
