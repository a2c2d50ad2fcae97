#pragma once
// The file name under which an extracted page is written, as the naming
// settings choose it (configuration lines 270 and 271):
//   "0" (and any unknown value) the page's own name;
//   "1" the container's, PDF's or folder's name as a prefix;
//   "2" the custom prefix.
//
// The result is always one plain file name: whatever an archive entry, a
// folder name or the stored prefix holds, no "/" survives, and the names
// "", "." and ".." never come out, so a page can only land directly inside
// the destination folder.
//
// Nor is it ever longer than a file name may be. A made name that would
// pass the limit is cut in its middle: it keeps its start, as long for
// every page of a run, then the page's number, a hash of the whole name
// and the end of the page's own name with its extension
// ("<comic name cut>~07~<hash>_<end of the page's name>.jpg"). The pages of
// one comic then keep apart and sort in page order as their names share the
// comic's name, and what tells them apart at their end stays. The custom
// prefix, which the reader typed, is kept whole in the start. A name that
// fits is the made name itself.
#include <cstddef>
#include <string>
#include <string_view>

#include "app/file_name_fit.h"

namespace folivant {

struct ExtractNaming {
  int document_kind = -1;        // DocumentKind: 2 container, 3 PDF, else loose pictures
  std::string naming;            // line 270
  std::string prefix;            // line 271
  std::string list_tag;          // the container's path (for a container)
  std::string open_pdf_path;     // OpenPdfPath (for a PDF)
  // The pages of the container come from different folders (the side page
  // list shows their last folder); only then does "1" add the entry's folder.
  bool pages_from_different_folders = false;
};

// The longest custom prefix that every made name keeps whole: with its "_"
// it leaves kPageNameRoomBytes for the page's name, or in a cut name for its
// number, the hash and the end of its name. The extract dialog refuses a
// longer one.
inline constexpr std::size_t kPageNameRoomBytes = 32;
inline constexpr std::size_t kCustomPrefixMaxBytes = kFileNameMaxBytes - 1 - kPageNameRoomBytes;

// The name for the page `entry` (a container entry, already turned into
// readable text, or the full path of a picture), page `page` (from 1) of a
// list of `page_count`: only a cut name holds the number.
std::string ExtractedPageName(const std::string& entry, const ExtractNaming& naming, int page, int page_count);

// `name` made into one safe file name: "/" and NUL become "_"; an empty
// name, "." and ".." become "_".
std::string SafeFileNameComponent(std::string_view name);

// The folder that directly holds an archive entry ("Hero/ch1/p01.jpg" gives
// "ch1"); empty when the entry has fewer than two separators ("/" or "\").
std::string EntryLastFolderName(std::string_view entry);

}  // namespace folivant
