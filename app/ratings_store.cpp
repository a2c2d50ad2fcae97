#include "app/ratings_store.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/rounding.h"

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

std::string StoreLockPath(const std::string& store_path) { return store_path + ".lock"; }

std::string StoreFolderPath(const std::string& data_folder) {
  std::string path = data_folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + kRatingsStoreFileName;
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
  keys_.assign(1, 0.0);
  values_.assign(1, 0);
  bool first = true;
  for (const std::string& line : lines.items) {
    double key = 0;
    std::int16_t rating = 0;
    if (!ParseRatingLine(line, key, rating)) continue;
    if (first) {
      keys_[0] = key;
      values_[0] = rating;
      first = false;
    } else {
      keys_.push_back(key);
      values_.push_back(rating);
    }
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

bool RatingsStore::FindRatingKey(double key, std::int32_t& position, std::int16_t& rating) const {
  rating = 0;
  position = 0;
  if (keys_.empty()) return false;
  const std::int32_t last = static_cast<std::int32_t>(keys_.size()) - 1;
  std::int32_t i = 0;
  if (last >= 2) {
    // Interpolation from element 1. A hand-edited store may hold equal or
    // descending keys there, or keys so far apart that the quotient is not
    // finite: the guess then starts at 0, and any guess is clamped before it
    // becomes an index.
    const double step = (keys_[last] - keys_[1]) / static_cast<double>(last - 1);
    const double guess = step > 0 ? (key - keys_[1]) / step : 0.0;
    if (std::isnan(guess) || guess <= 0) {
      i = 0;
    } else if (guess >= last) {
      i = last;
    } else {
      i = static_cast<std::int32_t>(platform::RoundHalfEven(guess));
    }
  }
  if (key == keys_[i]) {
    position = i;
    rating = values_[i];
    return true;
  }
  if (key > keys_[i]) {
    for (std::int32_t j = i + 1; j <= last; ++j) {
      if (keys_[j] == key) {
        position = j;
        rating = values_[j];
        return true;
      }
      if (keys_[j] > key) {
        position = j;
        return false;
      }
    }
    position = last + 1;
    return false;
  }
  for (std::int32_t j = i - 1; j >= 0; --j) {
    if (keys_[j] == key) {
      position = j;
      rating = values_[j];
      return true;
    }
    if (keys_[j] < key) {
      position = j + 1;
      return false;
    }
  }
  position = 0;
  return false;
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
    if (changed && save) ok = SaveRatings();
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
    // Fingerprints are whole numbers above 0. A key of 0 is the sentinel;
    // a negative key would sort before it and take its place in element 0.
    if (!(key > 0) || !std::isfinite(key) || std::floor(key) != key) continue;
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
