#pragma once
// The library's result cache "managcblist.cfg" in the data folder (the
// configuration file's folder). It lets the library dialog show the last
// unfiltered result list at once, without walking the disks.
//
// Lines (CR LF): the search mode ("1", "2" or "3"), the search folder (kept
// in place even when empty), then one line per result: full path, "*", the
// fingerprint as whole decimal digits. The file is always rewritten whole,
// through a temporary file renamed into place.
#include <cstdint>
#include <functional>
#include <string>

#include "library/library_results.h"

namespace folivant {

inline constexpr char kResultCacheFileName[] = "managcblist.cfg";

// The stored rating of a fingerprint (the ratings store's GetRating).
using RatingLookup = std::function<std::int16_t(double key)>;

// What the load reports while it reads.
class ResultCacheProgress {
 public:
  virtual ~ResultCacheProgress() = default;
  // Shows the fraction 0-1 and gives the interface a turn, which is when a
  // stop request (state.LibrarySearchStopped) can arrive.
  virtual void SetProgreso(double fraction) = 0;
};

// The folder offered when the cache names none that exists: the top folder
// of the last container folder (configuration line 4) when that line is not
// empty and the folder exists, else the user's home folder ("/" without one).
std::string DefaultSearchFolder(const std::string& last_container_folder);

// Splits one record line at its last "*" into the path and the key text
// (a "*" may be part of a file name). When no file exists at that path: the
// whole line as a path without key when a file exists there, else the text
// before the first "*" with the text up to the next "*" as key when a file
// exists at that. No "*": the whole line is the path and the key is empty.
void SplitCacheLine(const std::string& line, std::string& path, std::string& key_text);

// Fills state.LibrarySearchMode, LibrarySearchFolder, LibraryResults and
// LibraryResultsLoaded from the cache in `data_folder`, creating the file
// empty when it is missing; sets state.ResultCacheRead.
// - mode: the first line "1", "2" or "3", else folder scope with the default
//   folder;
// - folder: the second line when the file has at least three lines and the
//   folder exists, else DefaultSearchFolder;
// - records: each non-empty line from the third on whose path is absolute
//   and names a regular file (after symbolic links); a relative or missing
//   path, a folder, a device or a named pipe is dropped. Its key is the
//   stored one when it is a number, else the file's fingerprint; a line
//   whose file cannot be fingerprinted either is dropped. The file is not
//   rewritten.
// Progress: 0.2 after the mode; once during the records, at the line index
// i = n / 14 (n the last index, halves to even) when that is at least 2,
// 0.2 + 0.7 i / n followed by the stop test: a stop keeps the records read
// so far and clears ResultCacheRead so the next opening reads the file
// again. False when the file could not be read (the state then holds the
// fallbacks and no results).
bool LoadResultCache(LibraryState& state, const std::string& data_folder, const std::string& last_container_folder,
                     const RatingLookup& rating, ResultCacheProgress& progress);

// Rewrites the cache in `data_folder` from `state`; false when the write
// failed (the previous file then stays whole). A result whose path holds a
// carriage return or a line feed (not FitsOneLine) is left out, and such a
// search folder is written as an empty line.
bool SaveResultCache(const LibraryState& state, const std::string& data_folder);

}  // namespace folivant
