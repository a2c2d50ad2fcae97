#include "app/ratings_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/fingerprint_range.h"
#include "app/sorted_key_search.h"
#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "platform/file_io.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"

namespace folivant {
namespace {

// Indexed only through RatingIndex, so no stored value reaches past them.
constexpr const char* kGlyphs[] = {"     ", ">    ", "-    ", "*    ", "* *   ", "* * *  ", "* * * * ", "* * * * *"};
constexpr const char* kTrimmedGlyphs[] = {"", ">", "-", "*", "* *", "* * *", "* * * *", "* * * * *"};

// The table index of a rating: the code itself for 0-7, else 0.
int RatingIndex(int rating) { return rating >= 0 && rating <= kHighestRating ? rating : 0; }

constexpr char kSetRatingError[] = "Error setting rating";

void ReportSetRatingError() {
  platform::ShowMessageBox(kSetRatingError, kSetRatingError, platform::MsgIcon::None, platform::MsgButtons::Ok,
                           MainWindowForHelpers());
}

// The stored form of a key: whole numbers (every fingerprint) as plain
// decimal digits of any size, the fractions a hand-edited file may hold in
// the number grammar, so that they read back unchanged.
std::string KeyText(double key) {
  if (std::isfinite(key) && std::floor(key) == key) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", key);
    return text;
  }
  return FormatDouble(key);
}

// Puts the loaded pairs in ascending key order with each key once, the
// later line of a key winning, as a change of that key would have left it.
// A file this program wrote is in order already and is only checked; a
// hand-edited one is sorted, so that the lookup, which relies on the order,
// finds every key, and the next save writes the file in order.
void SortByKeyLaterLineWins(std::vector<double>& keys, std::vector<std::int16_t>& values) {
  const auto not_ascending = [](double a, double b) { return !(a < b); };
  if (std::adjacent_find(keys.begin(), keys.end(), not_ascending) == keys.end()) return;
  std::vector<std::pair<double, std::int16_t>> pairs;
  pairs.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) pairs.emplace_back(keys[i], values[i]);
  // Stable, so the lines of one key keep their file order and the last of
  // them is the later line.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  keys.clear();
  values.clear();
  for (const auto& [key, rating] : pairs) {
    if (!keys.empty() && keys.back() == key) {
      values.back() = rating;
    } else {
      keys.push_back(key);
      values.push_back(rating);
    }
  }
}

std::string StoreLockPath(const std::string& store_path) { return store_path + ".lock"; }

std::string StoreFolderPath(const std::string& data_folder) {
  return platform::AddTrailingBackslash(data_folder) + kRatingsStoreFileName;
}

}  // namespace

std::string RatingNameKey(int rating) { return "FRMSEARCH_RATING" + std::to_string(RatingIndex(rating) + 1); }

std::string RatingGlyph(int rating, bool trimmed) {
  const int index = RatingIndex(rating);
  if (trimmed) return kTrimmedGlyphs[index];
  return std::string(kGlyphs[index]) + "\t";
}

bool ParseRatingLine(std::string_view line, double& key, std::int16_t& rating) {
  if (line.empty()) return false;
  const std::size_t star = line.find('*');
  if (star == std::string_view::npos) return false;
  std::string_view rest = line.substr(star + 1);
  const std::size_t next = rest.find('*');
  if (next != std::string_view::npos) rest = rest.substr(0, next);
  const std::optional<double> parsed_key = ParseDouble(line.substr(0, star));
  const std::optional<std::int32_t> parsed_rating = ParseLong(rest);
  if (!parsed_key || !parsed_rating) return false;
  if (*parsed_rating < std::numeric_limits<std::int16_t>::min() ||
      *parsed_rating > std::numeric_limits<std::int16_t>::max()) {
    return false;
  }
  key = *parsed_key;
  rating = static_cast<std::int16_t>(*parsed_rating);
  return true;
}

bool RatingsStore::LoadRatings(const std::string& data_folder) {
  file_ = CReadWriteFile();
  unread_file_ = false;
  // Without a data folder the file name alone would name a file in the
  // current directory: the store then stays unbound and holds the sentinel.
  if (!data_folder.empty()) {
    file_.b_SetFile(data_folder, kRatingsStoreFileName, /*has_to_exist=*/false, /*create_file=*/true);
  }
  LineArray lines;
  if (!file_.b_ReadAllLinesFile(lines)) {
    lines = LineArray(std::vector<std::string>{""});
    // A file that is there but cannot be read may hold every other rating:
    // no save may replace it with what little is in memory.
    unread_file_ = !file_.GetPath().empty() && !platform::IsMissingFile(file_.GetPath());
  }
  keys_.clear();
  values_.clear();
  for (const std::string& line : lines.items) {
    double key = 0;
    std::int16_t rating = 0;
    if (!ParseRatingLine(line, key, rating)) continue;
    // No container has a key outside the fingerprint range: such a line is
    // skipped like any line that is not a rating.
    if (!IsInFingerprintRange(key)) continue;
    keys_.push_back(key);
    values_.push_back(rating);
  }
  SortByKeyLaterLineWins(keys_, values_);
  // Without a rating line the store is the sentinel alone.
  if (keys_.empty()) {
    keys_.assign(1, 0.0);
    values_.assign(1, 0);
  }
  return !unread_file_;
}

