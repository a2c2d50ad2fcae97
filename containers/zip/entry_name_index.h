#pragma once
// Finds a ZIP entry by its name in constant time, so that unpacking every
// entry of a large archive by name is not quadratic. A name matches when it
// equals the entry's name as text (ZipEntryRecord::name) byte for byte;
// of entries that share a name the first in directory order is found.
//
// The directory read lies on the way to the first page, so the index is one
// flat open-addressing table (one allocation for the whole directory) rather
// than a node per name.
#include <cstdint>
#include <string_view>
#include <vector>

#include "containers/zip/zip_reader.h"

namespace folivant::zip {

class EntryNameIndex {
 public:
  // Indexes the names of `entries`, replacing what was indexed before.
  void Build(const std::vector<ZipEntryRecord>& entries);
  void Clear() { slots_.clear(); }
  // The 1-based index of the first entry named `name`, or 0. `entries` must
  // be the vector the index was built from, unchanged since.
  int Find(std::string_view name, const std::vector<ZipEntryRecord>& entries) const;

 private:
  struct Slot {
    std::uint32_t hash = 0;   // the low bits of the name's hash, to skip most comparisons
    std::uint32_t entry = 0;  // 1-based entry index; 0 for an empty slot
  };
  std::vector<Slot> slots_;  // a power of two in size, at most half full
};

}  // namespace folivant::zip
