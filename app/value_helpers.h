#pragma once
// Small stateless helpers shared across the program: the one strict grammar
// for numbers typed or stored as text, the Caps Lock test, shortening of long
// texts, the date-pattern language with the user's short-date pattern, and
// the gap divisor of two-page spreads.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folivant {

// ---- Numbers -------------------------------------------------------------
//
// Grammar (the same for every reader of typed or stored numbers):
//   [blanks] [sign] digits [separator digits] [blanks]
// - blanks are spaces and tabs; the sign is "+" or "-", written right
//   before the digits;
// - the separator is the user's decimal separator (DecimalSeparator());
// - at least one digit, on either side of the separator: "1." and ".5" are
//   numbers, "." and "-" alone are not;
// - no exponent, no hexadecimal, no "nan"/"inf", no group separators.
// Digit strings of any length are read in linear time.

// The 32-bit whole number the text gives; a fraction is rounded to the
// nearest whole number, halves to the even one, and the result must fit.
std::optional<std::int32_t> ParseLong(std::string_view text);

// The nearest double. Values beyond the double range fail; values too small
// to tell from zero read as zero.
std::optional<double> ParseDouble(std::string_view text);

// True when ParseLong succeeds and, with `must_be_positive`, the rounded
// number is above 0.
bool IsValidLong(std::string_view text, bool must_be_positive);
bool IsValidDouble(std::string_view text);

// Shortest text that ParseDouble reads back as exactly `value`, in plain
// notation with the user's decimal separator ("2,5" where that is the
// separator). Not-a-number and infinities give an empty text.
std::string FormatDouble(double value);

// The user's decimal separator, from the C library's user locale
// (LC_NUMERIC of the environment); "." when it cannot be read.
std::string DecimalSeparator();

// Tests: replaces the user's decimal separator for the scope.
class ScopedDecimalSeparator {
 public:
  explicit ScopedDecimalSeparator(std::string separator);
  ~ScopedDecimalSeparator();
  ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
  ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

 private:
  std::optional<std::string> previous_;
};

// ---- Keyboard ------------------------------------------------------------

// True when the Caps Lock toggle is on.
bool IsCapsLockOn();

// ---- Texts ---------------------------------------------------------------

// How many bytes the UTF-8 sequence led by `lead` has: 2 to 4 for a lead
// byte, 1 for any other byte (ASCII, a continuation byte or one that starts
// no valid character, each counted as a character of its own).
std::size_t Utf8SequenceLength(unsigned char lead);

// End of the character that starts at `i` (i < text.size()): a lead byte
// takes the continuation bytes that follow it, up to its length; any other
// byte stands alone.
std::size_t Utf8CharacterEnd(std::string_view text, std::size_t i);

// `text` itself when it has at most `max_length` characters (UTF-8 code
// points; a byte that starts no valid character counts as one); otherwise
// its first max_length - 2 characters followed by "..". Below 2 the result
// is the first max_length characters (none for 0 or less). A character is
// never cut in half.
std::string ShortenText(std::string_view text, int max_length);

// `text` with the ASCII capitals A-Z turned into small letters; every other
// byte, UTF-8 included, stays as it is.
std::string AsciiLower(std::string_view text);

// ---- Dates ---------------------------------------------------------------
//
// Pattern language of FormatDateTime (letters in either case):
//   yyyy  year, four digits        yy    year, last two digits
//   mm m  month (two digits / as needed); minutes instead when the nearest
//         token before it is an hour or the nearest token after it is seconds
//   nn n  minutes                  dd d  day of the month
//   hh h  hours, 0-23              ss s  seconds
//   \x    the character x as it is    "..."  the text between the quotes
// Runs of a letter longer than listed count as the longest form (yyy is a
// four-digit year). Every other character is copied.

struct DateTimeFields {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

std::string FormatDateTime(std::string_view pattern, const DateTimeFields& when);
// `when` in the local time zone.
std::string FormatDateTime(std::string_view pattern, std::chrono::system_clock::time_point when);

// Reads a date and time written with `pattern` (the language above). Only
// texts that FormatDateTime could have made from the pattern are read; a
// two-digit year is taken within 50 years back and 49 ahead of the clock's
// year. Blanks around the text are ignored.
std::optional<DateTimeFields> ParseDateTimeText(std::string_view pattern, std::string_view text);

// A strftime date format (as the C library's D_FMT gives it) in the pattern
// language above; nullopt when it uses a conversion the language lacks or
// comes out empty. Blanks at both ends are trimmed.
std::optional<std::string> DatePatternFromStrftime(std::string_view strftime_format);

// The user's short-date pattern (from the C library's user locale, LC_TIME),
// or "yyyy-mm-dd" when it cannot be read or converted; followed by a blank
// and `suffix` when the suffix is not empty.
std::string GetShortDateFormat(std::string_view suffix);

// Tests: replaces the strftime date format that the user's locale gives;
// nullopt simulates a locale that cannot be read.
class ScopedUserDateFormat {
 public:
  explicit ScopedUserDateFormat(std::optional<std::string> strftime_format);
  ~ScopedUserDateFormat();
  ScopedUserDateFormat(const ScopedUserDateFormat&) = delete;
  ScopedUserDateFormat& operator=(const ScopedUserDateFormat&) = delete;

 private:
  bool had_previous_;
  std::optional<std::string> previous_;
};

// ---- Page layout ---------------------------------------------------------

// The divisor of the screen width (pages side by side) or height (stacked)
// that gives the gap between the two pages of a spread: 125 while page
// margins are being cut, else 250. `cfg_reduce_margins` is configuration
// line 290, `document_kind` 2 when a container is open, `page_list_tag` the
// path of the open container or folder.
double GetDoublePageGapDivisor(std::string_view cfg_reduce_margins, int document_kind,
                               std::string_view page_list_tag);

}  // namespace folivant
