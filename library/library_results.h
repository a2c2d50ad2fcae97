#pragma once
// The library's result list: the containers that the last search found or
// that the result cache restored, kept for the whole run. The search and the
// cache loader make the records, the library dialog shows them, the preview
// fills their description fields and the rating commands keep their ratings
// current.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace folivant {

// Scope of a search (and of the cache's first line).
inline constexpr std::int16_t kSearchModeUndecided = 0;  // only while the cache's first line is judged
inline constexpr std::int16_t kSearchModeAllVolumes = 1;
inline constexpr std::int16_t kSearchModeLocalVolumes = 2;
inline constexpr std::int16_t kSearchModeFolder = 3;

// What the sorts by size and by date order a result by: one look at its
// file, taken off the interface thread (the search's walk, the cache's
// read, or a question of the dialog), since the file may lie on a mount
// that does not answer.
struct FileFacts {
  bool examined = false;
  // Nullopt when the file could not be examined.
  std::optional<std::uint64_t> length;
  std::optional<std::int64_t> modified;  // seconds since 1970
};

// Looks at the file at `path` (one stat); blocks while its mount does not
// answer.
FileFacts ExamineFile(const std::string& path);

struct LibraryResult {
  std::string Path;      // full path as found: the walked folder followed by the entry name
  std::string FileName;  // GetFileNamePart(Path)
  double Key = 0;        // the container's fingerprint
  std::int16_t Rating = 0;
  bool DescriptionRead = false;  // set by the preview once it has read Author, Date and Type
  std::string Author;
  std::string Date;
  std::string Type;
  FileFacts Facts;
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
