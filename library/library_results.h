#pragma once
// The library's result list: the containers that the last search found or
// that the result cache restored, kept for the whole run. The search and the
// cache loader make the records, the library dialog shows them, the preview
// fills their description fields and the rating commands keep their ratings
// current.
#include <cstdint>
#include <string>
#include <vector>

namespace folivant {

// Scope of a search (and of the cache's first line).
inline constexpr std::int16_t kSearchModeUndecided = 0;  // only while the cache's first line is judged
inline constexpr std::int16_t kSearchModeAllVolumes = 1;
inline constexpr std::int16_t kSearchModeLocalVolumes = 2;
inline constexpr std::int16_t kSearchModeFolder = 3;

struct LibraryResult {
  std::string Path;      // full path as found: the walked folder followed by the entry name
  std::string FileName;  // GetFileNamePart(Path)
  double Key = 0;        // the container's fingerprint
  std::int16_t Rating = 0;
  bool DescriptionRead = false;  // set by the preview once it has read Author, Date and Type
  std::string Author;
  std::string Date;
  std::string Type;
};

struct LibraryState {
  // Record i is result i; rows of the dialog's lists carry i as item data.
  std::vector<LibraryResult> LibraryResults;
  // LibraryResults holds at least one result.
  bool LibraryResultsLoaded = false;
  std::int16_t LibrarySearchMode = kSearchModeUndecided;
  // The folder of the folder scope: the path box at the last search, the
  // folder read from the cache, or the folder just picked.
  std::string LibrarySearchFolder;
  // The name filter at the last search; restored into each new dialog.
  bool SearchFilterOn = false;
  std::string SearchFilterText;
  // The cache file was read in this run (cleared again when a load was
  // stopped while the file was read, so that the next opening reads it).
  bool ResultCacheRead = false;
  // Stop request of the loading window.
  bool LibrarySearchStopped = false;

  // Empties the list (no result).
  void ClearResults();
  // Appends a record made from `path`, `key` and `rating` with the
  // description fields empty; sets LibraryResultsLoaded. Its index.
  std::size_t AppendResult(const std::string& path, double key, std::int16_t rating);

  // Keeping the ratings current:
  // the container at `path` was rated: the first record with that Path;
  void SetRatingOfPath(const std::string& path, std::int16_t rating);
  // a rating was imported for `key`: every record with that Key;
  void SetRatingOfKey(double key, std::int16_t rating);
  // all ratings were deleted: every record back to 0.
  void ClearRatings();
};

// The state of the running program. Its records follow every rating change
// the program's ratings store saves, whichever window made it.
LibraryState& GetLibraryState();

}  // namespace folivant
