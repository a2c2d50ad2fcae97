/*
 * Keeps the page at which a comic container was left, as "key page" lines in a text file of the
 * data folder. A save tests the setting and the document, obtains a key from the caller's
 * fingerprint function, then reads the whole list, changes it and writes it back. The same pass
 * rebuilds the key and page arrays in memory. Page 1 is expressed by having no line.
 */
#include "app/last_page_memory.h"

#include "app/manage_files.h"
#include "app/read_write_file.h"
#include "app/value_helpers.h"
#include "platform/file_io.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetExtension;


bool HasComicExtension(const std::string& path) {
  const std::string extension = AsciiLower(GetExtension(path));
  return extension == "cbz" || extension == "cb7" || extension == "cba" || extension == "cbr";
}

namespace {

bool PageIsRemembered(const LeftDocument& document, const ConfigLineArray& lines, const std::string& data_folder) {
  return lines[CfgRememberReadingPosition] == "1" && document.document_kind == 2 && !data_folder.empty() &&
         HasComicExtension(document.container_path);
}

}  // namespace

void SaveRememberedPage(const LeftDocument& document, const ConfigLineArray& lines, const std::string& data_folder,
                        RememberedLists& lists, const FingerprintFunction& fingerprint) {
  // Tested before the fingerprint is asked for, so a document that is not remembered costs no
  // fingerprint.
  if (!PageIsRemembered(document, lines, data_folder) || !PathExists(document.container_path)) return;
  const std::optional<std::string> key = fingerprint ? fingerprint(document.container_path) : std::nullopt;
  if (!key || key->empty()) return;
  SaveRememberedPageOfKey(document, *key, lines, data_folder, lists);
}

void SaveRememberedPageOfKey(const LeftDocument& document, const std::string& key, const ConfigLineArray& lines,
                             const std::string& data_folder, RememberedLists& lists) {
  if (!PageIsRemembered(document, lines, data_folder) || key.empty()) return;
  // At the end (the last page alone or as the second of a pair) the
  // container counts as read through: the next opening starts at page 1.
  std::int32_t page = document.current_page;
  // With 10 pages, a pair showing 9 and 10 gives page 1, while 8 and 9 gives 8.
  if (document.current_page >= document.page_count || document.second_page >= document.page_count) page = 1;

  CReadWriteFile file;
  const std::string path = platform::AddTrailingBackslash(data_folder) + kPositionListFileName;
  // Held until the function returns, so reading and rewriting the list happen under one lock.
  platform::ScopedFileLock lock(path + ".lock");
  if (!file.b_SetPath(path, /*has_to_exist=*/false, /*create_file=*/true)) return;
  LineArray file_lines;
  if (!file.b_ReadAllLinesNotemptyFile(file_lines)) return;

  // Same bounds as the file's lines, so index i means the same entry in all three arrays.
  LineArray keys(file_lines.lower, static_cast<std::int32_t>(file_lines.upper()));
  BoundedArray<std::int32_t> pages(file_lines.lower, static_cast<std::int32_t>(file_lines.upper()));
  const std::string page_text = std::to_string(page);
  bool found = false;
  for (std::int64_t i = file_lines.lower; i <= file_lines.upper(); ++i) {
    std::string& line = file_lines[i];
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;  // kept as it is
    const std::string line_key = line.substr(0, blank);
    keys[i] = line_key;
    if (line_key != key) {
      const std::optional<std::int32_t> line_page = ParseLong(line.substr(blank + 1));
      // An unreadable, zero or negative number counts as page 1, so "abc 0" loses its line.
      pages[i] = line_page && *line_page > 0 ? *line_page : 1;
      if (pages[i] <= 1) line.clear();
      continue;
    }
    // The loop goes on after a match, so duplicate lines of the key are changed alike.
    found = true;
    if (page > 1) {
      pages[i] = page;
      line = key + " " + page_text;
    } else {
      pages[i] = 1;
      keys[i].clear();
      line.clear();
    }
  }
  // Appended to all three arrays to keep their indexes aligned.
  if (!found && page > 1) {
    file_lines.items.push_back(key + " " + page_text);
    keys.items.push_back(key);
    pages.items.push_back(page);
  }
  lists.PositionKeys = std::move(keys);
  lists.PositionPages = std::move(pages);
  file.b_WriteLines(file_lines, /*ignore_empty=*/true);
}

}  // namespace folivant
