#include "app/sorted_key_search.h"

#include <algorithm>
#include <cmath>

#include "platform/rounding.h"

namespace folivant {
namespace {

// Found at i, or not found with i the place where the key would go.
SortedKeySearch At(std::int32_t i, bool found, std::int32_t probes) { return {found, i, probes}; }

}  // namespace

SortedKeySearch FindSortedKey(const std::vector<double>& keys, double key) {
  if (keys.empty() || std::isnan(key)) return {};
  std::int32_t probes = 0;
  std::int32_t lo = 0;
  std::int32_t hi = static_cast<std::int32_t>(keys.size()) - 1;

  ++probes;
  if (key <= keys[lo]) return At(lo, key == keys[lo], probes);
  if (hi == lo) return At(hi + 1, false, probes);
  ++probes;
  if (key >= keys[hi]) return key == keys[hi] ? At(hi, true, probes) : At(hi + 1, false, probes);
  if (hi >= 2) {
    ++probes;
    if (key <= keys[1]) return At(1, key == keys[1], probes);
    lo = 1;
  }

  // From here keys[lo] < key < keys[hi]: the key is found, or goes, at an
  // index in lo + 1 .. hi.
  bool interpolate = true;
  while (hi - lo > 1) {
    const std::int32_t width = hi - lo;
    std::int32_t probe = lo + width / 2;
    if (interpolate) {
      // Between 0 and 1 for any two finite ends; a span too wide for a
      // double (infinite, so the fraction is 0) falls back to the middle.
      const double fraction = (key - keys[lo]) / (keys[hi] - keys[lo]);
      if (fraction > 0 && fraction < 1) {
        const auto offset = static_cast<std::int32_t>(platform::RoundHalfEven(fraction * width));
        probe = std::clamp(lo + offset, lo + 1, hi - 1);
      }
    }
    ++probes;
    if (key == keys[probe]) return At(probe, true, probes);
    if (key < keys[probe]) {
      hi = probe;
    } else {
      lo = probe;
    }
    // A guess that left more than half of the range open is followed by a
    // bisection, so every two steps at least halve the range.
    interpolate = !interpolate || (hi - lo) * 2 <= width;
  }
  return At(hi, false, probes);
}

}  // namespace folivant
