/*
 * Changes the ordered paths and the hash set together, so that each holds exactly the paths of the
 * other: both ways of adding end in Add, and each removal takes from both. Moving touches the
 * order alone, which the set does not keep.
 */
#include "authoring/file_list_picker_choice.h"

namespace folivant {

bool ChosenFiles::Add(std::string path) {
  if (Count() >= kMaxFiles) return false;
  if (!chosen_.insert(path).second) return false;
  paths_.PushBack(std::move(path));
  return true;
}

std::vector<int> ChosenFiles::AddFromFolder(std::string_view folder_with_separator,
                                            const std::vector<std::string>& names) {
  std::vector<int> added;
  for (std::size_t i = 0; i < names.size() && Count() < kMaxFiles; ++i) {
    std::string path;
    path.reserve(folder_with_separator.size() + names[i].size());
    path.append(folder_with_separator).append(names[i]);
    if (Add(std::move(path))) added.push_back(static_cast<int>(i));
  }
  return added;
}

void ChosenFiles::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  // The path is read from the list to find its set entry, so the set goes first; after RemoveItem,
  // `index` would no longer name this file.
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
