#pragma once
// What a file is, by its extension, and the correction of that extension by
// the file's first bytes: an archive renamed to another archive's extension
// (or to any other extension) still opens through the reader of its real
// format.
#include <optional>
#include <string>
#include <string_view>

#include "containers/container_backend.h"

namespace folivant {

enum class ExtensionKind { kPicture, kContainer, kPdf, kOther };

// The text after the last "." of `path`, lower-cased (A-Z only).
std::string LowerExtension(std::string_view path);

// By a lower-cased extension: pictures "bmp", "gif", "jpg", "jpe", "png",
// "tif", "jpeg"; containers "zip"/"cbz", "rar"/"cbr", "ace"/"cba",
// "7z"/"cb7"; "pdf"; anything else.
ExtensionKind KindOfExtension(std::string_view extension);

// The format of a container extension; nullopt for any other.
std::optional<ContainerFormat> FormatOfExtension(std::string_view extension);

// "cbz", "cbr", "cba" or "cb7": the comic extension of a format.
std::string_view ComicExtension(ContainerFormat format);

// The extension `path` should be treated as. Picture extensions stand as
// they are. For any other extension the archive signatures of the formats
// other than the extension's own are tested in the order ZIP, RAR, ACE, 7z
// and the first match decides: a plain archive extension ("zip", "rar",
// "ace", "7z") becomes the plain one of the matching format, every other
// extension (a comic one, "pdf", none, anything) the comic one. Without a
// match the extension stands.
std::string CorrectExtensionBySignature(const std::string& extension, const std::string& path);

}  // namespace folivant
