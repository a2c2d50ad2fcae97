#include "platform/xdg_folders.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/file_io.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::RemoveTrailingSeparator;
using platform::RemoveTrailingSeparators;

namespace {

std::vector<std::string> PathList(const char* variable, std::vector<std::string> fallback) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return fallback;
  std::vector<std::string> folders;
  std::string_view rest = value;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // Relative entries are invalid under the rules and are ignored.
    if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders.empty() ? fallback : folders;
}

// The value of `variable` without trailing separators ("/" for the root);
// empty when it is unset or relative.
std::string AbsoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || value[0] != '/') return {};
  return RemoveTrailingSeparators(value);
}

std::string HomeFolder(const char* variable, std::string_view below_home) {
  if (std::string folder = AbsoluteFolder(variable); !folder.empty()) return folder;
  // Without an absolute home there is no such folder: a relative one would
  // put the user's files below whatever folder the program runs in.
  const std::string home = AbsoluteFolder("HOME");
  if (home.empty()) return {};
  return AddTrailingBackslash(home) + std::string(below_home);
}

// The folder one line of user-dirs.dirs gives `key`, as its reader in the
// desktop's own tools reads it: `KEY="$HOME/sub"` or `KEY="/absolute"`,
// blanks around the "=", a backslash taking the byte after it as it is.
// Empty for a line of another key or in another form.
std::string UserDirOfLine(std::string_view line, std::string_view key, const std::string& home) {
  const auto skip_blanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skip_blanks();
  if (!line.starts_with(key)) return {};
  line.remove_prefix(key.size());
  skip_blanks();
  if (!line.starts_with('=')) return {};
  line.remove_prefix(1);
  skip_blanks();
  if (!line.starts_with('"')) return {};
  line.remove_prefix(1);
  std::string folder;
  if (line.starts_with("$HOME") && (line.size() == 5 || line[5] == '/' || line[5] == '"')) {
    folder = home;
    line.remove_prefix(5);
  } else if (!line.starts_with('/')) {
    return {};
  }
  for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    folder += line[i];
  }
  return folder;
}

}  // namespace

std::string HomeFolderFromEnvironment() { return AbsoluteFolder("HOME"); }

std::string CacheHomeFromEnvironment() { return HomeFolder("XDG_CACHE_HOME", ".cache"); }

std::string RuntimeFolderFromEnvironment() { return AbsoluteFolder("XDG_RUNTIME_DIR"); }

std::string PicturesFolderFromEnvironment() {
  return PicturesFolderOf(HomeFolderFromEnvironment(), XdgFoldersFromEnvironment().config_home);
}

std::string PicturesFolderOf(const std::string& home, const std::string& config_home) {
  if (home.empty()) return {};
  std::string pictures;
  std::string text;
  if (!config_home.empty() && platform::ReadWholeFile(AddTrailingBackslash(config_home) + "user-dirs.dirs", text)) {
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      if (std::string folder = UserDirOfLine(rest.substr(0, end), "XDG_PICTURES_DIR", home); !folder.empty()) {
        pictures = std::move(folder);
      }
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  return pictures.empty() ? AddTrailingBackslash(home) + "Pictures" : RemoveTrailingSeparator(pictures);
}

XdgFolders XdgFoldersFromEnvironment() {
  XdgFolders folders;
  folders.data_home = HomeFolder("XDG_DATA_HOME", ".local/share");
  folders.config_home = HomeFolder("XDG_CONFIG_HOME", ".config");
  folders.data_dirs = PathList("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
  folders.config_dirs = PathList("XDG_CONFIG_DIRS", {"/etc/xdg"});
  return folders;
}

}  // namespace folivant
