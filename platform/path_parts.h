#pragma once
// The parts of a path, taken from its text: the file system's bytes, kept
// as they are whether or not they are UTF-8. Nothing here looks at the disk
// but AbsolutePath, which asks for the current folder. What a path names on
// the disk (a folder, a regular file) is asked in platform/file_kind.h; the
// entries of a folder are read in platform/folder_entries.h.
//
// Real paths use "/" as their only separator; a file name on Linux may hold
// a "\", so these routines never split there. Archive entry names are
// different: they come from archives written on any system and split at both
// "/" and "\" (GetEntryFileNamePart, GetEntryFolderPart).
#include <string>
#include <string_view>

namespace folivant::platform {

// Empty for empty; the path unchanged when it ends with "/"; else path + "/".
// AddTrailingBackslash(folder) + name joins a name to its folder, also at
// the root ("/" gives "/name") and for no folder at all ("" gives "name").
std::string AddTrailingBackslash(std::string_view path);
// Empty for empty; "/" (the root) unchanged; else one trailing "/" removed.
std::string RemoveTrailingSeparator(std::string_view path);
// Empty for empty; every trailing "/" removed, but a path of nothing but
// "/" gives the root "/". A folder named this way can be opened with
// O_NOFOLLOW: the last name is the folder's own, not a link's target.
std::string RemoveTrailingSeparators(std::string_view path);
// The text after the last "/": the whole input without one, empty when the
// path ends with "/".
std::string GetFileNamePart(std::string_view path);
// The text up to and including the last "/"; empty without one.
// RemoveTrailingSeparator(GetFolderPart(path)) is the folder a path lies in
// as the folder's own path: "/" for a name at the root, "" for a bare name.
std::string GetFolderPart(std::string_view path);
// GetFolderPart(path), or the path itself when that is empty.
std::string GetFolderPartOrPath(std::string_view path);
// The text between the last two "/", with the last "/" kept: "/a/bc/f.jpg"
// and "/a/bc/" give "bc/". Empty with fewer than two separators.
std::string GetLastFolderName(std::string_view path);
// The text before the second "/": "/Comics/x/y" gives "/Comics". The whole
// input with fewer than two separators.
std::string GetTopFolder(std::string_view path);
// The text after the last "." anywhere in the path (separators are not
// considered), without the dot; empty without a dot. Case kept.
std::string GetExtension(std::string_view path);
// The text before the last "." anywhere in the path; the input without one.
std::string RemoveExtension(std::string_view path);

// Archive entry names: like GetFileNamePart / GetFolderPart, but both "/"
// and "\" separate.
std::string GetEntryFileNamePart(std::string_view entry_name);
std::string GetEntryFolderPart(std::string_view entry_name);

// What AbsolutePath does with the names "." and "..".
enum class DotNames {
  kKept,      // left in the path, as the system reads them
  kResolved,  // resolved by their text, as a folder's own path shows
};

// The absolute form of `path`. A path from the root is taken as it is; a
// relative one is put after the current folder ("a/b" in "/home/u" gives
// "/home/u/a/b"). No symbolic link is resolved. With DotNames::kResolved the
// result then loses its "." names, its doubled "/" and any "/" at its end
// (but the root's), and a ".." takes away the name before it by the text,
// never beyond the root: "/x/caf\xE9/../y/" gives "/x/y".
// Empty for an empty path, and for a relative one when the current folder
// cannot be read (it was removed, or a folder above it may not be entered).
std::string AbsolutePath(std::string_view path, DotNames dots = DotNames::kKept);

}  // namespace folivant::platform
