#include "app/shared_document_lists.h"

#include <array>

#include "app/config_writer.h"
#include "app/one_line_text.h"

namespace folivant {
namespace {

bool Update(ConfigStore& store, const CReadWriteFile* settings_file, int first, int last, bool reread,
            const std::function<void(ConfigStore&)>& change) {
  if (settings_file == nullptr) {
    change(store);
    return false;
  }
  return UpdateSharedListLines(store, *settings_file, first, last, reread, change);
}

}  // namespace

bool AddRecentDocument(ConfigStore& store, const CReadWriteFile* settings_file, const std::string& path) {
  if (store.ConfigLines[CfgDoNotSaveRecent] == "1" || path.empty()) return false;
  // Checked before the list moves: a path that cannot be one line of the
  // file is not remembered, and the entries already there keep their places.
  if (!FitsOneLine(path)) return false;
  Update(store, settings_file, CfgRecentFile1, CfgRecentFile10, true, [&path](ConfigStore& lines) {
    std::array<std::string, kRecentDocumentCount> recent;
    for (int i = 0; i < kRecentDocumentCount; ++i) recent[i] = lines.ConfigLines[CfgRecentFile1 + i];
    // An equal entry among the first nine closes up (exact text: a path
    // that differs in letter case is another entry); one in the tenth
    // place falls off with the shift below.
    for (int i = 8; i >= 0; --i) {
      if (recent[i] != path) continue;
      for (int j = i; j < 9; ++j) recent[j] = recent[j + 1];
      recent[9].clear();
    }
    for (int i = 8; i >= 0; --i) recent[i + 1] = recent[i];
    recent[0] = path;
    // Every line of the list is marked, so the merge writes the whole list.
    for (int i = 0; i < kRecentDocumentCount; ++i) lines.ChangeLine(CfgRecentFile1 + i, recent[i]);
  });
  return true;
}

void ClearRecentDocuments(ConfigStore& store, const CReadWriteFile* settings_file) {
  Update(store, settings_file, CfgRecentFile1, CfgRecentFile10, false, [](ConfigStore& lines) {
    for (int i = 0; i < kRecentDocumentCount; ++i) lines.ChangeLine(CfgRecentFile1 + i, "");
  });
}

bool ReloadBookmarks(ConfigStore& store, const CReadWriteFile* settings_file) {
  return settings_file != nullptr &&
         ReloadSharedListLines(store, *settings_file, CfgBookmarkPath1, CfgBookmarkPage9);
}

void StoreBookmark(ConfigStore& store, const CReadWriteFile* settings_file, int slot, const std::string& path,
                   int page) {
  if (slot < 0 || slot >= kBookmarkCount) return;
  // The slot's path and page go together: neither changes for a path that
  // cannot be one line of the file.
  if (!FitsOneLine(path)) return;
  Update(store, settings_file, CfgBookmarkPath1, CfgBookmarkPage9, true, [&](ConfigStore& lines) {
    lines.ChangeLine(CfgBookmarkPath1 + slot, path);
    lines.ChangeLine(CfgBookmarkPage1 + slot, std::to_string(page));
  });
}

bool ClearBookmarkSlots(ConfigStore& store, const CReadWriteFile* settings_file, const std::vector<int>& chosen) {
  return Update(store, settings_file, CfgBookmarkPath1, CfgBookmarkPage9, true, [&chosen](ConfigStore& lines) {
    for (const int slot : chosen) {
      if (slot >= 0 && slot < kBookmarkCount) lines.ChangeLine(CfgBookmarkPath1 + slot, "");
    }
  });
}

bool ReloadFavouriteFolders(ConfigStore& store, const CReadWriteFile* settings_file) {
  return settings_file != nullptr &&
         ReloadSharedListLines(store, *settings_file, CfgFavouriteFolder1, CfgFavouriteFolder9);
}

void StoreFavouriteFolder(ConfigStore& store, const CReadWriteFile* settings_file, int slot,
                          const std::string& folder) {
  if (slot < 0 || slot >= kFavouriteFolderCount) return;
  if (!FitsOneLine(folder)) return;
  Update(store, settings_file, CfgFavouriteFolder1, CfgFavouriteFolder9, true,
         [&](ConfigStore& lines) { lines.ChangeLine(CfgFavouriteFolder1 + slot, folder); });
}

bool ClearFavouriteFolderSlots(ConfigStore& store, const CReadWriteFile* settings_file,
                               const std::vector<int>& chosen) {
  return Update(store, settings_file, CfgFavouriteFolder1, CfgFavouriteFolder9, true, [&chosen](ConfigStore& lines) {
    for (const int slot : chosen) {
      if (slot >= 0 && slot < kFavouriteFolderCount) lines.ChangeLine(CfgFavouriteFolder1 + slot, "");
    }
  });
}

}  // namespace folivant
