#pragma once
// The temporaries the comic writer's runs write beside their target.
#include <dirent.h>

#include <string>
#include <string_view>
#include <vector>

#include "authoring/comic_archive_writer.h"

namespace folivant::testing {

// Whether `path` has the form of a temporary that a run to `target` writes
// (RunTemporaryPath, whatever its six letters and digits).
inline bool IsRunTemporaryOf(const std::string& path, const std::string& target) {
  const std::size_t slash = path.rfind('/') + 1;
  return path.compare(0, slash, target, 0, target.rfind('/') + 1) == 0 &&
         IsRunTemporaryName(std::string_view(path).substr(slash), target);
}

// The temporaries of runs to `target` that stand in its folder.
inline std::vector<std::string> RunTemporariesOf(const std::string& target) {
  std::vector<std::string> found;
  const std::string folder = target.substr(0, target.rfind('/') + 1);
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (IsRunTemporaryOf(folder + e->d_name, target)) found.push_back(folder + e->d_name);
    }
    ::closedir(d);
  }
  return found;
}

}  // namespace folivant::testing
