/*
 * Pairs a folder's fresh entries with its held nodes by name and shares both out over three lists.
 * A table is built over the held nodes, each fresh entry is then looked up in it, and a match that
 * may stay is moved out of `held`. What is still in `held` after that pass has no place in the
 * listing. Both sides need their `name_hash` filled in beforehand.
 */
#include "platform/file_dialog/listing_merge.h"

#include <algorithm>
#include <climits>
#include <string>

namespace folivant::platform {

std::uint64_t NameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }

MergedListing MergeListing(FolderNode* folder, std::vector<std::unique_ptr<FolderNode>> held,
                           std::vector<std::unique_ptr<FolderNode>> fresh,
                           const std::function<bool(const FolderNode& held, const FolderNode& fresh)>& stays) {
  MergedListing merged;
  merged.all.reserve(fresh.size());
  // With no change, first stays INT_MAX and last -1, which reads as an empty range.
  merged.first_changed_row = INT_MAX;

  // Open addressing over the held nodes' hashes: slot = index + 1, 0 free.
  std::size_t size = 16;
  while (size < held.size() * 2) size *= 2;
  // A power of two, so the mask picks a slot: 20 held nodes give 64. At least half the slots stay
  // free, which ends every probe.
  const std::size_t mask = size - 1;
  std::vector<std::uint32_t> table(held.empty() ? 0 : size, 0);
  for (std::size_t i = 0; i < held.size(); ++i) {
    std::size_t slot = held[i]->name_hash & mask;
    while (table[slot] != 0) slot = (slot + 1) & mask;
    table[slot] = static_cast<std::uint32_t>(i + 1);
  }
  const auto find = [&](const FolderNode& entry) -> std::unique_ptr<FolderNode>* {
    if (table.empty()) return nullptr;
    for (std::size_t slot = entry.name_hash & mask; table[slot] != 0; slot = (slot + 1) & mask) {
      std::unique_ptr<FolderNode>& candidate = held[table[slot] - 1];
      // A node already kept is null here; its slot stays taken, so probes still pass beyond it.
      if (candidate && candidate->name_hash == entry.name_hash && candidate->name == entry.name) return &candidate;
    }
    return nullptr;
  };

  for (std::unique_ptr<FolderNode>& entry : fresh) {
    std::unique_ptr<FolderNode>* found = find(*entry);
    if (found != nullptr && stays(**found, *entry)) {
      FolderNode& kept = **found;
      if (kept.size != entry->size || kept.modified_ns != entry->modified_ns || kept.answered != entry->answered) {
        kept.size = entry->size;
        kept.modified_ns = entry->modified_ns;
        kept.answered = entry->answered;
        // Changed rows 7 and 3 give the range 3 to 7, unchanged rows between included.
        if (kept.row >= 0) {
          merged.first_changed_row = std::min(merged.first_changed_row, kept.row);
          merged.last_changed_row = std::max(merged.last_changed_row, kept.row);
        }
      }
      kept.rank = entry->rank;
      kept.listed = true;
      // An older or equal filter result must not replace the one held.
      if (entry->filter_generation > kept.filter_generation) {
        kept.passes_filter = entry->passes_filter;
        kept.filter_generation = entry->filter_generation;
      }
      merged.all.push_back(std::move(*found));
      merged.spare.push_back(std::move(entry));
      continue;
    }
    entry->parent = folder;
    merged.all.push_back(std::move(entry));
  }
  for (std::unique_ptr<FolderNode>& node : held) {
    // Includes nodes `stays` turned down, whose fresh entry went into `all` instead.
    if (node) merged.left.push_back(std::move(node));
  }
  return merged;
}

}  // namespace folivant::platform
