// Reduce is rare and small; the decoder is written for clarity. Every read
// of bits is checked against the input's end, follower indexes against the
// set they index, and every output byte against the expected size.
#include "containers/zip/unreduce.h"

namespace folivant::zip {
namespace {

constexpr std::uint8_t kEscape = 144;
constexpr unsigned kMaxFollowers = 32;

class BitReader {
 public:
  BitReader(const std::uint8_t* in, std::size_t size) : in_(in), end_(in + size) {}
  // False when the input has fewer than `n` bits left (n <= 8).
  bool Read(unsigned n, unsigned& value) {
    while (count_ < n) {
      if (in_ == end_) return false;
      buffer_ |= static_cast<std::uint32_t>(*in_++) << count_;
      count_ += 8;
    }
    value = buffer_ & ((1u << n) - 1);
    buffer_ >>= n;
    count_ -= n;
    return true;
  }

 private:
  const std::uint8_t* in_;
  const std::uint8_t* end_;
  std::uint32_t buffer_ = 0;
  unsigned count_ = 0;
};

// Bits needed for a follower index into a set of `n` (1 to 32) followers.
unsigned IndexBits(unsigned n) {
  unsigned bits = 1;
  while ((1u << bits) < n) ++bits;
  return bits;
}

}  // namespace

UnreduceStatus Unreduce(const std::uint8_t* in, std::size_t in_size, int method, std::uint8_t* out,
                        std::size_t out_size) {
  if (method < 2 || method > 5) return UnreduceStatus::BadMethod;
  if (out_size == 0) return UnreduceStatus::Ok;  // nothing to expand, whatever the input holds
  const unsigned factor = static_cast<unsigned>(method - 1);
  const unsigned length_mask = 0xFFu >> factor;     // 0x7F, 0x3F, 0x1F, 0x0F
  const unsigned distance_shift = 8 - factor;       // 7, 6, 5, 4
  const unsigned distance_mask = (1u << factor) - 1;

  BitReader bits(in, in_size);
  std::uint8_t followers[256][kMaxFollowers];
  unsigned follower_count[256];
  for (int c = 255; c >= 0; --c) {
    unsigned n;
    if (!bits.Read(6, n)) return UnreduceStatus::Truncated;
    if (n > kMaxFollowers) n = kMaxFollowers;  // a count above 32 counts as 32
    follower_count[c] = n;
    for (unsigned i = 0; i < n; ++i) {
      unsigned b;
      if (!bits.Read(8, b)) return UnreduceStatus::Truncated;
      followers[c][i] = static_cast<std::uint8_t>(b);
    }
  }

  std::size_t pos = 0;
  unsigned last = 0;
  int state = 0;
  unsigned v = 0;
  std::size_t length = 0;
  while (pos < out_size) {
    // Probabilistic layer: the next byte, given the previous one.
    unsigned c;
    const unsigned n = follower_count[last];
    if (n == 0) {
      if (!bits.Read(8, c)) return UnreduceStatus::Truncated;
    } else {
      unsigned literal;
      if (!bits.Read(1, literal)) return UnreduceStatus::Truncated;
      if (literal) {
        if (!bits.Read(8, c)) return UnreduceStatus::Truncated;
      } else {
        unsigned index;
        if (!bits.Read(IndexBits(n), index)) return UnreduceStatus::Truncated;
        if (index >= n) return UnreduceStatus::BadFollower;
        c = followers[last][index];
      }
    }
    last = c;

    // Match layer.
    switch (state) {
      case 0:
        if (c != kEscape) {
          out[pos++] = static_cast<std::uint8_t>(c);
        } else {
          state = 1;
        }
        break;
      case 1:
        if (c != 0) {
          v = c;
          length = c & length_mask;
          state = (length == length_mask) ? 2 : 3;
        } else {
          out[pos++] = kEscape;
          state = 0;
        }
        break;
      case 2:
        length += c;
        state = 3;
        break;
      default: {
        const std::size_t distance = ((v >> distance_shift) & distance_mask) * 256 + c + 1;
        const std::size_t count = length + 3;
        if (count > out_size - pos) return UnreduceStatus::OutputOverflow;
        for (std::size_t i = 0; i < count; ++i, ++pos) {
          out[pos] = pos >= distance ? out[pos - distance] : 0;
        }
        state = 0;
        break;
      }
    }
  }
  return UnreduceStatus::Ok;
}

UnreduceStatus UnreduceData(std::vector<std::uint8_t>& bytes, int method, std::size_t expected_size) {
  std::vector<std::uint8_t> output(expected_size);
  const UnreduceStatus s = Unreduce(bytes.data(), bytes.size(), method, output.data(), output.size());
  if (s == UnreduceStatus::Ok) bytes = std::move(output);
  return s;
}

}  // namespace folivant::zip
