#pragma once
// The lookup of a key in an ascending array of keys, in O(log n) probes
// whatever the keys are.
#include <cstdint>
#include <vector>

namespace folivant {

struct SortedKeySearch {
  bool found = false;
  // Where the key is; when not found, where it would be inserted.
  std::int32_t position = 0;
  // How many keys of the array were compared with the sought one.
  std::int32_t probes = 0;
};

// Looks `key` up in `keys`, which ascend strictly. After both ends and
// element 1 are compared, each step guesses the place by linear
// interpolation between the ends of the range still open: evenly spread
// keys, as fingerprints are, are found in a few probes. Element 0 stays out
// of the interpolation: in the stores it is the sentinel 0, far below every
// real key. A step that does not at least halve the open range is followed
// by a bisection step, so that no spread of keys (one key far above all
// others, say) can make the search linear: at most 3 + 2 x ceil(log2 n)
// probes. A NaN key is not found and goes at position 0.
SortedKeySearch FindSortedKey(const std::vector<double>& keys, double key);

}  // namespace folivant
