#pragma once
// The bit stream of ACE compressed data: the bytes are taken as 32-bit
// little-endian words and each word is read from its most significant bit
// down. Reads past the end of the data give zero bits; the reader counts
// them, so a decoder can tell a stream that needed more input than it has
// (a truncated member) from one that ended inside its data.
//
// How it is fast: a 64-bit buffer holds the next bits left-aligned and is
// refilled a whole word at a time, so a code of up to 32 bits is peeked with
// one shift and dropped with another.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace folivant::ace {

class AceBitReader {
 public:
  AceBitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { Refill(); }

  // The next `count` bits (0-32) without consuming them.
  std::uint32_t Peek(unsigned count) const {
    return count == 0 ? 0u : static_cast<std::uint32_t>(buffer_ >> (64 - count));
  }
  // Drops `count` bits (0-32).
  void Skip(unsigned count) {
    buffer_ <<= count;
    available_ -= count;
    if (available_ <= 32) Refill();
  }
  std::uint32_t Read(unsigned count) {
    const std::uint32_t value = Peek(count);
    Skip(count);
    return value;
  }

  // True once more bits were consumed than the data holds.
  bool Overrun() const { return ConsumedBits() > static_cast<std::uint64_t>(size_) * 8; }
  // True when the consumption ran well past the data: decoding can stop.
  bool FarOverrun() const { return ConsumedBits() > static_cast<std::uint64_t>(size_) * 8 + 64; }

 private:
  std::uint64_t ConsumedBits() const { return static_cast<std::uint64_t>(next_) * 8 - available_; }

  void Refill() {
    while (available_ <= 32) {
      std::uint32_t word = 0;
      if (next_ + 4 <= size_) {
        std::memcpy(&word, data_ + next_, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap32(word);
#endif
      } else {
        for (std::size_t i = 0; i < 4 && next_ + i < size_; ++i) {
          word |= static_cast<std::uint32_t>(data_[next_ + i]) << (8 * i);
        }
      }
      next_ += 4;
      buffer_ |= static_cast<std::uint64_t>(word) << (32 - available_);
      available_ += 32;
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;       // byte offset of the next word to load (may pass size_)
  std::uint64_t buffer_ = 0;   // next bit at bit 63
  unsigned available_ = 0;     // valid bits in buffer_
};

}  // namespace folivant::ace
