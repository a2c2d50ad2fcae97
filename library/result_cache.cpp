#include "library/result_cache.h"

#include <cstdlib>
#include <optional>

#include "app/manage_files.h"
#include "app/one_line_text.h"
#include "app/read_write_file.h"
#include "app/value_helpers.h"
#include "containers/container_kind.h"
#include "platform/file_kind.h"
#include "platform/path_parts.h"
#include "platform/rounding.h"
#include "platform/xdg_folders.h"

namespace folivant {
using platform::GetTopFolder;

namespace {

CReadWriteFile CacheFile(const std::string& data_folder, bool create) {
  CReadWriteFile file;
  // Without a data folder (no configuration file may be used) the cache is
  // neither read nor written: the bare name would land in whatever folder
  // the program was started from.
  if (!data_folder.empty()) file.b_SetFile(data_folder, kResultCacheFileName, false, create);
  return file;
}

// Only a document can be a result: a path from the root (a relative one
// would be resolved against whatever the working folder happens to be) that
// names, after symbolic links, a regular file (not a folder, a device or a
// named pipe).
bool IsAbsoluteRegularFile(const std::string& path) {
  return !path.empty() && path.front() == '/' && platform::IsRegularFile(path);
}

std::int16_t ModeFromLine(const std::string& line) {
  if (line == "1") return kSearchModeAllVolumes;
  if (line == "2") return kSearchModeLocalVolumes;
  if (line == "3") return kSearchModeFolder;
  return kSearchModeUndecided;
}

}  // namespace

std::string DefaultSearchFolder(const std::string& last_container_folder) {
  if (!last_container_folder.empty()) {
    const std::string top = GetTopFolder(last_container_folder);
    if (PathExists(top)) return top;
  }
  const std::string home = HomeFolderFromEnvironment();
  return home.empty() ? std::string("/") : home;
}

void SplitCacheLine(const std::string& line, std::string& path, std::string& key_text) {
  const std::size_t last = line.rfind('*');
  path = line.substr(0, last);
  key_text = last == std::string::npos ? std::string() : line.substr(last + 1);
  if (last == std::string::npos || PathExists(path)) return;
  // The whole line when the file's own name holds the "*"; else the text
  // before the first "*" with the next part as key, as written by programs
  // that split there (further parts ignored).
  if (PathExists(line)) {
    path = line;
    key_text.clear();
    return;
  }
  const std::size_t first = line.find('*');
  if (first == last) return;
  const std::string head = line.substr(0, first);
  if (!PathExists(head)) return;
  path = head;
  const std::size_t next = line.find('*', first + 1);
  key_text = line.substr(first + 1, next - first - 1);
}

bool LoadResultCache(LibraryState& state, const std::string& data_folder, const std::string& last_container_folder,
                     const RatingLookup& rating, ResultCacheProgress& progress) {
  state.ResultCacheRead = true;
  const CReadWriteFile file = CacheFile(data_folder, true);
  LineArray lines;
  const bool read = file.b_ReadAllLinesFile(lines);
  if (!read) lines = LineArray(std::vector<std::string>{""});

  state.LibrarySearchMode = ModeFromLine(lines[0]);
  progress.SetProgreso(0.2);
  if (state.LibrarySearchMode == kSearchModeUndecided) {
    state.LibrarySearchMode = kSearchModeFolder;
    state.LibrarySearchFolder = DefaultSearchFolder(last_container_folder);
  } else if (lines.size() >= 3 && PathExists(lines[1])) {
    state.LibrarySearchFolder = lines[1];
  } else {
    state.LibrarySearchFolder = DefaultSearchFolder(last_container_folder);
  }

  state.ClearResults();
  if (lines.size() < 3) return read;
  const std::int64_t last = lines.upper();
  const std::int64_t progress_at = platform::RoundHalfEvenToInt64(static_cast<double>(last) / 14).value_or(0);
  for (std::int64_t i = 2; i <= last; ++i) {
    if (i == progress_at) {
      progress.SetProgreso(0.2 + 0.7 * static_cast<double>(i) / static_cast<double>(last));
      if (state.LibrarySearchStopped) {
        state.ResultCacheRead = false;
        break;
      }
    }
    const std::string& line = lines[i];
    if (line.empty()) continue;
    std::string path, key_text;
    SplitCacheLine(line, path, key_text);
    if (!IsAbsoluteRegularFile(path)) continue;
    std::optional<double> key = key_text.empty() ? std::nullopt : ParseDouble(key_text);
    if (!key) key = GetFileFingerprint(path);
    if (!key) continue;
    state.AppendResult(path, *key, rating ? rating(*key) : std::int16_t{0});
  }
  return read;
}

bool SaveResultCache(const LibraryState& state, const std::string& data_folder) {
  // Empty records are left out, but the two leading lines always stay in
  // place so that an empty search folder does not shift the first record
  // into the folder's line.
  LineArray lines;
  lines.items.push_back(std::to_string(state.LibrarySearchMode));
  // A path holding a line break would split into two lines and turn its
  // second half into a record of its own: such a folder or result is left
  // out (an empty folder line reads back as the default folder).
  lines.items.push_back(FitsOneLine(state.LibrarySearchFolder) ? state.LibrarySearchFolder : std::string());
  if (state.LibraryResultsLoaded) {
    for (const LibraryResult& r : state.LibraryResults) {
      if (!r.Path.empty() && FitsOneLine(r.Path)) lines.items.push_back(r.Path + "*" + FingerprintText(r.Key));
    }
  }
  return CacheFile(data_folder, false).b_WriteLines(lines, false);
}

}  // namespace folivant
