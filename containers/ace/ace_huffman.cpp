// Reading and building the prefix codes of ACE compressed data.
//
// How it is fast: a table of 2^max_width entries (at most 2,048) is filled
// by blocks, one block per symbol, so building costs one pass over the
// table; decoding is one lookup (ace_huffman.h).
//
// The codes are assigned as the format does: the symbols are ordered by
// width, widest first, by a particular quicksort whose order among equal
// widths is part of the format, and then the narrowest symbols take the
// lowest codes. Input checks: a width above the largest allowed, or more
// codes than the widths leave room for (an over-subscribed set), refuse the
// set; table entries no symbol reaches stay marked, and reaching one is a
// decoding error.
#include "containers/ace/ace_huffman.h"

#include <utility>

namespace folivant::ace {
namespace {

constexpr unsigned kWidthCodeMaxWidth = 7;
constexpr unsigned kMaxWidthCount = 16;

// Orders keys[left..right] from largest to smallest, moving `values` along.
// The partition and the handling of two-element ranges decide the order of
// equal keys, which the code assignment depends on.
void SortByWidth(std::vector<std::uint8_t>& keys, std::vector<std::uint16_t>& values, int left, int right) {
  int new_left = left;
  int new_right = right;
  const std::uint8_t pivot = keys[right];
  for (;;) {
    while (new_left < right && keys[new_left] > pivot) ++new_left;
    while (new_right > left && keys[new_right] < pivot) --new_right;
    if (new_left <= new_right) {
      std::swap(keys[new_left], keys[new_right]);
      std::swap(values[new_left], values[new_right]);
      ++new_left;
      --new_right;
    }
    if (new_left >= new_right) break;
  }
  if (left < new_right) {
    if (left < new_right - 1) {
      SortByWidth(keys, values, left, new_right);
    } else if (keys[left] < keys[new_right]) {
      std::swap(keys[left], keys[new_right]);
      std::swap(values[left], values[new_right]);
    }
  }
  if (right > new_left) {
    if (new_left < right - 1) {
      SortByWidth(keys, values, new_left, right);
    } else if (keys[new_left] < keys[right]) {
      std::swap(keys[new_left], keys[right]);
      std::swap(values[new_left], values[right]);
    }
  }
}

}  // namespace

bool AceCode::Build(unsigned max_width, std::vector<std::uint8_t>& widths, unsigned count) {
  if (count == 0 || count > widths.size()) return false;
  std::vector<std::uint8_t> keys(widths.begin(), widths.begin() + count);
  std::vector<std::uint16_t> symbols(count);
  for (unsigned i = 0; i < count; ++i) symbols[i] = static_cast<std::uint16_t>(i);
  SortByWidth(keys, symbols, 0, static_cast<int>(count) - 1);

  unsigned used = 0;
  while (used < count && keys[used] != 0) ++used;
  // A set of one symbol (or none) still decodes: that symbol takes one bit.
  if (used < 2) {
    widths[symbols[0]] = 1;
    if (used == 0) used = 1;
  }

  max_width_ = max_width;
  const std::uint32_t table_size = 1u << max_width;
  table_.assign(table_size, 0);
  std::uint32_t position = 0;
  for (int i = static_cast<int>(used) - 1; i >= 0; --i) {
    if (keys[i] > max_width) return false;
    const std::uint32_t block = 1u << (max_width - keys[i]);
    // More codes than the widths leave room for: no encoder sends that.
    if (position + block > table_size) return false;
    const std::uint16_t entry = static_cast<std::uint16_t>(symbols[i] | (widths[symbols[i]] << 9));
    for (std::uint32_t j = 0; j < block; ++j) table_[position + j] = entry;
    position += block;
  }
  return true;
}

bool AceCode::Read(AceBitReader& bits, unsigned max_width, unsigned symbol_count) {
  unsigned width_count = bits.Read(9) + 1;
  if (width_count > symbol_count + 1) width_count = symbol_count + 1;
  const unsigned lower_width = bits.Read(4);
  const unsigned upper_width = bits.Read(4);

  // The code of the widths: upper_width + 1 symbols, the last one a run of
  // zero widths.
  std::vector<std::uint8_t> width_widths(kMaxWidthCount, 0);
  for (unsigned i = 0; i <= upper_width; ++i) width_widths[i] = static_cast<std::uint8_t>(bits.Read(3));
  AceCode width_code;
  if (!width_code.Build(kWidthCodeMaxWidth, width_widths, upper_width + 1)) return false;

  std::vector<std::uint8_t> widths(symbol_count + 1, 0);
  unsigned position = 0;
  while (position < width_count) {
    if (bits.FarOverrun()) return false;
    const int code = width_code.Decode(bits);
    if (code < 0) return false;
    if (static_cast<unsigned>(code) < upper_width) {
      widths[position++] = static_cast<std::uint8_t>(code);
    } else {
      unsigned run = bits.Read(4) + 4;
      while (run > 0 && position < width_count) {
        widths[position++] = 0;
        --run;
      }
    }
  }
  // Each width is sent as its difference to the previous one, modulo
  // upper_width, and without the common lower_width.
  if (upper_width > 0) {
    for (unsigned i = 1; i < width_count; ++i) {
      widths[i] = static_cast<std::uint8_t>((widths[i] + widths[i - 1]) % upper_width);
    }
  }
  for (unsigned i = 0; i < width_count; ++i) {
    if (widths[i] > 0) widths[i] = static_cast<std::uint8_t>(widths[i] + lower_width);
  }
  return Build(max_width, widths, width_count);
}

}  // namespace folivant::ace
