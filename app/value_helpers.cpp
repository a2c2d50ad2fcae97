/*
 * Turns typed or stored text into numbers and dates and back again, and adds small helpers for
 * UTF-8 text and page layout. Both number readers go through one grammar splitter and then do
 * their own rounding. The date writer and reader share one tokenizer, and the reader confirms its
 * result by writing it out again. The decimal separator and date format come from the user's
 * locale unless a scoped override is in force. Those overrides live in globals that each scope
 * saves and puts back, so nested scopes must end in reverse order.
 */
#include "app/value_helpers.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <vector>

#include "app/last_page_memory.h"
#include "app/manage_files.h"
#include "platform/clock.h"
#include "platform/keyboard_state.h"

namespace folivant {
namespace {

// ---- Numbers -------------------------------------------------------------

std::optional<std::string> g_separator_override;

// The empty locale name selects the one the environment names. It is opened as an object of its
// own, so the process-wide locale is neither needed nor changed. The result is kept for the life
// of the process; "." stands when the locale cannot be opened or names no separator.
std::string UserDecimalSeparator() {
  static const std::string separator = [] {
    std::string result = ".";
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
      // The text returned here belongs to `loc`, so it has to be copied before freelocale.
      if (const char* radix = nl_langinfo_l(RADIXCHAR, loc); radix && *radix) result = radix;
      freelocale(loc);
    }
    return result;
  }();
  return separator;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The views point into the text given to SplitDecimal and are valid only as long as it is. With
// "." as separator, "-007.50" gives negative, whole "7" and fraction "50"; a zero whole part is
// empty.
struct DecimalText {
  bool negative = false;
  std::string_view whole;     // digits before the separator, leading zeros removed
  std::string_view fraction;  // digits after it, as written
};

// Splits `text` by the grammar; nullopt when it does not follow it.
std::optional<DecimalText> SplitDecimal(std::string_view text) {
  const std::string separator = DecimalSeparator();
  // Only spaces and tabs at the outer ends are dropped. A blank after the sign, as in "- 5", still
  // fails below.
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  text = text.substr(begin, end - begin);

  DecimalText out;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    out.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::string_view whole = text.substr(0, i);
  std::string_view fraction;
  if (i < text.size()) {
    // The separator may be several bytes long; substr shortens itself at the end of the text, so a
    // cut-off separator simply compares unequal. Grouping marks are not part of the grammar: with
    // "," as separator, "1.234,5" is refused at the ".".
    if (text.substr(i, separator.size()) != separator) return std::nullopt;
    const std::size_t start = i + separator.size();
    std::size_t j = start;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j != text.size()) return std::nullopt;
    fraction = text.substr(start);
  }
  // This has to come before the zeros are stripped: "0" is a number although its whole part ends
  // up empty, while "", "+" and a lone separator are not. "5." and ".5" both pass.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  out.whole = whole;
  out.fraction = fraction;
  return out;
}

// More significant digits than this never change the nearest double, as
// long as the dropped tail is remembered as a nonzero "sticky" digit.
constexpr std::size_t kMaxSignificantDigits = 800;
// 10^309 is beyond the largest double.
constexpr std::size_t kMaxWholeDigits = 309;

}  // namespace

std::string DecimalSeparator() {
  if (g_separator_override) return *g_separator_override;
  return UserDecimalSeparator();
}

// The initializer saves the old override before the body replaces it. An empty separator becomes
// "." because FormatDouble would otherwise drop the point and write 1.5 as "15".
ScopedDecimalSeparator::ScopedDecimalSeparator(std::string separator) : previous_(g_separator_override) {
  g_separator_override = separator.empty() ? std::string(".") : std::move(separator);
}

ScopedDecimalSeparator::~ScopedDecimalSeparator() { g_separator_override = previous_; }

std::optional<std::int32_t> ParseLong(std::string_view text) {
  const std::optional<DecimalText> d = SplitDecimal(text);
  // Leading zeros are already gone, so more than ten digits is surely outside 32 bits, and ten
  // digits cannot overflow the 64-bit sum.
  if (!d || d->whole.size() > 10) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : d->whole) magnitude = magnitude * 10 + (c - '0');
  // Round exactly on the decimal digits, halves to even: going through a
  // double would misjudge long fractions such as 2147483646.50000000001.
  if (!d->fraction.empty()) {
    // The first fraction digit decides unless it is 5; then any later nonzero digit means more
    // than half. So "2.5" gives 2, "3.5" gives 4 and "2.501" gives 3.
    const char first = d->fraction.front();
    bool up = first > '5';
    if (first == '5') {
      const bool beyond_half = d->fraction.find_first_not_of('0', 1) != std::string_view::npos;
      up = beyond_half || magnitude % 2 != 0;
    }
    if (up) ++magnitude;
  }
  // The range is checked after rounding: "2147483647.5" rounds up to 2147483648 and is refused,
  // while "-2147483648.5" rounds to the even -2147483648 and is accepted.
  const std::int64_t value = d->negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The number is rebuilt with "." as its point because std::from_chars ignores locales. Exponents
