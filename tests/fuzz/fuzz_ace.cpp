// Fuzzes the ACE reader: the first byte chooses what the rest is.
//   0: a whole archive: every header is read and every member decoded in
//      archive order through one decoder, then members in an order the
//      input picks through a kept reader, as extraction does;
//   1, 2: a compressed stream of the ACE 1.0 (1) or 2.0 (2) method after a
//      stored member whose bytes it may reach into, as in a solid archive;
//      the next byte gives the stored member's size, the three after it the
//      compressed member's claimed size;
//   3: one code set (widths and their code) read from the stream.
// Nothing may read or write out of bounds, and a success must give exactly
// the claimed size.
//   scripts/fuzz fuzz_ace 600
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "containers/ace/ace_bit_reader.h"
#include "containers/ace/ace_decoder.h"
#include "containers/ace/ace_headers.h"
#include "containers/ace/ace_huffman.h"

using namespace folivant::ace;

namespace {

// Members this large make single runs slow without finding more.
constexpr std::uint64_t kLargestMember = 4u << 20;

void FuzzArchive(const std::uint8_t* data, std::size_t size) {
  const AceMemorySource source(data, size);
  const AceDirectory directory = ReadAceDirectory(source);
  if (directory.status != AceStatus::Ok) {
    if (!directory.members.empty()) std::abort();
    return;
  }
  AceDecoder decoder;
  decoder.Reset();
  std::vector<std::uint8_t> out;
  std::vector<AceStatus> statuses;
  std::vector<std::vector<std::uint8_t>> contents;
  bool all_small = true;
  for (const AceMember& member : directory.members) {
    if (member.data_offset > size || member.packed_size > size - member.data_offset) std::abort();
    all_small = all_small && member.original_size <= kLargestMember;
    if (member.original_size > kLargestMember) continue;
    if (!directory.solid) decoder.Reset();
    const AceStatus status = decoder.DecodeMember(member, data + member.data_offset,
                                                  static_cast<std::size_t>(member.packed_size), out);
    if (status == AceStatus::Ok && !member.folder() && out.size() != member.original_size) std::abort();
    statuses.push_back(status);
    contents.push_back(out);
    (void)AceMemberName(member);
  }
  if (!all_small || directory.members.empty()) return;
  // The members again through a kept reader, in an order the input picks
  // (backwards, repeated, skipping ahead): each must come out as in the
  // pass in archive order. In a solid archive a member after one that
  // failed cannot be read; a failure there is all that is asked.
  std::size_t first_failure = directory.members.size();
  for (std::size_t i = 0; i < directory.members.size(); ++i) {
    const AceMember& member = directory.members[i];
    if (!member.folder() && member.original_size > 0 && statuses[i] != AceStatus::Ok) {
      first_failure = i;
      break;
    }
  }
  AceMemberReader reader(source, directory);
  const std::size_t count = directory.members.size();
  for (std::size_t k = 0; k < 6; ++k) {
    const std::size_t index = data[(k * 131) % size] % count;
    const AceMember& member = directory.members[index];
    if (member.folder() || member.original_size == 0) continue;
    const AceStatus status = reader.Read(index, out);
    if (directory.solid && index > first_failure) {
      if (status == AceStatus::Ok) std::abort();
    } else if (status != statuses[index] || out != contents[index]) {
      std::abort();
    }
  }
}

void FuzzStream(std::uint8_t method, const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  // A stored member first, so that the compressed one has history to reach
  // into, as in a solid archive.
  AceMember stored;
  stored.method = static_cast<std::uint8_t>(AceMethod::Stored);
  stored.original_size = data[0] < size - 4 ? data[0] : size - 4;
  stored.crc32 = AceCrc32(data + 4, static_cast<std::size_t>(stored.original_size));
  AceMember member;
  member.method = method;
  member.original_size = (static_cast<std::uint64_t>(data[1]) | (static_cast<std::uint64_t>(data[2]) << 8) |
                          (static_cast<std::uint64_t>(data[3]) << 16)) &
                         (kLargestMember - 1);
  const std::uint8_t* stream = data + 4 + stored.original_size;
  const std::size_t stream_size = size - 4 - static_cast<std::size_t>(stored.original_size);
  AceDecoder decoder;
  decoder.Reset();
  std::vector<std::uint8_t> out;
  if (decoder.DecodeMember(stored, data + 4, static_cast<std::size_t>(stored.original_size), out) != AceStatus::Ok) {
    std::abort();
  }
  // The CRC almost never matches; the decoding before the check is what is
  // exercised.
  const AceStatus status = decoder.DecodeMember(member, stream, stream_size, out);
  if (status == AceStatus::Ok && out.size() != member.original_size) std::abort();
}

void FuzzCode(const std::uint8_t* data, std::size_t size) {
  AceBitReader bits(data, size);
  AceCode code;
  if (!code.Read(bits, 11, 284)) return;
  for (int i = 0; i < 64; ++i) {
    const int symbol = code.Decode(bits);
    if (symbol > 284) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  switch (data[0] & 3) {
    case 0: FuzzArchive(data + 1, size - 1); break;
    case 1: FuzzStream(1, data + 1, size - 1); break;
    case 2: FuzzStream(2, data + 1, size - 1); break;
    default: FuzzCode(data + 1, size - 1); break;
  }
  return 0;
}
