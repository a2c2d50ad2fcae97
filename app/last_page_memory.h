#pragma once
// The last-page memory: the page at which the reader left each comic
// container (cbz, cb7, cba or cbr in any letter case), so that it reopens
// there. Entries are keyed by the container's content fingerprint and kept in
// "cbpos.flp" in the data folder and in the position arrays of the remembered
// lists (app/remembered_lists.h), which also answer the lookups
// (RememberedPage).
//
// Saving re-reads the file under its lock, changes the entries of the one
// container and writes the file back before letting go, so entries another
// running viewer wrote meanwhile are kept. The rewrite is atomic.
#include <cstdint>
#include <string>

#include "app/config_lines.h"
#include "app/remembered_lists.h"

namespace folivant {

// The document the reader is leaving, as the page list and the viewer see it.
struct LeftDocument {
  int document_kind = -1;      // 2 for a container
  std::string container_path;  // the page list's tag
  int page_count = 0;          // the page list's count
  int current_page = 0;        // 1-based
  int second_page = -1;        // -1 with one page shown
};

// Records the page of the document being left (line 287 "1", a container of
// a comic extension that still exists): its entry gets the page, or goes
// when the reader leaves at the first page or at the end (the last page
// alone or as the second of a pair). Entries of other containers whose page
// is not a whole number above 1 go too; lines without a blank stay. The
// arrays of `lists` are refreshed from the file. Nothing is reported; a
// failure leaves the file as it was, and a container whose fingerprint
// cannot be read stores nothing.
void SaveRememberedPage(const LeftDocument& document, const ConfigLineArray& lines, const std::string& data_folder,
                        RememberedLists& lists, const FingerprintFunction& fingerprint);

// The same with the container's fingerprint `key` already known (read when
// it was opened): nothing is asked of the container's own file system, so a
// mount that does not answer holds nothing. Only the data folder is read
// and written.
void SaveRememberedPageOfKey(const LeftDocument& document, const std::string& key, const ConfigLineArray& lines,
                             const std::string& data_folder, RememberedLists& lists);

// True when the path's extension, in lower case, is cbz, cb7, cba or cbr:
// the containers that get a remembered page and a reading state.
bool HasComicExtension(const std::string& path);

}  // namespace folivant
