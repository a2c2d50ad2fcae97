#include "authoring/file_list_picker_choice.h"

namespace folivant {

bool ChosenFiles::Add(const std::string& path) {
  if (Count() >= kMaxFiles) return false;
  if (!chosen_.insert(path).second) return false;
  paths_.PushBack(path);
  return true;
}

std::vector<std::string> ChosenFiles::AddFromFolder(std::string_view folder_with_separator,
                                                    const std::vector<std::string>& names) {
  std::vector<std::string> added;
  std::string path(folder_with_separator);
  const std::size_t folder_size = path.size();
  for (const std::string& name : names) {
    if (Count() >= kMaxFiles) break;
    path.resize(folder_size);
    path += name;
    if (Add(path)) added.push_back(name);
  }
  return added;
}

void ChosenFiles::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  chosen_.erase(paths_.GetItem(index));
  paths_.RemoveItem(index);
}

void ChosenFiles::RemoveAll() {
  paths_.RemoveAll();
  chosen_.clear();
}

void ChosenFiles::MoveUp(int index) { paths_.ItemUp(index); }

void ChosenFiles::MoveDown(int index) { paths_.ItemDown(index); }

std::vector<std::string> ChosenFiles::Paths() const {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(Count()));
  for (int i = 0; i < Count(); ++i) paths.push_back(paths_.GetItem(i));
  return paths;
}

}  // namespace folivant
