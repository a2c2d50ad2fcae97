#include "app/xdg_folders.h"

#include <cstdlib>
#include <string_view>

#include "app/manage_files.h"

namespace folivant {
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

std::string HomeFolder(const char* variable, std::string_view below_home) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return RemoveTrailingSeparator(value);
  // Without an absolute home there is no such folder: a relative one would
  // put the user's files below whatever folder the program runs in.
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return AddTrailingBackslash(home) + std::string(below_home);
}

}  // namespace

XdgFolders XdgFoldersFromEnvironment() {
  XdgFolders folders;
  folders.data_home = HomeFolder("XDG_DATA_HOME", ".local/share");
  folders.config_home = HomeFolder("XDG_CONFIG_HOME", ".config");
  folders.data_dirs = PathList("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
  folders.config_dirs = PathList("XDG_CONFIG_DIRS", {"/etc/xdg"});
  return folders;
}

}  // namespace folivant
