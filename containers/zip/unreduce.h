#pragma once
// Whole-entry decoder for the Reduce methods of ZIP (methods 2 to 5,
// compression factors 1 to 4): a probabilistic layer of follower sets over
// a layer of escaped matches (escape byte 144).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace folivant::zip {

enum class UnreduceStatus : std::uint8_t {
  Ok,              // the output holds the expected number of bytes
  Truncated,       // the input ended before the output was complete
  BadFollower,     // a follower index beyond the byte's follower set
  OutputOverflow,  // a match would run past the expected size
  BadMethod,       // not one of the methods 2 to 5
};

// Decodes `in` into `out`, stopping as soon as `out_size` bytes are there.
// Matches that reach before the first output byte copy zeros, as the format
// defines.
UnreduceStatus Unreduce(const std::uint8_t* in, std::size_t in_size, int method, std::uint8_t* out,
                        std::size_t out_size);

// The reader's form: `bytes` is replaced by the expanded bytes on success
// and left as it was otherwise.
UnreduceStatus UnreduceData(std::vector<std::uint8_t>& bytes, int method, std::size_t expected_size);

}  // namespace folivant::zip
