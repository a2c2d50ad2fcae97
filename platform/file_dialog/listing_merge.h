#pragma once
// Merging a folder's fresh listing into the nodes the folder model holds
// for it: a held node stays for the fresh entry of its name (so its row,
// selections and subfolders stay), taking the entry's size, date and rank;
// the rest of the fresh entries are new. A folder of 100,000 entries read
// again is merged in a few milliseconds: names are found through the hash
// the reader computed, in a flat table.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_dialog/folder_node.h"

namespace folivant::platform {

// The hash a node's name is found by (FolderNode::name_hash).
std::uint64_t NameHash(std::string_view name);

struct MergedListing {
  // The folder's entries in the listing's order: held nodes kept, fresh
  // ones added (their parent set).
  std::vector<std::unique_ptr<FolderNode>> all;
  // Held nodes the listing lacks or that could not stay.
  std::vector<std::unique_ptr<FolderNode>> left;
  // Fresh nodes a held one stands for, to be discarded.
  std::vector<std::unique_ptr<FolderNode>> spare;
  // The rows of kept nodes whose size or date changed; first > last when
  // none did.
  int first_changed_row = 0;
  int last_changed_row = -1;
};

// `stays(held, fresh)`: whether the held node may stand for the fresh entry
// of the same name.
MergedListing MergeListing(FolderNode* folder, std::vector<std::unique_ptr<FolderNode>> held,
                           std::vector<std::unique_ptr<FolderNode>> fresh,
                           const std::function<bool(const FolderNode& held, const FolderNode& fresh)>& stays);

}  // namespace folivant::platform
