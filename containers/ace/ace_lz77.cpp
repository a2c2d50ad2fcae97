// The LZ77 engine of ACE compressed data.
//
// How it is fast:
// - The window is one flat buffer holding the kept history and the whole
//   member, so a match is a copy from earlier in the same buffer: no ring
//   buffer, no wrap checks, no flushing.
// - Codes are decoded with one table lookup each (ace_huffman.h) from a
//   64-bit bit buffer refilled a word at a time (ace_bit_reader.h).
// - Matches of distance 8 or more are copied eight bytes at a time, runs of
//   one byte with memset; the buffer keeps slack past the end so the last
//   eight-byte copy never needs a bounds check.
// - The buffer grows by doubling, in steps of at most 1 MiB of output
//   beyond what was produced, so a member's claimed size never decides an
//   allocation.
//
// Input checks: a code set that cannot be built, bits no code starts with,
// symbol 284 (one past the type code), a distance reaching before the first
// byte of the window, and a mode switch in a stream that may not have one
// are each an error; running far past the end of the data stops decoding as
// truncated.
#include "containers/ace/ace_lz77.h"

#include <algorithm>
#include <cstring>

namespace folivant::ace {
namespace {

constexpr unsigned kMaxCodeWidth = 11;
constexpr unsigned kMaxDictionaryBits = 22;
constexpr unsigned kTypeCode = 260 + kMaxDictionaryBits + 1;       // 283
constexpr unsigned kSymbolCount = 260 + kMaxDictionaryBits + 2;    // 284
constexpr unsigned kLengthCount = 255;
constexpr std::size_t kSlack = 512;  // a longest match (259) and an eight-byte over-copy
constexpr std::size_t kMaxStep = std::size_t{1} << 20;

}  // namespace

AceModeSwitch ReadAceModeSwitch(AceBitReader& bits) {
  AceModeSwitch mode_switch;
  mode_switch.mode = static_cast<std::uint8_t>(bits.Read(8));
  if (mode_switch.mode == 1) {
    mode_switch.delta_distance = static_cast<std::uint8_t>(bits.Read(8));
    mode_switch.delta_length = bits.Read(17);
  } else if (mode_switch.mode == 2) {
    mode_switch.exe_mode = static_cast<std::uint8_t>(bits.Read(8));
  }
  return mode_switch;
}

void AceLz77::Reset() {
  end_ = 0;
  StartMember();
}

void AceLz77::KeepReachableHistory() {
  if (end_ > kAceMaxDictionary) {
    std::memmove(window_.data(), window_.data() + end_ - kAceMaxDictionary, kAceMaxDictionary);
    end_ = kAceMaxDictionary;
  }
}

void AceLz77::StartMember() {
  KeepReachableHistory();
  std::fill(std::begin(distances_), std::end(distances_), 0u);
  block_left_ = 0;
}

void AceLz77::ReleaseSpare() {
  KeepReachableHistory();
  // Up to twice the dictionary the buffer is kept: the next member grows
  // into it without reallocating.
  if (window_.size() <= 2 * (kAceMaxDictionary + kSlack)) return;
  std::vector<std::uint8_t> smaller(end_ + kSlack);
  if (end_ > 0) std::memcpy(smaller.data(), window_.data(), end_);
  window_.swap(smaller);
}

void AceLz77::EnsureRoom(std::size_t bytes) {
  const std::size_t needed = end_ + bytes + kSlack;
  if (window_.size() >= needed) return;
  window_.resize(std::max(needed, window_.size() * 2));
}

void AceLz77::Append(const std::uint8_t* data, std::size_t size) {
  EnsureRoom(size);
  if (size > 0) std::memcpy(window_.data() + end_, data, size);
  end_ += size;
}

bool AceLz77::ReadBlockStart(AceBitReader& bits) {
  if (!symbols_.Read(bits, kMaxCodeWidth, kSymbolCount)) return false;
  if (!lengths_.Read(bits, kMaxCodeWidth, kLengthCount)) return false;
  block_left_ = bits.Read(15);
  return true;
}

AceLz77::Stop AceLz77::Decode(AceBitReader& bits, std::size_t target, bool allow_switch,
                              AceModeSwitch& mode_switch) {
  while (end_ < target) {
    const std::size_t step = std::min(target - end_, kMaxStep);
    EnsureRoom(step);
    const std::size_t limit = end_ + step;
    std::uint8_t* const window = window_.data();
    std::size_t end = end_;
    while (end < limit) {
      if (block_left_ == 0) {
        if (bits.FarOverrun()) {
          end_ = end;
          return Stop::Truncated;
        }
        if (!ReadBlockStart(bits)) {
          end_ = end;
          return bits.FarOverrun() ? Stop::Truncated : Stop::BadCode;
        }
        continue;
      }
      --block_left_;
      const int symbol = symbols_.Decode(bits);
      if (symbol < 0) {
        end_ = end;
        return Stop::BadCode;
      }
      if (symbol < 256) {
        window[end++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      if (static_cast<unsigned>(symbol) >= kTypeCode) {
        end_ = end;
        if (static_cast<unsigned>(symbol) != kTypeCode || !allow_switch) return Stop::BadCode;
        mode_switch = ReadAceModeSwitch(bits);
        return Stop::ModeSwitch;
      }
      std::uint32_t distance;
      std::uint32_t length;
      if (symbol > 259) {
        const unsigned width = static_cast<unsigned>(symbol) - 260;
        // The top bit of a distance of `width` bits is not sent.
        distance = width < 2 ? width : bits.Read(width - 1) + (1u << (width - 1));
        distances_[0] = distances_[1];
        distances_[1] = distances_[2];
        distances_[2] = distances_[3];
        distances_[3] = distance;
        const int length_code = lengths_.Decode(bits);
        if (length_code < 0) {
          end_ = end;
          return Stop::BadCode;
        }
        length = static_cast<std::uint32_t>(length_code) + (distance <= 255 ? 2 : distance <= 8191 ? 3 : 4);
      } else {
        // One of the last four distances, which becomes the newest.
        const unsigned back = static_cast<unsigned>(symbol) - 256;
        const unsigned index = 3 - back;
        distance = distances_[index];
        for (unsigned i = index; i < 3; ++i) distances_[i] = distances_[i + 1];
        distances_[3] = distance;
        const int length_code = lengths_.Decode(bits);
        if (length_code < 0) {
          end_ = end;
          return Stop::BadCode;
        }
        length = static_cast<std::uint32_t>(length_code) + (back > 1 ? 3 : 2);
      }
      const std::size_t reach = static_cast<std::size_t>(distance) + 1;
      if (reach > end) {
        end_ = end;
        return Stop::BadCode;
      }
      std::uint8_t* out = window + end;
      const std::uint8_t* from = out - reach;
      if (reach >= 8) {
        for (std::uint32_t i = 0; i < length; i += 8) std::memcpy(out + i, from + i, 8);
      } else if (reach == 1) {
        std::memset(out, *from, length);
      } else {
        for (std::uint32_t i = 0; i < length; ++i) out[i] = from[i];
      }
      end += length;
    }
    end_ = end;
  }
  return Stop::Reached;
}

}  // namespace folivant::ace
