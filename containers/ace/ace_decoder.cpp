// Decoding whole ACE members.
//
// How it is fast: the LZ77 engine decodes straight into its window
// (ace_lz77.cpp) and a member's output is taken from it with one copy per
// mode segment; the sound and picture modes decode straight into the
// member's output; the delta mode undoes its byte differences and its plane
// reordering in one pass each; the CRC-32 runs once over the finished
// member with the shared folded CRC (containers/zip/crc32.h).
//
// Input checks: a member's size beyond what its data can give is refused
// before decoding; a delta chunk of length or distance 0, a length that is
// not a whole number of planes or runs past the member, an unknown mode,
// running out of input (bits consumed past the data) and a CRC that does
// not match are each an error. The sound and picture modes have their own
// checks (ace_sound.cpp, ace_picture.cpp).
#include "containers/ace/ace_decoder.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "containers/ace/ace_picture.h"
#include "containers/ace/ace_sound.h"

namespace folivant::ace {
namespace {

enum Mode : std::uint8_t {
  kModeLz77 = 0,
  kModeDelta = 1,
  kModeExe = 2,
  kModeFirstSound = 3,
  kModeLastSound = 6,
  kModePicture = 7,
};

AceStatus FromStop(AceLz77::Stop stop) {
  return stop == AceLz77::Stop::Truncated ? AceStatus::Truncated : AceStatus::BadCode;
}

// Undoes the call and jump target rewriting of the exe mode on out[begin,
// end): relative targets were stored as absolute ones (minus the position
// of the opcode in the member).
void RestoreExeTargets(std::vector<std::uint8_t>& out, std::size_t begin, std::size_t end, bool wide_calls) {
  for (std::size_t i = begin; i + 4 < end; ++i) {
    const std::uint8_t opcode = out[i];
    if (opcode != 0xE8 && opcode != 0xE9) continue;
    const std::uint32_t position = static_cast<std::uint32_t>(i);
    if (opcode == 0xE8 && wide_calls) {
      std::uint32_t target = static_cast<std::uint32_t>(out[i + 1]) | (static_cast<std::uint32_t>(out[i + 2]) << 8) |
                             (static_cast<std::uint32_t>(out[i + 3]) << 16) |
                             (static_cast<std::uint32_t>(out[i + 4]) << 24);
      target -= position;
      for (int k = 0; k < 4; ++k) out[i + 1 + k] = static_cast<std::uint8_t>(target >> (8 * k));
      i += 4;
    } else {
      std::uint32_t target = static_cast<std::uint32_t>(out[i + 1]) | (static_cast<std::uint32_t>(out[i + 2]) << 8);
      target = (target - position) & 0xFFFFu;
      out[i + 1] = static_cast<std::uint8_t>(target);
      out[i + 2] = static_cast<std::uint8_t>(target >> 8);
      i += 2;
    }
  }
}

bool BeyondMemberLimit(const AceMember& member) {
  return member.original_size > kAceMemberSizeLimit || member.packed_size > kAceMemberSizeLimit;
}

}  // namespace

std::uint64_t AceMaxOutput(std::uint64_t packed_size) {
  if (packed_size > std::numeric_limits<std::uint64_t>::max() / (8 * 259) - 1) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return packed_size * 8 * 259 + 259;
}

AceStatus AceDecoder::DecodeLz77(AceBitReader& bits, std::size_t size, std::vector<std::uint8_t>& out) {
  const std::size_t base = lz_.size();
  AceModeSwitch unused;
  const AceLz77::Stop stop = lz_.Decode(bits, base + size, false, unused);
  if (stop != AceLz77::Stop::Reached) return FromStop(stop);
  lz_.Truncate(base + size);
  out.assign(lz_.data() + base, lz_.data() + base + size);
  return AceStatus::Ok;
}

AceStatus AceDecoder::DecodeBlocked(AceBitReader& bits, std::size_t size, std::vector<std::uint8_t>& out) {
  std::size_t consumed = lz_.size();  // window bytes handed out to the member
  out.clear();
  out.reserve(std::min<std::size_t>(size, std::size_t{1} << 20));
  AceModeSwitch mode;  // every member starts in the LZ77 mode
  std::uint8_t last_delta = 0;
  std::vector<std::uint8_t> delta;
  AceSound sound;
  AcePicture picture;
  // A switch to another mode starts that mode afresh (the picture mode reads
  // its line layout first); a switch to the same mode only takes its new
  // parameters.
  auto apply = [&](const AceModeSwitch& next) {
    if (next.mode > kModePicture) return false;
    if (next.mode != mode.mode) {
      if (next.mode >= kModeFirstSound && next.mode <= kModeLastSound) sound.Reset(next.mode);
      if (next.mode == kModePicture && !picture.Reset(bits)) return false;
    }
    mode = next;
    return true;
  };

  while (out.size() < size) {
    const std::size_t remaining = size - out.size();
    if (mode.mode == kModeLz77 || mode.mode == kModeExe) {
      AceModeSwitch next;
      AceLz77::Stop stop = AceLz77::Stop::Reached;
      if (lz_.size() < consumed + remaining) stop = lz_.Decode(bits, consumed + remaining, true, next);
      if (stop == AceLz77::Stop::BadCode || stop == AceLz77::Stop::Truncated) return FromStop(stop);
      const std::size_t take = std::min(lz_.size() - consumed, remaining);
      const std::size_t begin = out.size();
      out.insert(out.end(), lz_.data() + consumed, lz_.data() + consumed + take);
      consumed += take;
      if (mode.mode == kModeExe) RestoreExeTargets(out, begin, out.size(), mode.exe_mode != 0);
      if (stop == AceLz77::Stop::ModeSwitch && !apply(next)) return AceStatus::BadCode;
    } else if (mode.mode == kModeDelta) {
      const std::size_t length = mode.delta_length;
      const std::size_t distance = mode.delta_distance;
      if (length == 0 || distance == 0 || length % distance != 0 || length > remaining) return AceStatus::BadCode;
      // A switch read before the chunk's first byte takes effect at once;
      // one read inside the chunk after it.
      std::optional<AceModeSwitch> after;
      bool switched = false;
      while (lz_.size() < consumed + length) {
        AceModeSwitch next;
        const AceLz77::Stop stop = lz_.Decode(bits, consumed + length, true, next);
        if (stop == AceLz77::Stop::BadCode || stop == AceLz77::Stop::Truncated) return FromStop(stop);
        if (stop == AceLz77::Stop::ModeSwitch) {
          if (lz_.size() == consumed && !after) {
            if (!apply(next)) return AceStatus::BadCode;
            switched = true;
            break;
          }
          after = next;
        }
      }
      if (switched) continue;
      delta.resize(length);
      const std::uint8_t* source = lz_.data() + consumed;
      for (std::size_t i = 0; i < length; ++i) {
        last_delta = static_cast<std::uint8_t>(source[i] + last_delta);
        delta[i] = last_delta;
      }
      const std::size_t plane = length / distance;
      for (std::size_t position = 0; position < plane; ++position) {
        for (std::size_t k = 0; k < distance; ++k) out.push_back(delta[k * plane + position]);
      }
      consumed += length;
      if (after && !apply(*after)) return AceStatus::BadCode;
    } else {
      // Bytes a match produced past the last delta chunk would have to come
      // after this mode's output: no encoder leaves any.
      if (lz_.size() != consumed) return AceStatus::BadCode;
      const std::size_t begin = out.size();
      AceModeSwitch next;
      bool switched = false;
      if (mode.mode == kModePicture) {
        const AcePicture::Stop stop = picture.Decode(bits, out, size, next);
        if (stop == AcePicture::Stop::BadCode) return AceStatus::BadCode;
        if (stop == AcePicture::Stop::Truncated) return AceStatus::Truncated;
        switched = stop == AcePicture::Stop::ModeSwitch;
      } else {
        const AceSound::Stop stop = sound.Decode(bits, out, size, next);
        if (stop == AceSound::Stop::BadCode) return AceStatus::BadCode;
        if (stop == AceSound::Stop::Truncated) return AceStatus::Truncated;
        switched = stop == AceSound::Stop::ModeSwitch;
      }
      // The output of these modes is the dictionary of later matches.
      lz_.Append(out.data() + begin, out.size() - begin);
      consumed += out.size() - begin;
      if (switched && !apply(next)) return AceStatus::BadCode;
    }
  }
  lz_.Truncate(consumed);
  return AceStatus::Ok;
}

AceStatus AceDecoder::DecodeMember(const AceMember& member, const std::uint8_t* packed, std::size_t packed_size,
                                   std::vector<std::uint8_t>& out) {
  out.clear();
  if (member.encrypted()) return AceStatus::Encrypted;
  if (member.split()) return AceStatus::MultiVolume;
  if (member.folder() || member.original_size == 0) return AceStatus::Ok;
  if (member.method > static_cast<std::uint8_t>(AceMethod::Blocked)) return AceStatus::UnknownMethod;
  if (member.method == static_cast<std::uint8_t>(AceMethod::Stored)) {
    if (member.original_size > packed_size) return AceStatus::Truncated;
  } else if (member.original_size > AceMaxOutput(packed_size)) {
    return AceStatus::TooLarge;
  }
  if (BeyondMemberLimit(member) || packed_size > kAceMemberSizeLimit) return AceStatus::BeyondLimit;
  const std::size_t size = static_cast<std::size_t>(member.original_size);

  lz_.StartMember();
  AceStatus status = AceStatus::Ok;
  if (member.method == static_cast<std::uint8_t>(AceMethod::Stored)) {
    out.assign(packed, packed + size);
    // Only the last dictionary's worth of a long member can be reached later.
    if (size >= kAceMaxDictionary) {
      lz_.Reset();
      lz_.Append(packed + size - kAceMaxDictionary, kAceMaxDictionary);
    } else {
      lz_.Append(packed, size);
    }
  } else {
    AceBitReader bits(packed, packed_size);
    status = member.method == static_cast<std::uint8_t>(AceMethod::Lz77) ? DecodeLz77(bits, size, out)
                                                                          : DecodeBlocked(bits, size, out);
    if (status == AceStatus::Ok && bits.Overrun()) status = AceStatus::Truncated;
  }
  if (status == AceStatus::Ok && AceCrc32(out.data(), out.size()) != member.crc32) status = AceStatus::BadCrc;
  if (status != AceStatus::Ok) {
    out.clear();
    // The dictionary no longer follows the archive.
    lz_.Reset();
  }
  return status;
}

AceStatus AceMemberReader::DecodeOne(AceDecoder& decoder, std::size_t index, std::vector<std::uint8_t>& packed,
                                     std::vector<std::uint8_t>& out) {
  const AceMember& member = directory_.members[index];
  // DecodeMember checks this too; here it comes before the packed bytes are read.
  if (BeyondMemberLimit(member)) return AceStatus::BeyondLimit;
  if (member.packed_size > source_.Size()) return AceStatus::Truncated;
  packed.resize(static_cast<std::size_t>(member.packed_size));
  if (!source_.ReadAt(member.data_offset, packed.data(), packed.size())) return AceStatus::Truncated;
  ++decoded_;
  return decoder.DecodeMember(member, packed.data(), packed.size(), out);
}

AceStatus AceMemberReader::Read(std::size_t index, std::vector<std::uint8_t>& out) {
  out.clear();
  if (directory_.status != AceStatus::Ok) return directory_.status;
  if (index >= directory_.members.size()) return AceStatus::BadHeader;
  const AceMember& wanted = directory_.members[index];
  // Folders and empty members hold nothing and add nothing to the dictionary.
  if (wanted.folder() || wanted.original_size == 0) return wanted.encrypted() ? AceStatus::Encrypted : AceStatus::Ok;
  std::vector<std::uint8_t> packed;
  if (!directory_.solid) {
    AceDecoder decoder;
    decoder.Reset();
    return DecodeOne(decoder, index, packed, out);
  }
  if (next_ == 0 || index < next_) {
    decoder_.Reset();
    next_ = 0;
    ++starts_;
  }
  for (std::size_t i = next_; i <= index; ++i) {
    const AceMember& member = directory_.members[i];
    if (member.folder() || member.original_size == 0) continue;
    // While a member is decoded the dictionary follows no member boundary:
    // should decoding end early, nothing counts as kept.
    next_ = 0;
    const AceStatus status = DecodeOne(decoder_, i, packed, out);
    if (status != AceStatus::Ok) {
      out.clear();
      decoder_.Reset();
      decoder_.ReleaseSpare();
      return status;
    }
    next_ = i + 1;
  }
  decoder_.ReleaseSpare();
  return AceStatus::Ok;
}

AceStatus ReadAceMember(const AceSource& source, const AceDirectory& directory, std::size_t index,
                        std::vector<std::uint8_t>& out) {
  AceMemberReader reader(source, directory);
  return reader.Read(index, out);
}

}  // namespace folivant::ace
