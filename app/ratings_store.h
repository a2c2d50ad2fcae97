#pragma once
// The ratings store: one rating code per comic container, keyed by the
// container's content fingerprint so that a rating survives renaming and
// moving the file.
//
// In memory the store is two parallel arrays whose keys ascend without
// duplicates; element 0 is the sentinel pair (key 0, rating 0) in every store
// this code has written. On disk it is "managcbstate.flr" in the data folder
// (the configuration file's folder): one line per element, the key, "*" and
// the rating, element 0 first, lines ended by CR LF, rewritten whole.
//
// Two running viewers share the file. Every change of one container's rating
// (SetFileRating, SetRatingOfKey) takes the store's lock, reloads the file,
// changes the one key and writes the file back before it lets go, so changes
// of both viewers merge key by key; for the same key the last writer wins.
// Every rewrite goes to a temporary file that is renamed into place.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/read_write_file.h"
#include "app/remembered_lists.h"

namespace folivant {

inline constexpr char kRatingsStoreFileName[] = "managcbstate.flr";

// The rating codes 0-7; any other value is shown as "Not seen".
inline constexpr std::int16_t kRatingNotSeen = 0;
inline constexpr std::int16_t kRatingStarted = 1;
inline constexpr std::int16_t kRatingFinished = 2;
inline constexpr std::int16_t kHighestRating = 7;

// The catalogue key of a rating's name ("FRMSEARCH_RATING1" for code 0 ...
// "FRMSEARCH_RATING8" for 7); codes outside 0-7 get the name of code 0.
std::string RatingNameKey(int rating);

// The list glyph of a rating followed by a TAB ("* *   \t" for 4), or, when
// trimmed, the glyph without its blanks and without the TAB ("* *"). Codes
// outside 0-7 get the glyph of code 0.
std::string RatingGlyph(int rating, bool trimmed);

// One line of the store: the text before the first "*" is the key, the text
// between it and the next "*" the rating (a fraction rounds to the nearest
// whole number, halves to even, and must fit 16 bits). Both follow the
// program's strict number grammar: no exponent, hex, "nan", "inf" or empty
// text. False for an empty line, a line without "*" or a part that does not
// convert; the outputs are then untouched.
bool ParseRatingLine(std::string_view line, double& key, std::int16_t& rating);

class RatingsStore {
 public:
  // A condition on the rating stored before a change.
  using StoredRatingTest = std::function<bool(std::int16_t stored)>;
  // Told of a rating change once the store file holds it: the container's
  // key and its new rating (0 when its rating was removed).
  using RatingChangeListener = std::function<void(double key, std::int16_t rating)>;

  // The one listener of the changes saved through SetRatingByKey (and so
  // SetRatingOfKey and SetFileRating), replacing any earlier one: the
  // library's result list, which keeps its records' ratings current
  // whichever window rated. Imports and clearing all ratings tell nothing;
  // their callers update what they show themselves.
  void SetRatingChangeListener(RatingChangeListener listener) { listener_ = std::move(listener); }

  // Binds the store to "managcbstate.flr" in `data_folder`, creating the
  // file empty when it is missing, and reads it. An unreadable or empty file
  // leaves only the sentinel. Lines that are not ratings, and keys outside
  // the range of a fingerprint (below 0, or above any file's key), are
  // skipped. A file out of key order (edited by hand) is sorted, and of a
  // key given on several lines the later line wins, so every key is stored
  // once and in order; element 0 holds the smallest key, the sentinel in
  // every file this code wrote. False when a file is there but could not be
  // read: saves are then refused until a load succeeds.
  bool LoadRatings(const std::string& data_folder);

  // Rewrites the store file from the arrays; false when that failed (the
  // previous file then stays whole), the store was never loaded or its file
  // could not be read.
  bool SaveRatings() const;

  // True with the position and rating of `key` when it is stored; otherwise
  // false, rating 0 and the position at which the key would be inserted.
  // The search guesses positions by interpolation and falls back to
  // bisection (FindSortedKey), so it takes O(log n) steps whatever the keys.
  // With `probes`, that gets the number of keys compared.
  bool FindRatingKey(double key, std::int32_t& position, std::int16_t& rating,
                     std::int32_t* probes = nullptr) const;

  // The stored rating of `key`; 0 when it is not stored.
  std::int16_t GetRating(double key) const;

  // Inserts, changes or removes (rating 0) the rating of the key given as
  // text, and saves when asked and something changed. The same rating again
  // changes and writes nothing. False when the key text is not a number or
  // the save failed; with `show_error` that is reported in a message box.
  // The in-memory change stays after a failed save.
  bool SetRatingByKey(std::int16_t rating, const std::string& key_text, bool show_error, bool save);

  // The whole change of one key under the store's lock: reload the file from
  // `data_folder`, SetRatingByKey with saving, let go. Two viewers doing this
  // at once both land. With `only_when`, the rating is set only when the
  // rating stored at that moment passes the test (true, nothing written,
  // otherwise), so a rule such as "mark unrated containers" never overwrites
  // what another viewer stored a moment before.
  bool SetRatingOfKey(const std::string& data_folder, std::int16_t rating, const std::string& key_text, bool show_error,
                      const StoredRatingTest& only_when = {});

  // SetRatingOfKey for the container at `path`, keyed by its fingerprint. A
  // container whose fingerprint cannot be read (it has vanished) stores
  // nothing and reports nothing: false.
  bool SetFileRating(const std::string& data_folder, std::int16_t rating, const std::string& path, bool show_error,
                     const FingerprintFunction& fingerprint, const StoredRatingTest& only_when = {});

  // Takes one rating of an imported file into memory, without saving or
  // message: true when the rating is 0-7 (0 removes the key), else false and
  // nothing changes.
  bool ImportRating(double key, std::int16_t rating);

  // What an import of a ratings file took.
  struct ImportResult {
    // Lines taken (a key occurring twice counts twice; the later one wins).
    int count = 0;
    // The store file holds them: true also when nothing was taken.
    bool saved = true;
    // Each taken line's key and rating, in file order.
    std::vector<std::pair<double, std::int16_t>> taken;
  };

  // Imports the lines of an exported ratings file as one step under the
  // store's lock: reload the store from `data_folder`, take every line that
  // is a rating of a real container (a whole key above 0 and within the
  // range of a fingerprint, so the sentinel, anything that could sort before
  // it and keys no file can have are skipped) with a rating 0-7,
  // and save once when something was taken. When the save fails the store
  // is read back from the file, so memory never shows ratings the file
  // lacks.
  ImportResult ImportRatings(const std::string& data_folder, const LineArray& lines);

  // Empties the store as one step under the store's lock: the file is
  // replaced by an empty one in a single atomic rename and read back, so the
  // store holds only the sentinel. False when the file could not be
  // replaced: it then keeps every rating, and so does the store, which is
  // read back from it.
  bool ClearRatings(const std::string& data_folder);

  // The arrays, for readers and tests.
  const std::vector<double>& RatingKeys() const { return keys_; }
  const std::vector<std::int16_t>& RatingValues() const { return values_; }
  // The bound store file; empty before the first load.
  const std::string& Path() const { return file_.GetPath(); }

 private:
  std::vector<double> keys_;
  std::vector<std::int16_t> values_;
  CReadWriteFile file_;
  // The last load found a file it could not read.
  bool unread_file_ = false;
  RatingChangeListener listener_;
};

// The program's store, shared by the reading state, the rating dialog and
// the library.
RatingsStore& GetRatingsStore();

}  // namespace folivant