// are not accepted, since SplitDecimal allows only digits around the separator.
std::optional<double> ParseDouble(std::string_view text) {
  const std::optional<DecimalText> d = SplitDecimal(text);
  if (!d || d->whole.size() > kMaxWholeDigits) return std::nullopt;
  std::string_view fraction = d->fraction;
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);

  std::string canonical;
  canonical.reserve(d->whole.size() + kMaxSignificantDigits + 4);
  if (d->negative) canonical += '-';
  canonical += d->whole.empty() ? std::string_view("0") : d->whole;
  if (!fraction.empty()) {
    canonical += '.';
    // Keep the leading zeros of the fraction (they set the magnitude), then
    // at most kMaxSignificantDigits digits in all; a nonzero dropped tail
    // becomes one sticky "1" so that ties still round the right way.
    const std::size_t zeros = d->whole.empty() ? fraction.find_first_not_of('0') : 0;
    // The search for `zeros` cannot come back as npos: trailing zeros were trimmed, so a fraction
    // that is not empty ends in a nonzero digit.
    const std::size_t used_by_whole = d->whole.size();
    const std::size_t room = used_by_whole >= kMaxSignificantDigits ? 1 : kMaxSignificantDigits - used_by_whole;
    if (zeros > kMaxSignificantDigits) {
      // Far below the smallest double: the value reads as zero.
      return d->negative ? -0.0 : 0.0;
    }
    if (fraction.size() - zeros > room) {
      // With whole "12" there is room for 798 fraction digits; a fraction of 1000 digits keeps the
      // first 798 and gets the sticky digit after them.
      canonical += fraction.substr(0, zeros + room);
      canonical += '1';  // fraction was trimmed of trailing zeros, so the tail is nonzero
    } else {
      canonical += fraction;
    }
  }
  double value = 0;
  const char* first = canonical.data();
  const char* last = first + canonical.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  // from_chars reports too large and too small with the same code. A whole part that is not empty
  // means a value of at least 1, so it can only be too large; an empty one means a value below 1,
  // so it can only be too small.
  if (ec == std::errc::result_out_of_range) {
    if (!d->whole.empty()) return std::nullopt;  // too large
    return d->negative ? -0.0 : 0.0;              // too small: zero
  }
  if (ec != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The sign test sees the rounded number: "0.5" rounds to 0 and is not positive, "0.6" rounds to 1
// and is.
bool IsValidLong(std::string_view text, bool must_be_positive) {
  const std::optional<std::int32_t> v = ParseLong(text);
  return v && (!must_be_positive || *v > 0);
}

bool IsValidDouble(std::string_view text) { return ParseDouble(text).has_value(); }

// std::to_chars without a precision writes the shortest digits that read back as the same double,
// so ParseDouble recovers the value while the separator stays the same. Infinities and NaN give an
// empty text.
std::string FormatDouble(double value) {
  if (!std::isfinite(value)) return {};
  if (value == 0) value = 0;  // no "-0"
  char buffer[512];           // the longest fixed form of a double is about 330 characters
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  std::string text(buffer, ptr);
  if (const std::size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, DecimalSeparator());
  return text;
}

// ---- Keyboard ------------------------------------------------------------

bool IsCapsLockOn() { return platform::IsCapsLockOn(); }

// ---- Texts ---------------------------------------------------------------

std::size_t Utf8SequenceLength(unsigned char lead) {
  // 0xC0, 0xC1 and bytes above 0xF4 cannot start a valid character. They count as one byte, like
  // ASCII and stray continuation bytes, so a scan over malformed text still moves on.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// `i` must be inside the text. The end is at least i + 1, which keeps the callers' loops
// advancing, and a broken sequence stops at its first non-continuation byte: E2 82 41 ends after
// two bytes.
std::size_t Utf8CharacterEnd(std::string_view text, std::size_t i) {
  const std::size_t len = Utf8SequenceLength(static_cast<unsigned char>(text[i]));
  std::size_t end = i + 1;
  while (end < text.size() && end < i + len && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end;
}

namespace {

// Byte length of the first `count` characters (all of the text when it has
// fewer), and whether the text has more characters than that.
std::size_t PrefixBytes(std::string_view text, std::size_t count, bool& more) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) i = Utf8CharacterEnd(text, i);
  more = i < text.size();
  return i;
}

}  // namespace

// Lengths count UTF-8 characters, not bytes, and the two dots are included in the limit: "abcdef"
// at 5 becomes "abc..", at 2 "..", and at 1, where the dots do not fit, "a".
std::string ShortenText(std::string_view text, int max_length) {
  if (max_length <= 0) return {};
  bool longer = false;
  PrefixBytes(text, static_cast<std::size_t>(max_length), longer);
  if (!longer) return std::string(text);
  if (max_length < 2) return std::string(text.substr(0, PrefixBytes(text, 1, longer)));
  std::string out(text.substr(0, PrefixBytes(text, static_cast<std::size_t>(max_length - 2), longer)));
  out += "..";
  return out;
}

namespace {

// Only ASCII letters change, so the bytes of longer UTF-8 characters stay intact and the locale
// plays no part.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

// ---- Dates ---------------------------------------------------------------

namespace {

// Tokenize and DatePatternFromStrftime both rely on this set, the latter to know what to escape. A
// letter added here also needs its case in FormatDateTime and ParseDateTimeText.
bool IsTokenLetter(char c) {
  switch (Lower(c)) {
    case 'y': case 'm': case 'n': case 'd': case 'h': case 's':
      return true;
    default:
      return false;
  }
}

struct Token {
  char letter = 0;  // lower case; 0 for literal text
  std::size_t length = 0;
  std::string literal;
};

// A run of one letter in either case is a field; a backslash quotes the next character and double
// quotes a stretch. The pattern dd\d"of" yy gives a two-letter d, the literal "dof " and a
// two-letter y. An unclosed quote runs to the end, and a lone final backslash is dropped.
std::vector<Token> Tokenize(std::string_view pattern) {
  std::vector<Token> tokens;
  auto literal = [&tokens](std::string_view s) {
    // Neighbouring literals are merged into one token, which also rejoins the characters that the
    // last branch below adds byte by byte.
    if (tokens.empty() || tokens.back().letter != 0) tokens.push_back(Token{});
    tokens.back().literal += s;
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 < pattern.size()) {
        const std::size_t end = Utf8CharacterEnd(pattern, i + 1);
        literal(pattern.substr(i + 1, end - i - 1));
        i = end;
      } else {
        ++i;
      }
    } else if (c == '"') {
      const std::size_t close = pattern.find('"', i + 1);
      const std::size_t stop = close == std::string_view::npos ? pattern.size() : close;
      literal(pattern.substr(i + 1, stop - i - 1));
      i = close == std::string_view::npos ? pattern.size() : close + 1;
    } else if (IsTokenLetter(c)) {
      std::size_t j = i;
      while (j < pattern.size() && Lower(pattern[j]) == Lower(c)) ++j;
      tokens.push_back(Token{Lower(c), j - i, {}});
      i = j;
    } else {
      literal(pattern.substr(i, 1));
      ++i;
    }
  }
  return tokens;
}

// `min_digits` does not count the sign: -5 with two digits is written "-05".
void AppendNumber(std::string& out, int value, std::size_t min_digits) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  if (digits.size() < min_digits) out.append(min_digits - digits.size(), '0');
  out += digits;
}