bool RatingsStore::SaveRatings() const {
  if (file_.GetPath().empty() || unread_file_) return false;
  LineArray lines(0, static_cast<std::int32_t>(keys_.size()) - 1);
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    lines.items[i] = KeyText(keys_[i]) + "*" + std::to_string(values_[i]);
  }
  return file_.b_WriteLines(lines, /*ignore_empty=*/true);
}

bool RatingsStore::FindRatingKey(double key, std::int32_t& position, std::int16_t& rating,
                                 std::int32_t* probes) const {
  const SortedKeySearch search = FindSortedKey(keys_, key);
  if (probes != nullptr) *probes = search.probes;
  position = search.position;
  rating = search.found ? values_[static_cast<std::size_t>(search.position)] : std::int16_t{0};
  return search.found;
}

std::int16_t RatingsStore::GetRating(double key) const {
  std::int32_t position = 0;
  std::int16_t rating = 0;
  FindRatingKey(key, position, rating);
  return rating;
}

bool RatingsStore::SetRatingByKey(std::int16_t rating, const std::string& key_text, bool show_error, bool save) {
  const std::optional<double> key = ParseDouble(key_text);
  bool ok = key.has_value();
  if (ok) {
    std::int32_t position = 0;
    std::int16_t stored = 0;
    const bool found = FindRatingKey(*key, position, stored);
    bool changed = false;
    if (found && rating != 0) {
      if (stored != rating) {
        values_[static_cast<std::size_t>(position)] = rating;
        changed = true;
      }
    } else if (found) {
      keys_.erase(keys_.begin() + position);
      values_.erase(values_.begin() + position);
      changed = true;
    } else if (rating != 0) {
      keys_.insert(keys_.begin() + position, *key);
      values_.insert(values_.begin() + position, rating);
      changed = true;
    }
    if (changed && save) {
      ok = SaveRatings();
      // Only a change the file holds is told: after a failed save the
      // library keeps showing the rating the file has.
      if (ok && listener_) listener_(*key, rating);
    }
  }
  if (!ok && show_error) ReportSetRatingError();
  return ok;
}

bool RatingsStore::SetRatingOfKey(const std::string& data_folder, std::int16_t rating, const std::string& key_text,
                                  bool show_error, const StoredRatingTest& only_when) {
  bool ok = false;
  if (!data_folder.empty()) {
    // Reload, change and write back as one step that no other viewer's
    // change can fall into. The box, if any, comes after the lock is gone.
    platform::ScopedFileLock lock(StoreLockPath(StoreFolderPath(data_folder)));
    LoadRatings(data_folder);
    const std::optional<double> key = ParseDouble(key_text);
    if (key && only_when && !only_when(GetRating(*key))) {
      ok = true;
    } else {
      ok = SetRatingByKey(rating, key_text, /*show_error=*/false, /*save=*/true);
    }
  }
  if (!ok && show_error) ReportSetRatingError();
  return ok;
}

bool RatingsStore::SetFileRating(const std::string& data_folder, std::int16_t rating, const std::string& path,
                                 bool show_error, const FingerprintFunction& fingerprint,
                                 const StoredRatingTest& only_when) {
  // A container that has gone since it was opened has no key: nothing to
  // store, and nothing the reader could do about a message.
  const std::optional<std::string> key = fingerprint ? fingerprint(path) : std::nullopt;
  if (!key || key->empty()) return false;
  return SetRatingOfKey(data_folder, rating, *key, show_error, only_when);
}

bool RatingsStore::ImportRating(double key, std::int16_t rating) {
  if (rating < 0 || rating > kHighestRating) return false;
  SetRatingByKey(rating, KeyText(key), /*show_error=*/false, /*save=*/false);
  return true;
}

RatingsStore::ImportResult RatingsStore::ImportRatings(const std::string& data_folder, const LineArray& lines) {
  ImportResult result;
  if (data_folder.empty()) return result;
  platform::ScopedFileLock lock(StoreLockPath(StoreFolderPath(data_folder)));
  LoadRatings(data_folder);
  for (const std::string& line : lines.items) {
    double key = 0;
    std::int16_t rating = 0;
    if (!ParseRatingLine(line, key, rating)) continue;
    // Fingerprints are whole numbers above 0 and within their range. A key
    // of 0 is the sentinel; a negative key would sort before it and take its
    // place in element 0.
    if (!(key > 0) || !IsInFingerprintRange(key) || std::floor(key) != key) continue;
    if (!ImportRating(key, rating)) continue;
    ++result.count;
    result.taken.emplace_back(key, rating);
  }
  if (result.count > 0 && !SaveRatings()) {
    result.saved = false;
    LoadRatings(data_folder);
  }
  return result;
}

bool RatingsStore::ClearRatings(const std::string& data_folder) {
  if (data_folder.empty()) return false;
  platform::ScopedFileLock lock(StoreLockPath(StoreFolderPath(data_folder)));
  const bool emptied = platform::WriteFileAtomically(StoreFolderPath(data_folder), "");
  LoadRatings(data_folder);
  return emptied;
}

RatingsStore& GetRatingsStore() {
  static RatingsStore store;
  return store;
}

}  // namespace folivant
