// The picture mode of the ACE 2.0 method.
//
// How it is fast: the context of a byte is found with three lookups in
// tables of quantized differences made once; the two lines in use are
// reused buffers, so decoding a line allocates nothing.
//
// Input checks: a plane count of 0, a line width of 0 or above 1 MiB, the
// predictor number 3 (which no encoder sends for a plane), a Golomb-Rice
// code with a quotient too long for any byte difference or with more plain
// bits than any byte difference needs, and bits consumed far past the data
// are each an error.
#include "containers/ace/ace_picture.h"

#include <algorithm>
#include <cstdlib>

namespace folivant::ace {
namespace {

constexpr std::uint32_t kHalving = 128;
constexpr std::size_t kMaxWidth = std::size_t{1} << 20;
constexpr std::uint32_t kMaxQuotient = 1024;
// The most plain bits a pixel's code may have. Byte differences keep a
// context's average error under 256, so real streams need at most 8; only a
// hostile stream drives it further, towards more than the bit reader can
// read at once (32).
constexpr int kMaxLowBits = 16;

int BitLength(std::uint64_t v) {
  int bits = 0;
  for (; v != 0; v >>= 1) ++bits;
  return bits;
}

struct Tables {
  int bit_width[256];           // bits of a byte difference, folded to -128..127
  int quantized[511];           // a difference -255..255 in nine steps
  Tables() {
    for (int i = 0; i < 128; ++i) bit_width[i] = BitLength(static_cast<std::uint64_t>(2 * i));
    for (int i = -128; i < 0; ++i) bit_width[256 + i] = BitLength(static_cast<std::uint64_t>(-2 * i - 1));
    for (int i = -255; i <= 255; ++i) {
      int q;
      if (i <= -21) q = -4;
      else if (i <= -7) q = -3;
      else if (i <= -3) q = -2;
      else if (i <= -1) q = -1;
      else if (i == 0) q = 0;
      else if (i < 3) q = 1;
      else if (i < 7) q = 2;
      else if (i < 21) q = 3;
      else q = 4;
      quantized[255 + i] = q;
    }
  }
};
const Tables kTables;

// A Golomb-Rice code: `low_bits` plain bits, then the quotient in unary.
bool ReadGolombRice(AceBitReader& bits, int low_bits, std::uint64_t& value) {
  value = low_bits > 0 ? bits.Read(static_cast<unsigned>(low_bits)) : 0;
  for (std::uint32_t quotient = 0; bits.Read(1) == 1; ++quotient) {
    if (quotient >= kMaxQuotient || bits.FarOverrun()) return false;
    value += std::uint64_t{1} << low_bits;
  }
  return true;
}

}  // namespace

bool AcePicture::Reset(AceBitReader& bits) {
  std::uint64_t width = 0;
  std::uint64_t planes = 0;
  if (!ReadGolombRice(bits, 12, width) || !ReadGolombRice(bits, 2, planes)) return false;
  if (width == 0 || width > kMaxWidth || planes == 0 || planes > width) return false;
  width_ = static_cast<std::size_t>(width);
  planes_ = static_cast<std::size_t>(planes);
  last_line_.assign(width_ + planes_, 0);
  line_.assign(width_ + planes_, 0);
  for (std::vector<Context>& model : models_) model.assign(kContexts, Context{});
  a_ = b_ = c_ = d_ = x_ = 0;
  return true;
}

int AcePicture::PredictWith(std::uint32_t predictor) const {
  switch (predictor) {
    case 0: return a_;
    case 1: return b_;
    case 2: return (a_ + b_) >> 1;
    default: return (a_ + b_ - c_) & 0xFF;
  }
}

bool AcePicture::PixelX(AceBitReader& bits, Context& context) {
  ++context.used;
  const int low_bits = BitLength(context.average / context.used);
  if (low_bits > kMaxLowBits) return false;
  std::uint64_t code = 0;
  if (!ReadGolombRice(bits, low_bits, code)) return false;
  const std::int64_t error = (code & 1) ? -static_cast<std::int64_t>(code >> 1) - 1 : static_cast<std::int64_t>(code >> 1);
  const int pixel = static_cast<int>((PredictWith(context.predictor) + error) & 0xFF);
  std::uint32_t best = 0;
  for (std::uint32_t i = 0; i < 4; ++i) {
    context.errors[i] += static_cast<std::uint32_t>(kTables.bit_width[(pixel - PredictWith(i)) & 0xFF]);
    if (i == 0 || context.errors[i] < context.errors[best]) best = i;
  }
  if (((context.errors[0] | context.errors[1] | context.errors[2] | context.errors[3]) & 0x80) != 0) {
    for (std::uint32_t& e : context.errors) e >>= 1;
  }
  context.predictor = best;
  context.average += static_cast<std::uint64_t>(error < 0 ? -error : error);
  if (context.used == kHalving) {
    context.used >>= 1;
    context.average >>= 1;
  }
  x_ = pixel;
  return true;
}

bool AcePicture::Line(AceBitReader& bits) {
  std::fill(line_.begin(), line_.end(), 0);
  for (std::size_t plane = 0; plane < planes_; ++plane) {
    std::uint32_t predictor = 0;
    std::size_t model = 0;
    if (plane > 0) {
      model = 1;
      predictor = bits.Read(2);
      if (predictor == 3) return false;
    }
    // The plane is predicted from the plane before it (1: its value, 2: 11/16
    // of it), the first plane from nothing.
    const int previous = plane > 0 ? last_line_[plane - 1] : 0;
    d_ = last_line_[plane];
    if (predictor == 0) {
      a_ = b_ = c_ = x_ = 0;
    } else {
      a_ = b_ = c_ = x_ = 128;
      d_ = (d_ - ((predictor == 1 ? previous : (previous * 11) >> 4) - 128)) & 0xFF;
    }
    for (std::size_t column = plane; column < width_; column += planes_) {
      c_ = a_;
      a_ = d_;
      b_ = x_;
      const int above = last_line_[planes_ + column];
      const int above_before = last_line_[planes_ + column - 1];
      d_ = above;
      if (predictor != 0) d_ -= (predictor == 1 ? above_before : (above_before * 11) >> 4) - 128;
      d_ &= 0xFF;
      const int context = std::abs(81 * kTables.quantized[255 + d_ - a_] + 9 * kTables.quantized[255 + a_ - c_] +
                                   kTables.quantized[255 + c_ - b_]);
      if (!PixelX(bits, models_[model][static_cast<std::size_t>(context)])) return false;
      const int before = column > 0 ? line_[column - 1] : 0;
      int value = x_;
      if (predictor != 0) value = (x_ + (predictor == 1 ? before : (before * 11) >> 4) - 128) & 0xFF;
      line_[column] = static_cast<std::uint8_t>(value);
    }
  }
  last_line_.swap(line_);
  return true;
}

AcePicture::Stop AcePicture::Decode(AceBitReader& bits, std::vector<std::uint8_t>& out, std::size_t target,
                                    AceModeSwitch& mode_switch) {
  while (out.size() < target) {
    if (bits.FarOverrun()) return Stop::Truncated;
    if (bits.Read(1) == 0) {
      mode_switch = ReadAceModeSwitch(bits);
      return Stop::ModeSwitch;
    }
    if (!Line(bits)) return bits.FarOverrun() ? Stop::Truncated : Stop::BadCode;
    const std::size_t take = std::min(width_, target - out.size());
    out.insert(out.end(), last_line_.begin(), last_line_.begin() + static_cast<std::ptrdiff_t>(take));
  }
  return Stop::Reached;
}

}  // namespace folivant::ace
