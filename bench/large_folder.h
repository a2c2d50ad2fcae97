#pragma once
// The large local folders the file-dialog benches list: `entries` empty
// files, made once a run under the temporary folder and removed by
// RemoveLargeFolders as the bench ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace folivant::bench {

inline std::map<std::pair<std::string, int>, std::string>& LargeFolders() {
  static std::map<std::pair<std::string, int>, std::string> folders;
  return folders;
}

// The folder of `entries` files named `name_of(i)`, made from i = entries
// down to 1 so that the directory's order is unlike the natural one.
inline const std::string& LargeFolder(const std::string& bench, int entries,
                                      const std::function<std::string(int)>& name_of) {
  std::string& folder = LargeFolders()[{bench, entries}];
  if (!folder.empty()) return folder;
  folder = (std::filesystem::temp_directory_path() /
            (bench + "_" + std::to_string(::getpid()) + "_" + std::to_string(entries)))
               .string();
  std::filesystem::create_directories(folder);
  for (int i = entries; i >= 1; --i) {
    std::FILE* file = std::fopen((folder + "/" + name_of(i)).c_str(), "w");
    if (file == nullptr) std::abort();
    std::fclose(file);
  }
  return folder;
}

inline void RemoveLargeFolders() {
  for (const auto& [key, folder] : LargeFolders()) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
}

}  // namespace folivant::bench
