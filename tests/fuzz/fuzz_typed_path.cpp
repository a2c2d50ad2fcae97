// Paths typed into a file dialog's field, from arbitrary bytes: the text up
// to the first NUL is what the reader typed, the rest the folder the dialog
// shows (made absolute). Invariants: the path named is absolute and plain
// (no empty, "." or ".." part, no "/" at its end but the root's), it is the
// one a name-by-name reading of the text gives, a typed absolute path does
// not depend on the folder shown, and a relative one without ".." or "~"
// stays in that folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_dialog/typed_path.h"
#include "platform/path_parts.h"
#include "tests/fuzz/fuzz_check.h"

using namespace folivant;
using fuzz::Check;

namespace {

bool IsPlain(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  if (path == "/") return true;
  if (path.back() == '/') return false;
  std::size_t start = 1;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

constexpr char kHome[] = "/home/reader";

// The path `typed` names, read name by name: from the root when it starts
// with "/", from the home folder for "~" alone or followed by "/", else from
// `folder`; empty names and "." are skipped, ".." takes the name before it
// away (none above the root).
std::string NamedPath(std::string_view typed, const std::string& folder) {
  std::string start;
  std::string_view rest = typed;
  if (typed.starts_with('/')) {
    start = "/";
  } else if (typed == "~" || typed.starts_with("~/")) {
    start = kHome;
    rest.remove_prefix(1);
  } else {
    start = folder;
  }
  std::vector<std::string_view> names;
  for (const std::string_view text : {std::string_view(start), rest}) {
    std::size_t at = 0;
    while (at <= text.size()) {
      const std::size_t end = std::min(text.find('/', at), text.size());
      const std::string_view name = text.substr(at, end - at);
      if (name == "..") {
        if (!names.empty()) names.pop_back();
      } else if (!name.empty() && name != ".") {
        names.push_back(name);
      }
      at = end + 1;
    }
  }
  std::string path;
  for (const std::string_view name : names) path.append("/").append(name);
  return path.empty() ? "/" : path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("HOME", kHome, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string_view typed = input.substr(0, cut);
  const std::string shown =
      cut == std::string_view::npos ? std::string("/data") : "/" + std::string(input.substr(cut + 1));
  const std::string folder = platform::AbsolutePath(shown, platform::DotNames::kResolved);
  if (folder.empty() || folder.find('\0') != std::string::npos) return 0;

  const std::string path = platform::TypedPath(typed, folder);
  Check(IsPlain(path), "the path named is not absolute and plain");
  Check(path == NamedPath(typed, folder), "the path named is not the one the text's names lead to");
  if (!typed.empty() && typed.front() == '/') {
    Check(platform::TypedPath(typed, "/elsewhere") == path, "an absolute path depends on the folder shown");
  }
  const bool leaves = typed.find("..") != std::string_view::npos || typed.starts_with('~');
  if (!typed.empty() && typed.front() != '/' && !leaves) {
    Check(path == folder || path.starts_with(platform::AddTrailingBackslash(folder)),
          "a relative path leaves the folder shown");
  }
  return 0;
}
