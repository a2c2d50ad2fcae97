#pragma once
// The temporaries the comic writer's runs write beside their target.
#include <dirent.h>

#include <string>
#include <vector>

#include "authoring/comic_archive_writer.h"

namespace folivant::testing {

// Whether `path` has the form of a temporary that a run to `target` writes
// (RunTemporaryPath, whatever its six letters and digits).
inline bool IsRunTemporaryOf(const std::string& path, const std::string& target) {
  const std::string form = RunTemporaryPath(target, "000000");
  const std::size_t tag = form.rfind(".fltmp-") + 7;
  if (path.size() != form.size() || path.compare(0, tag, form, 0, tag) != 0) return false;
  if (path.compare(tag + 6, std::string::npos, form, tag + 6, std::string::npos) != 0) return false;
  for (std::size_t i = tag; i < tag + 6; ++i) {
    const char c = path[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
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
