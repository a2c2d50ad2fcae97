#include "authoring/page_extraction_naming.h"

#include "app/document_state.h"
#include "app/file_name_fit.h"
#include "app/manage_files.h"

namespace folivant {
namespace {

// Which part of "<prefix>_<own>" gives way when the whole is too long.
enum class KeepWhole { kOwnName, kPrefix };

// `prefix` + "_" + `own`, fitted to a file name's limit. The part that is
// kept whole stays so while the other keeps at least kPageNameRoomBytes,
// enough for FitFileName to add its hash (and an extension); otherwise the
// whole name is fitted, which keeps its start and extension.
std::string JoinFitted(const std::string& prefix, const std::string& own, KeepWhole keep) {
  std::string joined = prefix + "_" + own;
  if (joined.size() <= kFileNameMaxBytes) return joined;
  const std::string& whole = keep == KeepWhole::kOwnName ? own : prefix;
  if (whole.size() + 1 + kPageNameRoomBytes <= kFileNameMaxBytes) {
    const std::size_t room = kFileNameMaxBytes - 1 - whole.size();
    if (keep == KeepWhole::kOwnName) return FitFileName(prefix, room) + "_" + own;
    return prefix + "_" + FitFileName(own, room);
  }
  return FitFileName(joined);
}

}  // namespace


std::string SafeFileNameComponent(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    if (c == '/' || c == '\0') c = '_';
  }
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

std::string ExtractedPageName(const std::string& entry, const ExtractNaming& naming) {
  const bool container = naming.document_kind == kDocumentContainer;
  // Entries of archives split at both separators; real paths at "/" only.
  std::string name = container ? GetEntryFileNamePart(entry) : GetFileNamePart(entry);

  if (naming.naming == "1") {
    if (container) {
      const std::string base = RemoveExtension(GetFileNamePart(naming.list_tag));
      const std::string folder = naming.pages_from_different_folders ? EntryLastFolderName(entry) : std::string();
      name = JoinFitted(folder.empty() ? base : base + "_" + folder, name, KeepWhole::kOwnName);
    } else {
      const std::string prefix = naming.document_kind == kDocumentPdf
                                     ? RemoveExtension(GetFileNamePart(naming.open_pdf_path))
                                     : RemoveTrailingSeparator(GetLastFolderName(entry));
      if (!prefix.empty()) name = JoinFitted(prefix, name, KeepWhole::kOwnName);
    }
  } else if (naming.naming == "2") {
    name = JoinFitted(naming.prefix, name, KeepWhole::kPrefix);
  }
  // A page's own name may pass the limit by itself (names stored by other
  // systems can hold up to 765 bytes).
  return FitFileName(SafeFileNameComponent(name));
}

}  // namespace folivant
