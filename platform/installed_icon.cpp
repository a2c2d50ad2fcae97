#include "platform/installed_icon.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace folivant::platform {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> SubfolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::vector<std::string> IconDataFolders() {
  std::vector<std::string> folders;
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data_home != nullptr && data_home[0] == '/') {
    folders.push_back(WithoutTrailingSlashes(data_home));
  } else if (home != nullptr && home[0] == '/') {
    folders.push_back(WithoutTrailingSlashes(home) + "/.local/share");
  }
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  const std::string_view list = data_dirs != nullptr && data_dirs[0] != '\0' ? data_dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    const std::string_view entry = list.substr(start, end - start);
    if (!entry.empty() && entry.front() == '/') folders.push_back(WithoutTrailingSlashes(std::string(entry)));
    start = end + 1;
  }
  return folders;
}

std::vector<std::string> FindInstalledIconFiles(std::string_view name, const std::vector<std::string>& data_folders) {
  std::vector<std::string> files;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return files;
  const std::string file_name(name);
  for (const std::string& data : data_folders) {
    const std::string theme = data + "/icons/hicolor/";
    for (const std::string& size : SubfolderNames(theme)) {
      for (const char* extension : {".png", ".svg"}) {
        const std::string path = theme + size + "/apps/" + file_name + extension;
        if (IsRegularFile(path)) files.push_back(path);
      }
    }
  }
  for (const std::string& data : data_folders) {
    for (const char* extension : {".png", ".xpm"}) {
      const std::string path = data + "/pixmaps/" + file_name + extension;
      if (IsRegularFile(path)) files.push_back(path);
    }
  }
  return files;
}

}  // namespace folivant::platform