// Whether the "m" token at `index` stands for minutes: right after an hour
// or right before seconds, literal text between them not counting.
bool MeansMinutes(const std::vector<Token>& tokens, std::size_t index) {
  // Only the nearest field on each side counts. In "dd/mm hh:mm" the first "mm" lies between a day
  // and an hour and is the month; the second follows the hour and is minutes.
  for (std::size_t k = index; k-- > 0;) {
    if (tokens[k].letter == 0) continue;
    if (tokens[k].letter == 'h') return true;
    break;
  }
  for (std::size_t k = index + 1; k < tokens.size(); ++k) {
    if (tokens[k].letter == 0) continue;
    return tokens[k].letter == 's';
  }
  return false;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsPossible(const DateTimeFields& f) {
  // The month is checked before DaysInMonth, which uses it as an index into its table.
  return f.year >= 1 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
         f.day <= DaysInMonth(f.year, f.month) && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 &&
         f.minute <= 59 && f.second >= 0 && f.second <= 59;
}

// The year ending in the two digits `yy` that lies within 50 years back and
// 49 ahead of the clock's year.
int NearestYearEndingIn(int yy) {
  const std::time_t now = std::chrono::system_clock::to_time_t(platform::GetClock().Now());
  std::tm local{};
  const int this_year = localtime_r(&now, &local) ? local.tm_year + 1900 : 2000;
  // The window is exactly 100 years wide, so one year fits. With the clock in 2024, 73 stays 2073,
  // while 80 gives 2080, which is past 2073 and becomes 1980.
  int year = this_year - this_year % 100 + yy;
  if (year > this_year + 49) year -= 100;
  if (year < this_year - 50) year += 100;
  return year;
}

// An active override with no format stands for a locale that gives none, which differs from having
// no override; hence the separate flag.
struct UserDateFormatOverride {
  bool active = false;
  std::optional<std::string> format;
};
UserDateFormatOverride g_date_format_override;

std::optional<std::string> UserStrftimeDateFormat() {
  if (g_date_format_override.active) return g_date_format_override.format;
  std::optional<std::string> result;
  if (locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr))) {
    if (const char* format = nl_langinfo_l(D_FMT, loc)) result = std::string(format);
    freelocale(loc);
  }
  return result;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, const DateTimeFields& when) {
  const std::vector<Token> tokens = Tokenize(pattern);
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    // Three or more letters pad like two, so "ddd" writes the day number, not a name.
    const std::size_t two_or_one = t.length >= 2 ? 2 : 1;
    switch (t.letter) {
      case 0: out += t.literal; break;
      case 'y':
        if (t.length >= 3) {
          AppendNumber(out, when.year, 4);
        } else {
          // The remainder of a negative year is negative in C++; adding 100 brings it back to
          // 0..99.
          AppendNumber(out, ((when.year % 100) + 100) % 100, 2);
        }
        break;
      case 'm': AppendNumber(out, MeansMinutes(tokens, i) ? when.minute : when.month, two_or_one); break;
      case 'n': AppendNumber(out, when.minute, two_or_one); break;
      case 'd': AppendNumber(out, when.day, two_or_one); break;
      case 'h': AppendNumber(out, when.hour, two_or_one); break;
      case 's': AppendNumber(out, when.second, two_or_one); break;
    }
  }
  return out;
}

