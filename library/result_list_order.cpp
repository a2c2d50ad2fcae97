/*
 * Puts results in order by building texts whose plain comparison gives the wanted order: a key
 * made from the rating, size or date goes in front of the file name or path. SortText picks the
 * key for the chosen order, and SortedResultList keeps its items sorted by the lower-case form of
 * the text it is given. RowText makes the visible text separately, so the keys need not be
 * readable. Size and date come from the facts already stored in the record, so building a sort
 * text never touches the disk.
 */
#include "library/result_list_order.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/ratings_store.h"
#include "app/value_helpers.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::AddTrailingBackslash;

namespace {

// Maps a rating outside 0 to the highest to "not seen", which keeps the table lookup in
// StatusSortPrefix within bounds.
int KnownRating(int rating) { return rating >= 0 && rating <= kHighestRating ? rating : kRatingNotSeen; }

// Days from 1 January 1970 to a civil date (proleptic Gregorian), and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day falls at the end of its year.
  y -= m <= 2;
  // Division truncates toward zero; the shift by 399 makes it round down for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Counts seconds without any time zone, so only differences between two local times are
// meaningful.
std::int64_t CivilSeconds(const LocalDateTime& t) {
  return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
         t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

int SortOrderFromLine(const std::string& line) {
  if (line.size() == 1 && line[0] >= '0' && line[0] <= '4') return line[0] - '0';
  return kSortStartedFirst;
}

// Inverts the rating so that the best comes first: 7 gives "0" and 0 gives "7".
std::string RatingSortPrefix(int rating) { return std::to_string(7 - KnownRating(rating)); }

// Rating 1 sorts first, then 0 and 2, then the others from 7 down to 3.
std::string StatusSortPrefix(int rating) {
  static const char* const kPrefixes[] = {"1 ", "0 ", "2 ", "7 ", "6 ", "5 ", "4 ", "3 "};
  return kPrefixes[KnownRating(rating)];
}

// Larger files get smaller numbers and so come first: 1000 bytes give 8999999999000. The fixed
// width of 13 digits makes text order agree with number order.
std::string SizeSortKey(std::uint64_t length) {
  const std::int64_t value = 9000000000000LL - static_cast<std::int64_t>(length);
  char text[32];
  std::snprintf(text, sizeof text, "%013lld", static_cast<long long>(value));
  return text;
}

// The later the date, the shorter the span to 2200 and the smaller the key: midnight on 31
// December 2199 leaves one day and gives "18991231000000".
std::string DateSortKey(const LocalDateTime& modified) {
  // Both ends are local civil times, so the difference is exact in seconds;
  // it is then laid onto the serial date origin.
  const std::int64_t span = CivilSeconds({2200, 1, 1, 0, 0, 0}) - CivilSeconds(modified);
  const std::int64_t at = CivilSeconds({1899, 12, 30, 0, 0, 0}) + span;
  std::int64_t days = at / 86400;
  std::int64_t secs = at % 86400;
  // Before 1970 the remainder is negative; -1 becomes second 86399 of day -1.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  DateTimeFields f;
  f.year = static_cast<int>(y);
  f.month = static_cast<int>(m);
  f.day = static_cast<int>(d);
  f.hour = static_cast<int>(secs / 3600);
  f.minute = static_cast<int>(secs / 60 % 60);
  f.second = static_cast<int>(secs % 60);
  return FormatDateTime("yyyymmddhhnnss", f);
}

std::optional<std::uint64_t> FileLength(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool SortNeedsFacts(int order) { return order == kSortBySize || order == kSortByDate; }

std::optional<LocalDateTime> LocalTimeOf(std::int64_t modified) {
  std::tm tm {};
  const std::time_t when = static_cast<std::time_t>(modified);
  if (::localtime_r(&when, &tm) == nullptr) return std::nullopt;
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Without the needed fact the text is the bare name, which then sorts among the digit keys by its
// own first character.
std::string SortText(int order, const LibraryResult& r, bool full_path) {
  const std::string& base = full_path ? r.Path : r.FileName;
  switch (order) {
    case kSortByRating:
      return RatingSortPrefix(r.Rating) + " " + base;
    case kSortStartedFirst:
      return StatusSortPrefix(r.Rating) + base;
    case kSortBySize:
      return r.Facts.length ? SizeSortKey(*r.Facts.length) + base : base;
    case kSortByDate: {
      const std::optional<LocalDateTime> modified = r.Facts.modified ? LocalTimeOf(*r.Facts.modified) : std::nullopt;
      return modified ? DateSortKey(*modified) + base : base;
    }
    default:
      return base;
  }
}

// The folder is compared with its trailing separator, so that "/books" does not shorten a path in
// "/books2".
std::string GetDisplayPath(const LibraryResult& r, const LibraryState& state) {
  if (state.LibrarySearchMode == kSearchModeFolder && !state.LibrarySearchFolder.empty()) {
    const std::string folder = AddTrailingBackslash(state.LibrarySearchFolder);
    if (r.Path.size() > folder.size() && r.Path.starts_with(folder)) return r.Path.substr(folder.size());
  }
  return r.Path;
}

std::string RowText(const LibraryResult& r, const LibraryState& state, bool full_path) {
  return RatingGlyph(r.Rating, false) + (full_path ? GetDisplayPath(r, state) : r.FileName);
}

// Equal texts keep their order of insertion, because upper_bound places the new item after them.
std::size_t SortedResultList::Insert(std::string text, std::size_t index) {
  std::string folded = AsciiLower(text);
  const auto at = std::upper_bound(items_.begin(), items_.end(), folded,
                                   [](const std::string& k, const std::unique_ptr<Item>& item) { return k < item->folded; });
  const std::size_t position = static_cast<std::size_t>(at - items_.begin());
  items_.insert(at, std::make_unique<Item>(Item{std::move(text), index, std::move(folded)}));
  return position;
}

// Takes the item's stored index, not its row. Higher indexes move down by one, as records do when
// one is removed from a vector: after erasing 2, 3 becomes 2.
void SortedResultList::Erase(std::size_t index) {
  std::erase_if(items_, [index](const std::unique_ptr<Item>& item) { return item->index == index; });
  for (const std::unique_ptr<Item>& item : items_) {
    if (item->index > index) --item->index;
  }
}

}  // namespace folivant
