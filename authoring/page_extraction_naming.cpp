#include "authoring/page_extraction_naming.h"

#include <algorithm>

#include "app/document_state.h"
#include "app/file_name_fit.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetEntryFileNamePart;
using platform::GetEntryFolderPart;
using platform::GetFileNamePart;
using platform::GetLastFolderName;
using platform::RemoveExtension;
using platform::RemoveTrailingSeparator;

namespace {

// The bytes of a page's own name a cut name keeps at its end: room for what
// usually tells pages apart there (a number, a short title, the extension).
constexpr std::size_t kKeptNameEndBytes = 64;

// `page` zero-padded to as many digits as the larger of `page` and
// `page_count` has, so that the numbers of one run all have one width and
// sort as the pages do.
std::string PageNumberText(int page, int page_count) {
  std::string number = std::to_string(std::max(page, 0));
  const std::size_t width = std::to_string(std::max({page, page_count, 0})).size();
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return number;
}

// The made name `lead` + `own` (both already safe) cut to fit a file name:
//   <start of the whole>~<page number>~<hash of the whole>_<end of own>
// The room for the start is the same for every page of a run (it depends on
// the page count's digits only, or is the whole lead when `keep_lead`), so
// where pages share their start, as the pages of one comic share its name,
// the names sort by the page number. The end keeps what usually tells
// pages apart, the extension with it; the hash keeps pages of two runs
// apart whose names differed only in the part cut away.
std::string CutPageName(const std::string& lead, const std::string& own, bool keep_lead, const std::string& number) {
  const std::string whole = lead + own;
  const std::string hash = FileNameHashMark(whole);
  const std::size_t marks = 1 + number.size() + hash.size() + 1;
  std::size_t start_room = kFileNameMaxBytes - marks - kKeptNameEndBytes;
  if (keep_lead) start_room = std::max(start_room, lead.size());
  std::string name(Utf8Prefix(whole, start_room));
  name += "~";
  name += number;
  name += hash;
  name += "_";
  // The whole is longer than a file name, so the start and the end kept
  // never overlap in it.
  name += Utf8Suffix(own, kFileNameMaxBytes - name.size());
  return name;
}

void ReplaceUnsafeBytes(std::string& name) {
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
}

}  // namespace

std::string SafeFileNameComponent(std::string_view name) {
  std::string safe(name);
  ReplaceUnsafeBytes(safe);
  if (safe.empty() || safe == "." || safe == "..") return "_";
  return safe;
}

std::string EntryLastFolderName(std::string_view entry) {
  const std::string folder = GetEntryFolderPart(entry);
  if (folder.empty()) return {};
  const std::string_view inner = std::string_view(folder).substr(0, folder.size() - 1);
  const size_t sep = inner.find_last_of("/\\");
  if (sep == std::string_view::npos) return {};
  return std::string(inner.substr(sep + 1));
}

std::string ExtractedPageName(const std::string& entry, const ExtractNaming& naming, int page, int page_count) {
  const bool container = naming.document_kind == kDocumentContainer;
  // Entries of archives split at both separators; real paths at "/" only.
  std::string own = container ? GetEntryFileNamePart(entry) : GetFileNamePart(entry);

  // What goes before the page's own name, "_" included; empty for none.
  std::string lead;
  bool keep_lead = false;
  if (naming.naming == "1") {
    if (container) {
      const std::string base = RemoveExtension(GetFileNamePart(naming.list_tag));
      const std::string folder = naming.pages_from_different_folders ? EntryLastFolderName(entry) : std::string();
      lead = (folder.empty() ? base : base + "_" + folder) + "_";
    } else {
      const std::string prefix = naming.document_kind == kDocumentPdf
                                     ? RemoveExtension(GetFileNamePart(naming.open_pdf_path))
                                     : RemoveTrailingSeparator(GetLastFolderName(entry));
      if (!prefix.empty()) lead = prefix + "_";
    }
  } else if (naming.naming == "2") {
    lead = naming.prefix + "_";
    keep_lead = lead.size() + kPageNameRoomBytes <= kFileNameMaxBytes;
  }
  const std::string whole = SafeFileNameComponent(lead + own);
  if (whole.size() <= kFileNameMaxBytes) return whole;
  // "/" and NUL are turned byte by byte, so the two parts made safe on
  // their own make up the safe whole.
  ReplaceUnsafeBytes(lead);
  ReplaceUnsafeBytes(own);
  // A page's own name may also pass the limit by itself (names stored by
  // other systems can hold up to 765 bytes).
  return CutPageName(lead, own, keep_lead, PageNumberText(page, page_count));
}

}  // namespace folivant
