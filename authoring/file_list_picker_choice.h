#pragma once
// The file-list picker's chosen files without the window: the full paths in
// viewing order (a CStringVector, element i behind row i of the list the
// window shows) and a hash set of the same paths beside it, so the test for
// an already chosen file costs the same with 9,999 files as with one.
//
// Paths are compared exactly: the same path in another letter case is
// another file.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "authoring/string_vector.h"

namespace folivant {

class ChosenFiles {
 public:
  // No file is added once this many are chosen.
  static constexpr int kMaxFiles = 9999;

  // True when `path` is chosen already (IsFileInList).
  bool Contains(const std::string& path) const { return chosen_.count(path) != 0; }
  // Appends `path` unless it is chosen already or the list is full; true
  // when it was added.
  bool Add(std::string path);
  // Adds folder + name for every name, in order (duplicates and names past
  // the limit are skipped); the indexes in `names` of those added, in order.
  std::vector<int> AddFromFolder(std::string_view folder_with_separator, const std::vector<std::string>& names);
  // Removes entry `index`; nothing outside the list.
  void RemoveAt(int index);
  void RemoveAll();
  // Swap entry `index` with its neighbour; nothing at the list's ends.
  void MoveUp(int index);
  void MoveDown(int index);

  int Count() const { return paths_.Count(); }
  std::string Path(int index) const { return paths_.GetItem(index); }
  std::vector<std::string> Paths() const;

 private:
  CStringVector paths_;
  std::unordered_set<std::string> chosen_;
};

}  // namespace folivant