std::string FormatDateTime(std::string_view pattern, std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  if (!localtime_r(&t, &local)) return FormatDateTime(pattern, DateTimeFields{});
  return FormatDateTime(pattern, DateTimeFields{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                local.tm_hour, local.tm_min, local.tm_sec});
}

// The pattern has to name all six fields, so a date-only pattern reads nothing. Fields take digits
// by fixed limits, which lets "yyyymmdd" split "20240305" without separators between them.
std::optional<DateTimeFields> ParseDateTimeText(std::string_view pattern, std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string_view trimmed = text.substr(begin, end - begin);
  if (trimmed.empty()) return std::nullopt;

  const std::vector<Token> pieces = Tokenize(pattern);
  DateTimeFields fields;
  // Which of year, month, day, hour, minute, second the pattern gave.
  bool seen[6] = {};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Token& piece = pieces[i];
    if (piece.letter == 0) {
      // `pos` moves only over characters that matched, so it cannot pass the end, where substr
      // would throw.
      if (trimmed.substr(pos, piece.literal.size()) != piece.literal) return std::nullopt;
      pos += piece.literal.size();
      continue;
    }
    // Digits the field takes: a four-digit year, two for the two-letter
    // forms and the short year, one or two for the one-letter forms.
    std::size_t min_digits = 1, max_digits = 2;
    if (piece.letter == 'y') {
      min_digits = max_digits = piece.length >= 3 ? 4 : 2;
    } else if (piece.length >= 2) {
      min_digits = 2;
    }
    std::size_t digits = 0;
    int value = 0;
    while (digits < max_digits && pos < trimmed.size() && IsDigit(trimmed[pos])) {
      value = value * 10 + (trimmed[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits < min_digits) return std::nullopt;
    switch (piece.letter) {
      case 'y':
        // A short year is placed by the clock at the time of reading, so the same text can mean
        // another century much later.
        fields.year = piece.length >= 3 ? value : NearestYearEndingIn(value);
        seen[0] = true;
        break;
      case 'm':
        if (MeansMinutes(pieces, i)) {
          fields.minute = value;
          seen[4] = true;
        } else {
          fields.month = value;
          seen[1] = true;
        }
        break;
      case 'd': fields.day = value; seen[2] = true; break;
      case 'h': fields.hour = value; seen[3] = true; break;
      case 'n': fields.minute = value; seen[4] = true; break;
      case 's': fields.second = value; seen[5] = true; break;
    }
  }
  if (pos != trimmed.size()) return std::nullopt;
  for (const bool field_seen : seen) {
    if (!field_seen) return std::nullopt;
  }
  // The write-back below does not check ranges: 31 February would be written out just as it was
  // read, so it has to be refused here.
  if (!IsPossible(fields)) return std::nullopt;
  // Only what the writer could have made: this turns away unpadded numbers
  // under a padded pattern, a field given twice with two values, and any
  // reading of the pattern that differs from the writer's.
  if (FormatDateTime(pattern, fields) != trimmed) return std::nullopt;
  return fields;
}

// "%d.%m.%Y" becomes "dd.mm.yyyy", and "%-d de %m" becomes "d \de mm", its literal d escaped. A
// conversion without a counterpart in the pattern language fails the whole format rather than
// leaving a gap.
std::optional<std::string> DatePatternFromStrftime(std::string_view format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      // Letters of the pattern language and its quoting characters are
      // escaped so they stay literal.
      if (IsTokenLetter(c) || c == '\\' || c == '"') out += '\\';
      out += c;
      continue;
    }
    if (++i >= format.size()) return std::nullopt;
    // glibc flags and width, then the E and O modifiers: none change which
    // field is shown, except "-" (no padding).
    bool unpadded = false;
    while (i < format.size() && (format[i] == '-' || format[i] == '_' || format[i] == '0' ||
                                 format[i] == '^' || format[i] == '#' || IsDigit(format[i]))) {
      if (format[i] == '-') unpadded = true;
      ++i;
    }
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size()) return std::nullopt;
    switch (format[i]) {
      case 'Y': out += "yyyy"; break;
      case 'y': out += "yy"; break;
      case 'm': out += unpadded ? "m" : "mm"; break;
      case 'd': out += unpadded ? "d" : "dd"; break;
      case 'e': out += "d"; break;
      case 'D': out += "mm/dd/yy"; break;
      case 'F': out += "yyyy-mm-dd"; break;
      case '%': out += '%'; break;
      default: return std::nullopt;  // names of months or days, eras, ...
    }
  }
  // ParseDateTimeText trims the text it reads, so a blank kept at the start of the pattern could
  // not match.
  std::size_t begin = 0, end = out.size();
  while (begin < end && IsBlank(out[begin])) ++begin;
  while (end > begin && IsBlank(out[end - 1])) --end;
  out = out.substr(begin, end - begin);
  if (out.empty()) return std::nullopt;
  return out;
}

