#include "containers/cached_page_name.h"

#include "app/code_page.h"
#include "app/file_name_fit.h"
#include "platform/path_parts.h"

namespace folivant {
namespace {

// The longest name a cached page gets: PartialPageName adds at most 7
// bytes, and that name must fit too.
constexpr std::size_t kMaxPageNameBytes = kFileNameMaxBytes - 7;

bool HasDrivePrefix(std::string_view part) {
  return part.size() >= 2 && part[1] == ':' &&
         ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

bool HoldsPartialMark(std::string_view part) {
  constexpr std::string_view kMark = ".fltmp";
  if (part.size() < kMark.size()) return false;
  for (std::size_t i = 0; i + kMark.size() <= part.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < kMark.size() && same; ++k) {
      char c = part[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == kMark[k];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> CachedPageName(std::string_view entry, ContainerFormat format) {
  const bool oem_names = format == ContainerFormat::Rar || format == ContainerFormat::Zip;
  std::string name;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = entry.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = entry.size();
    const std::string_view raw = entry.substr(start, end - start);
    if (raw.empty() || raw == "." || raw == ".." || raw.find('\0') != std::string_view::npos) return std::nullopt;
    if (start == 0 && HasDrivePrefix(raw)) return std::nullopt;
    // The conversion turns any separator or control character it would
    // produce into "_", and "." or ".." into "_", so a part stays one part.
    const std::string part = oem_names ? OemToPlainAscii(raw, NameUse::kFileName) : std::string(raw);
    if (HoldsPartialMark(part)) return std::nullopt;
    // A part too long for a file name here (a name made on another system)
    // is cut to fit, the page's own name with room for the partial mark.
    const bool last = end == entry.size();
    if (!name.empty()) name += '/';
    name += FitFileName(part, last ? kMaxPageNameBytes : kFileNameMaxBytes);
    if (last) break;
    start = end + 1;
  }
  if (name == "cancel" || name == "end") return std::nullopt;
  return name;
}

std::string PartialPageName(std::string_view cached_name) {
  const std::string file_name = platform::GetFileNamePart(cached_name);
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string::npos) return std::string(cached_name) + ".fltmp.";
  return platform::GetFolderPart(cached_name) + file_name.substr(0, dot) + ".fltmp." + file_name.substr(dot + 1);
}

}  // namespace folivant
