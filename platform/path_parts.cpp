/*
 * Cuts paths and archive entry names into parts by searching their bytes for separators, and makes
 * paths absolute. The cutting functions hold no state and return new strings, so a result may
 * outlive the view it came from. Making a path absolute joins a relative one to the process's
 * current folder through the same joining function callers use, then optionally runs the text
 * through a resolver that splits it into names and rebuilds it. The outcome for a relative path
 * therefore depends on the current folder at the time of the call.
 */
#include "platform/path_parts.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace folivant::platform {
namespace {

// The current folder as the system names it; empty when it cannot be read.
std::string CurrentFolder() {
  // With a null buffer getcwd allocates the result with malloc, so it must be released with free,
  // not delete.
  const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
  // Linux can report a folder outside the process's root with an "(unreachable)" prefix; the test
  // for a leading "/" turns that into empty.
  return folder && folder.get()[0] == '/' ? std::string(folder.get()) : std::string();
}

// The absolute path `path` with "." and ".." resolved by their text.
std::string WithDotNamesResolved(std::string_view path) {
  // A stack of views into `path`, which must stay alive until the result is built.
  std::vector<std::string_view> names;
  std::size_t at = 0;
  // `at` may equal the size, as after a final "/": that round sees an empty name and then ends the
  // loop, while substr past the size would throw.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(at, end - at);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = end + 1;
  }
  if (names.empty()) return "/";
  std::string resolved;
  for (const std::string_view name : names) {
    resolved += '/';
    resolved += name;
  }
  return resolved;
}

}  // namespace

std::string AddTrailingBackslash(std::string_view path) {
  if (path.empty()) return {};
  std::string out(path);
  if (out.back() != '/') out += '/';
  return out;
}

std::string RemoveTrailingSeparator(std::string_view path) {
  if (path == "/") return "/";
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string RemoveTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string GetFileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string GetFolderPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string GetFolderPartOrPath(std::string_view path) {
  std::string folder = GetFolderPart(path);
  return folder.empty() ? std::string(path) : folder;
}

std::string GetLastFolderName(std::string_view path) {
  const std::size_t last = path.rfind('/');
  // With `last` at 0, `last - 1` would wrap round and the search would find the same "/" again.
  if (last == std::string_view::npos || last == 0) return {};
  const std::size_t before = path.rfind('/', last - 1);
  if (before == std::string_view::npos) return {};
  // For "/a/bc/f.jpg" `last` is 5 and `before` is 2, so three bytes from 3 give "bc/".
  return std::string(path.substr(before + 1, last - before));
}

std::string GetTopFolder(std::string_view path) {
  const std::size_t first = path.find('/');
  if (first == std::string_view::npos) return std::string(path);
  const std::size_t second = path.find('/', first + 1);
  return std::string(second == std::string_view::npos ? path : path.substr(0, second));
}

std::string GetExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // A dot in a folder name counts too: "/a.b/c" gives "b/c".
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string RemoveExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

std::string GetEntryFileNamePart(std::string_view entry_name) {
  const std::size_t sep = entry_name.find_last_of("/\\");
  return std::string(sep == std::string_view::npos ? entry_name : entry_name.substr(sep + 1));
}

std::string GetEntryFolderPart(std::string_view entry_name) {
  const std::size_t sep = entry_name.find_last_of("/\\");
  return sep == std::string_view::npos ? std::string() : std::string(entry_name.substr(0, sep + 1));
}

std::string AbsolutePath(std::string_view path, DotNames dots) {
  if (path.empty()) return {};
  std::string absolute;
  if (path.front() == '/') {
    absolute = path;
  } else {
    const std::string current = CurrentFolder();
    if (current.empty()) return {};
    absolute = AddTrailingBackslash(current);
    absolute += path;
  }
  return dots == DotNames::kResolved ? WithDotNamesResolved(absolute) : absolute;
}

}  // namespace folivant::platform
