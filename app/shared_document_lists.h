#pragma once
// The document lists that every running viewer shares through the
// configuration file: the ten recent documents (lines 12 to 21, newest
// first, ending at the first empty line) and the nine bookmarks (paths in
// lines 44 to 52, pages in lines 53 to 61). Each change re-reads the list
// from the file, changes it and writes it back in one step under the
// configuration lock (UpdateSharedListLines), so that an entry another
// viewer stored meanwhile is kept.
//
// `settings_file` may be null (no configuration file bound): the lines in
// memory are changed and marked for the deferred writer.
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/read_write_file.h"

namespace folivant {

inline constexpr int kRecentDocumentCount = 10;
inline constexpr int kBookmarkCount = 9;
inline constexpr int kFavouriteFolderCount = 9;

// Puts `path` at the top of the recent documents: an equal entry (exact
// text) among the first nine closes up, the tenth falls off. Nothing
// happens when `path` is empty, holds a carriage return or a line feed
// (FitsOneLine), or line 207 is "1". True when something was added.
bool AddRecentDocument(ConfigStore& store, const CReadWriteFile* settings_file, const std::string& path);

// Empties the ten lines, whatever another viewer stored there (no re-read),
// and writes them at once.
void ClearRecentDocuments(ConfigStore& store, const CReadWriteFile* settings_file);

// Takes in the bookmark lines another viewer stored; false, nothing changed,
// when the file cannot be read.
bool ReloadBookmarks(ConfigStore& store, const CReadWriteFile* settings_file);

// Stores `path` at `page` in bookmark slot `slot` (0 to 8): the slot's two
// lines only, after a re-read of the others. A path that is not FitsOneLine
// changes nothing.
void StoreBookmark(ConfigStore& store, const CReadWriteFile* settings_file, int slot, const std::string& path,
                   int page);

// Empties the path lines of the bookmark slots `chosen` (0 to 8; their page
// lines keep their values), after a re-read of the others. True when the
// file now holds the change.
bool ClearBookmarkSlots(ConfigStore& store, const CReadWriteFile* settings_file, const std::vector<int>& chosen);

// Takes in the favourite folders another viewer stored; false, nothing
// changed, when the file cannot be read.
bool ReloadFavouriteFolders(ConfigStore& store, const CReadWriteFile* settings_file);

// Stores `folder` exactly as given in favourite slot `slot` (0 to 8): that
// line only, after a re-read of the others. A folder that is not
// FitsOneLine changes nothing.
void StoreFavouriteFolder(ConfigStore& store, const CReadWriteFile* settings_file, int slot,
                          const std::string& folder);

// Empties the favourite slots `chosen` (0 to 8), after a re-read of the
// others. True when the file now holds the change.
bool ClearFavouriteFolderSlots(ConfigStore& store, const CReadWriteFile* settings_file,
                               const std::vector<int>& chosen);

}  // namespace folivant
