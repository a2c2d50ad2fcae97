#pragma once
// The names of container pages in a pre-extraction cache folder: the one
// place where an entry name from an archive becomes a path below that
// folder. The child that writes the pages and the viewer's lookup both go
// through it, so they always agree, and no entry name can reach outside the
// folder or be taken for a page still being written.
#include <optional>
#include <string>
#include <string_view>

#include "containers/container_backend.h"

namespace folivant {

// The path, relative to the cache folder and with "/" between its parts, at
// which the page `entry` (a page entry exactly as listed) lies once it is
// complete. The entry splits at "/" and "\"; for RAR and ZIP containers each
// part then goes through OemToPlainAscii, as their names may be stored in
// code page 850.
//
// A part longer than a file name can be is cut to fit (FitFileName), the
// last one with room for PartialPageName's mark, so every name written for
// a page fits however long the entry's name is.
//
// nullopt (the page is never cached) for a name that is not a plain
// relative path: an empty, "." or ".." part (so no leading separator either),
// a drive prefix ("C:"), a NUL; for a part holding ".fltmp" (the mark of
// files still being written, which the finished name of a page must never
// equal); and for the marker names "cancel" and "end" at the top of the
// folder.
std::optional<std::string> CachedPageName(std::string_view entry, ContainerFormat format);

// The name under which a page is written until it is complete: the last
// part of `cached_name` without its extension, ".fltmp.", the extension
// ("sub/p 01.jpg" gives "sub/p 01.fltmp.jpg", "cover" gives "cover.fltmp.").
std::string PartialPageName(std::string_view cached_name);

}  // namespace folivant
