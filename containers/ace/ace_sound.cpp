// The sound modes of the ACE 2.0 method.
//
// How it is fast: the prefix codes decode with one table lookup
// (ace_huffman.h); the predictor works on small integers kept per channel,
// with no allocation per byte.
//
// Input checks: code sets that cannot be built, bits no code starts with, a
// symbol past the type code, and bits consumed far past the data are each
// an error.
#include "containers/ace/ace_sound.h"

#include <cstdlib>

namespace folivant::ace {
namespace {

constexpr int kRunCodes = 32;
constexpr int kTypeCode = 256 + kRunCodes;  // 288
constexpr unsigned kSymbolCount = 256 + kRunCodes + 1;
constexpr unsigned kMaxCodeWidth = 10;
constexpr int kChannelCount[4] = {1, 2, 3, 3};
constexpr int kChannelOf[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 0, 2}, {1, 0, 2, 0}};

// The bit length of the byte difference, folded to -128..127.
struct Quantizer {
  int table[256];
  Quantizer() {
    table[0] = 0;
    for (int i = 1; i <= 128; ++i) {
      int bits = 0;
      for (int v = i; v != 0; v >>= 1) ++bits;
      table[i] = bits;
      table[256 - i] = bits;
    }
  }
};
const Quantizer kQuantizer;

}  // namespace

void AceSound::Reset(std::uint8_t mode) {
  layout_ = static_cast<std::uint8_t>(mode - 3);
  for (Channel& c : channels_) c = Channel{};
  codes_.assign(static_cast<std::size_t>(kChannelCount[layout_] * 3), AceCode{});
  block_left_ = 0;
}

int AceSound::Predicted(const Channel& c) const {
  return ((8 * c.last_byte + c.coefficients[0] * c.differences[0] + c.coefficients[1] * c.differences[1] +
           c.coefficients[2] * c.differences[2] + c.coefficients[3] * c.differences[3]) >>
          3) &
         0xFF;
}

int AceSound::Predict(const Channel& c) const {
  return c.predicted_error_counts[0] > c.predicted_error_counts[1] ? c.last_byte : Predicted(c);
}

void AceSound::Adjust(Channel& c, int value) const {
  ++c.byte_count;
  const int error = (Predicted(c) - value) * 8;
  c.error_sums[0] += static_cast<unsigned>(std::abs(error - c.differences[0]));
  c.error_sums[1] += static_cast<unsigned>(std::abs(error + c.differences[0]));
  c.error_sums[2] += static_cast<unsigned>(std::abs(error - c.differences[1]));
  c.error_sums[3] += static_cast<unsigned>(std::abs(error + c.differences[1]));
  c.error_sums[4] += static_cast<unsigned>(std::abs(error - c.differences[2]));
  c.error_sums[5] += static_cast<unsigned>(std::abs(error + c.differences[2]));
  c.error_sums[6] += static_cast<unsigned>(std::abs(error - c.differences[3]));
  c.error_sums[7] += static_cast<unsigned>(std::abs(error + c.differences[3]));
  c.error_sums[8] += static_cast<unsigned>(std::abs(error));
  c.predicted_error_counts[0] += kQuantizer.table[(error >> 3) & 0xFF];
  c.predicted_error_counts[1] += kQuantizer.table[(c.last_byte - value) & 0xFF];
  const int last_delta = value - c.last_byte;
  c.last_byte = value;

  if ((c.byte_count & 0x1F) == 0) {
    // Every 32 bytes the coefficient whose change would have helped most
    // moves one step.
    unsigned smallest = 0xFFFF;
    int smallest_at = 8;
    for (int i = 8; i >= 0; --i) {
      if (c.error_sums[i] <= smallest) {
        smallest = c.error_sums[i];
        smallest_at = i;
      }
      c.error_sums[i] = 0;
    }
    if (smallest_at != 8) {
      const int i = smallest_at >> 1;
      if ((smallest_at & 1) == 0) {
        if (c.coefficients[i] >= -16) --c.coefficients[i];
      } else if (c.coefficients[i] <= 16) {
        ++c.coefficients[i];
      }
    }
    if ((c.byte_count & 0xFF) == 0) {
      for (int i = 0; i < 2; ++i) {
        c.predicted_error_counts[i] -= c.last_predicted_error_counts[i];
        c.last_predicted_error_counts[i] = c.predicted_error_counts[i];
      }
    }
  }
  c.differences[3] = c.differences[2];
  c.differences[2] = c.differences[1];
  c.differences[1] = last_delta - c.differences[0];
  c.differences[0] = last_delta;
}

AceSound::Stop AceSound::Decode(AceBitReader& bits, std::vector<std::uint8_t>& out, std::size_t target,
                                AceModeSwitch& mode_switch) {
  const std::size_t start = out.size();
  const std::size_t count = (target - start) & ~std::size_t{3};
  for (std::size_t i = 0; i < count; ++i) {
    const int index = kChannelOf[layout_][i % 4];
    Channel& c = channels_[index];
    int value = 0;
    if (c.state != 2) {
      if (block_left_ == 0) {
        if (bits.FarOverrun()) return Stop::Truncated;
        for (AceCode& code : codes_) {
          if (!code.Read(bits, kMaxCodeWidth, kSymbolCount)) return bits.FarOverrun() ? Stop::Truncated : Stop::BadCode;
        }
        block_left_ = bits.Read(15);
      }
      // An empty block has no symbol to give.
      if (block_left_ == 0) return bits.FarOverrun() ? Stop::Truncated : Stop::BadCode;
      --block_left_;
      const int model = (c.state << 1) + (c.state == 0 ? c.adapt_use : 0) + 3 * index;
      c.code = codes_[static_cast<std::size_t>(model)].Decode(bits);
      if (c.code < 0 || c.code > kTypeCode) return Stop::BadCode;
      if (c.code == kTypeCode) {
        mode_switch = ReadAceModeSwitch(bits);
        return Stop::ModeSwitch;
      }
    }
    if (c.state == 0) {
      if (c.code >= kRunCodes) {
        value = c.code - kRunCodes;
        c.adapt_count = ((c.adapt_count * 7) >> 3) + value;
        c.adapt_use = c.adapt_count > 40 ? 1 : 0;
      } else {
        c.state = 2;
      }
    } else if (c.state == 1) {
      value = c.code;
      c.state = 0;
    }
    if (c.state == 2) {
      // A run of code + 1 zero errors, then a plain value.
      if (c.code == 0) {
        c.state = 1;
      } else {
        --c.code;
      }
      value = 0;
    }
    const int error = (value & 1) ? 255 - (value >> 1) : value >> 1;
    const int sample = (error + Predict(c)) & 0xFF;
    out.push_back(static_cast<std::uint8_t>(sample));
    Adjust(c, sample);
  }
  // Fewer than four bytes left cannot be sent in this mode.
  return count == 0 ? Stop::BadCode : Stop::Reached;
}

}  // namespace folivant::ace
