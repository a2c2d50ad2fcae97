#include "authoring/page_extraction_naming.h"

#include "app/document_state.h"
#include "app/manage_files.h"

namespace folivant {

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
      name = folder.empty() ? base + "_" + name : base + "_" + folder + "_" + name;
    } else {
      const std::string prefix = naming.document_kind == kDocumentPdf
                                     ? RemoveExtension(GetFileNamePart(naming.open_pdf_path))
                                     : RemoveTrailingSeparator(GetLastFolderName(entry));
      if (!prefix.empty()) name = prefix + "_" + name;
    }
  } else if (naming.naming == "2") {
    name = naming.prefix + "_" + name;
  }
  return SafeFileNameComponent(name);
}

}  // namespace folivant
