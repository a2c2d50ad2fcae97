#pragma once
// The tree an archive program unpacked into a folder: its files listed and
// its size measured. Both walks hold a fixed number of descriptors whatever
// the depth (folder_tree_walk.h): an archive can hold a folder chain
// thousands of levels deep, and the size is measured while the program is
// still writing. Links and special files below the folder are left out and
// never followed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace folivant {

// Appends the regular files below `folder` to `names`, relative to it with
// "/": each folder's files in name order (bytes), then each subfolder in
// name order, depth first. Stops once `names` holds `limit` names. A folder
// that cannot be read or entered is left out; the walk ends with what it
// has when a folder on its way is moved away meanwhile.
void ListUnpackedFiles(const std::string& folder, std::vector<std::string>& names, std::size_t limit);

// The bytes of the regular files below `folder`. Entries that appear while
// it runs may or may not be counted; the walk always ends.
std::uint64_t UnpackedBytes(const std::string& folder);

}  // namespace folivant
