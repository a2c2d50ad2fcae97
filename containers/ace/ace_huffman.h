#pragma once
// The prefix codes of ACE compressed data. A code set is sent as code
// widths, themselves coded with a small code of at most 7 bits; the decoder
// is a table indexed by the next `max_width` bits.
//
// How it is fast: one table lookup per symbol; each entry holds the symbol
// and its width together, so a symbol costs one peek, one load and one skip.
#include <array>
#include <cstdint>
#include <vector>

#include "containers/ace/ace_bit_reader.h"

namespace folivant::ace {

class AceCode {
 public:
  // Reads a code set of `symbol_count` symbols (the widths may name one
  // more, as the format allows) whose codes are at most `max_width` bits.
  // False for widths that cannot form a code (too wide, over-subscribed) or
  // a stream that runs out while they are read.
  bool Read(AceBitReader& bits, unsigned max_width, unsigned symbol_count);

  // Builds the table from `widths` (0 = symbol unused) as the format
  // assigns codes. Exposed for the width code and for tests.
  bool Build(unsigned max_width, std::vector<std::uint8_t>& widths, unsigned count);

  // The next symbol, or -1 for bits that no code of the set starts with.
  int Decode(AceBitReader& bits) const {
    const std::uint16_t entry = table_[bits.Peek(max_width_)];
    const unsigned width = entry >> 9;
    if (width == 0) return -1;
    bits.Skip(width);
    return entry & 0x1FF;
  }

 private:
  unsigned max_width_ = 1;
  // symbol | width << 9; width 0 marks code space no symbol owns.
  std::vector<std::uint16_t> table_ = std::vector<std::uint16_t>(2, 0);
};

}  // namespace folivant::ace
