#include "app/language_choice.h"

#include <chrono>
#include <ctime>
#include <sys/stat.h>
#include <tuple>
#include <vector>

#include "app/manage_files.h"
#include "platform/clock.h"

namespace folivant {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsFieldLetter(char c) {
  switch (Lower(c)) {
    case 'y': case 'm': case 'n': case 'd': case 'h': case 's':
      return true;
    default:
      return false;
  }
}

// End of the UTF-8 character that starts at `i` (one byte for a byte that
// starts no character), so an escaped character is taken whole.
std::size_t CharacterEnd(std::string_view s, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC2) {
    length = 2;
  }
  std::size_t end = i + 1;
  while (end < s.size() && end < i + length &&
         (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) {
    ++end;
  }
  return end;
}

// A piece of a date pattern: a field (its lower-case letter and how many
// times it was written) or literal text.
struct PatternPiece {
  char letter = 0;  // 0 for literal text
  std::size_t length = 0;
  std::string literal;
};

// Splits a pattern the way FormatDateTime reads it: runs of a field letter
// (in either case), "\x" and "..." as literal text, anything else literal.
std::vector<PatternPiece> SplitPattern(std::string_view pattern) {
  std::vector<PatternPiece> pieces;
  auto literal = [&pieces](std::string_view s) {
    if (pieces.empty() || pieces.back().letter != 0) pieces.push_back(PatternPiece{});
    pieces.back().literal += s;
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 < pattern.size()) {
        const std::size_t end = CharacterEnd(pattern, i + 1);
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
    } else if (IsFieldLetter(c)) {
      std::size_t j = i;
      while (j < pattern.size() && Lower(pattern[j]) == Lower(c)) ++j;
      pieces.push_back(PatternPiece{Lower(c), j - i, {}});
      i = j;
    } else {
      literal(pattern.substr(i, 1));
      ++i;
    }
  }
  return pieces;
}

// Whether the "m" field at `index` stands for minutes: right after an hour
// or right before seconds, literal text between them not counting.
bool MeansMinutes(const std::vector<PatternPiece>& pieces, std::size_t index) {
  for (std::size_t k = index; k-- > 0;) {
    if (pieces[k].letter == 0) continue;
    if (pieces[k].letter == 'h') return true;
    break;
  }
  for (std::size_t k = index + 1; k < pieces.size(); ++k) {
    if (pieces[k].letter == 0) continue;
    return pieces[k].letter == 's';
  }
  return false;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsPossible(const DateTimeFields& f) {
  return f.year >= 1 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
         f.day <= DaysInMonth(f.year, f.month) && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 &&
         f.minute <= 59 && f.second >= 0 && f.second <= 59;
}

auto Ordered(const DateTimeFields& f) {
  return std::make_tuple(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// The year ending in the two digits `yy` that lies within 50 years back and
// 49 ahead of the clock's year.
int NearestYearEndingIn(int yy) {
  const std::time_t now = std::chrono::system_clock::to_time_t(platform::GetClock().Now());
  std::tm local{};
  const int this_year = localtime_r(&now, &local) ? local.tm_year + 1900 : 2000;
  int year = this_year - this_year % 100 + yy;
  if (year > this_year + 49) year -= 100;
  if (year < this_year - 50) year += 100;
  return year;
}

// Line 1 as an index: exactly one digit "0" to "8".
std::optional<int> LanguageIndexOfLine(std::string_view line) {
  if (line.size() == 1 && line[0] >= '0' && line[0] < '0' + kLanguageCount) return line[0] - '0';
  return std::nullopt;
}

// `name` inside the program folder; empty when there is no folder, so that
// nothing is looked for relative to the working folder.
std::string ProgramFolderFile(const std::string& program_folder, std::string_view name) {
  if (program_folder.empty()) return {};
  return AddTrailingBackslash(program_folder) + std::string(name);
}

}  // namespace

std::optional<DateTimeFields> ParseDateTimeText(std::string_view pattern, std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string_view trimmed = text.substr(begin, end - begin);
  if (trimmed.empty()) return std::nullopt;

  const std::vector<PatternPiece> pieces = SplitPattern(pattern);
  DateTimeFields fields;
  // Which of year, month, day, hour, minute, second the pattern gave.
  bool seen[6] = {};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const PatternPiece& piece = pieces[i];
    if (piece.letter == 0) {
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
  if (!IsPossible(fields)) return std::nullopt;
  // Only what the writer could have made: this turns away unpadded numbers
  // under a padded pattern, a field given twice with two values, and any
  // reading of the pattern that differs from the writer's.
  if (FormatDateTime(pattern, fields) != trimmed) return std::nullopt;
  return fields;
}

std::optional<DateTimeFields> ReadLastStartTime(std::string_view text) {
  return ParseDateTimeText(GetShortDateFormat("hh:nn:ss"), text);
}

bool InstalledSinceLastStart(const std::string& program_folder, std::string_view last_start_text) {
  const std::string path = ProgramFolderFile(program_folder, kInstallationMarkerFileName);
  if (!PathExists(path)) return false;
  if (last_start_text.empty()) return true;
  const std::optional<DateTimeFields> last_start = ReadLastStartTime(last_start_text);
  if (!last_start) return true;

  // The file's time in whole seconds, as the last-start line holds it: a
  // start in the same second as the installation has seen it already.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return true;
  const std::time_t modified = st.st_mtim.tv_sec;
  std::tm local{};
  if (!localtime_r(&modified, &local)) return true;
  const DateTimeFields installed{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour,        local.tm_min,     local.tm_sec};
  return Ordered(installed) > Ordered(*last_start);
}

std::optional<int> FindLanguageMarker(const std::string& program_folder) {
  if (program_folder.empty()) return std::nullopt;
  for (int index = 0; index < kLanguageCount; ++index) {
    if (PathExists(ProgramFolderFile(program_folder, kLanguageMarkerFileNames[index]))) return index;
  }
  return std::nullopt;
}

InterfaceLanguageChoice DecideInterfaceLanguage(const ConfigLineArray& lines,
                                                const std::string& program_folder) {
  if (!InstalledSinceLastStart(program_folder, lines[CfgLastStartTime])) {
    if (const std::optional<int> index = LanguageIndexOfLine(lines[CfgLanguage])) {
      return {*index, false};
    }
  }
  if (const std::optional<int> marker = FindLanguageMarker(program_folder)) return {*marker, true};
  return {kLanguageEnglish, true};
}

}  // namespace folivant