// The ISO-like form stands in when the locale gives no date format or one that cannot be
// translated. The suffix is pattern text too: "hh:mm" after "dd/mm/yyyy" gives "dd/mm/yyyy hh:mm".
std::string GetShortDateFormat(std::string_view suffix) {
  std::optional<std::string> pattern;
  if (const std::optional<std::string> format = UserStrftimeDateFormat()) pattern = DatePatternFromStrftime(*format);
  std::string result = pattern.value_or("yyyy-mm-dd");
  if (!suffix.empty()) {
    result += ' ';
    result += suffix;
  }
  return result;
}

ScopedUserDateFormat::ScopedUserDateFormat(std::optional<std::string> strftime_format)
    : had_previous_(g_date_format_override.active), previous_(g_date_format_override.format) {
  // Passing nullopt makes GetShortDateFormat act as if the locale had no format, so it gives its
  // fallback.
  g_date_format_override = {true, std::move(strftime_format)};
}

ScopedUserDateFormat::~ScopedUserDateFormat() { g_date_format_override = {had_previous_, previous_}; }

// ---- Page layout ---------------------------------------------------------

double GetDoublePageGapDivisor(std::string_view cfg_reduce_margins, int document_kind,
                               std::string_view page_list_tag) {
  // The settings are compared as exact text. "1" applies to any document, "2" only to kind 2 with
  // a comic extension in the tag; any other value gives 250. As a divisor, 125 yields twice the
  // quotient.
  if (cfg_reduce_margins == "1") return 125;
  if (cfg_reduce_margins == "2" && document_kind == 2 && HasComicExtension(std::string(page_list_tag))) return 125;
  return 250;
}

}  // namespace folivant
