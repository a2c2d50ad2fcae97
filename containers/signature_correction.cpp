#include "containers/signature_correction.h"

#include <array>

#include "containers/container_kind.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetExtension;

namespace {

struct FormatNames {
  ContainerFormat format;
  std::string_view plain;
  std::string_view comic;
  bool (*has_signature)(const std::string& path);
};

// In the order the signatures are tried.
constexpr std::array<FormatNames, 4> kFormats = {{
    {ContainerFormat::Zip, "zip", "cbz", HasZipSignature},
    {ContainerFormat::Rar, "rar", "cbr", HasRarSignature},
    {ContainerFormat::Ace, "ace", "cba", HasAceSignature},
    {ContainerFormat::SevenZip, "7z", "cb7", Has7zSignature},
}};

constexpr std::array<std::string_view, 7> kPictureExtensions = {"bmp", "gif", "jpg", "jpe",
                                                                "png", "tif", "jpeg"};

}  // namespace

std::string LowerExtension(std::string_view path) {
  std::string extension = GetExtension(path);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

std::optional<ContainerFormat> FormatOfExtension(std::string_view extension) {
  for (const FormatNames& names : kFormats) {
    if (extension == names.plain || extension == names.comic) return names.format;
  }
  return std::nullopt;
}

ExtensionKind KindOfExtension(std::string_view extension) {
  for (std::string_view picture : kPictureExtensions) {
    if (extension == picture) return ExtensionKind::kPicture;
  }
  if (FormatOfExtension(extension)) return ExtensionKind::kContainer;
  if (extension == "pdf") return ExtensionKind::kPdf;
  return ExtensionKind::kOther;
}

std::string_view ComicExtension(ContainerFormat format) {
  for (const FormatNames& names : kFormats) {
    if (names.format == format) return names.comic;
  }
  return {};
}

std::string CorrectExtensionBySignature(const std::string& extension, const std::string& path) {
  if (KindOfExtension(extension) == ExtensionKind::kPicture) return extension;
  const std::optional<ContainerFormat> own = FormatOfExtension(extension);
  bool plain = false;
  for (const FormatNames& names : kFormats) plain = plain || extension == names.plain;
  for (const FormatNames& names : kFormats) {
    // A file is never tested for the signature of its own extension.
    if (own && names.format == *own) continue;
    if (names.has_signature(path)) return std::string(plain ? names.plain : names.comic);
  }
  return extension;
}

}  // namespace folivant
