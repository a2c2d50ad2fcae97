/*
 * Builds candidate icon paths from the data folders and keeps those that are regular files. Two
 * separate passes put every theme hit ahead of any pixmaps hit; within each pass the order of
 * data_folders decides.
 */
#include "platform/installed_icon.h"

#include <algorithm>

#include "platform/file_kind.h"
#include "platform/folder_entries.h"
#include "platform/path_parts.h"

namespace folivant::platform {
namespace {

// The names in `folder`, sorted; none when it cannot be read.
std::vector<std::string> SubfolderNames(const std::string& folder) {
  std::vector<FolderEntry> entries;
  ReadFolderEntries(folder, entries);
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (FolderEntry& entry : entries) names.push_back(std::move(entry.name));
  // This is plain string order, so "128x128" comes before "16x16": a place in the result says
  // nothing about icon size.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> FindInstalledIconFiles(std::string_view name, const std::vector<std::string>& data_folders) {
  std::vector<std::string> files;
  // The name is joined into a path, where a '/' could lead out of the folder being searched.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return files;
  const std::string file_name(name);
  for (const std::string& data : data_folders) {
    const std::string theme = AddTrailingBackslash(data) + "icons/hicolor/";
    // Entries are not checked for being folders here; a path built beneath a plain file fails
    // IsRegularFile.
    for (const std::string& size : SubfolderNames(theme)) {
      for (const char* extension : {".png", ".svg"}) {
        const std::string path = theme + size + "/apps/" + file_name + extension;
        if (IsRegularFile(path)) files.push_back(path);
      }
    }
  }
  for (const std::string& data : data_folders) {
    for (const char* extension : {".png", ".xpm"}) {
      const std::string path = AddTrailingBackslash(data) + "pixmaps/" + file_name + extension;
      if (IsRegularFile(path)) files.push_back(path);
    }
  }
  return files;
}

}  // namespace folivant::platform
