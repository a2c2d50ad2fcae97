#pragma once
// Decodes the content of ACE members: stored, the LZ77 method of ACE 1.0
// and the blocked method of ACE 2.0 (its LZ77, delta, exe, sound and
// picture modes), and checks each member's CRC-32. The members of a solid
// archive share one dictionary, so they are decoded in archive order
// through one decoder. See ace_decoder.cpp for how it is fast.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/ace/ace_headers.h"
#include "containers/ace/ace_lz77.h"
#include "containers/ace/ace_status.h"

namespace folivant::ace {

// The most output `packed_size` bytes of compressed data can give: every
// symbol takes at least one bit and gives at most 259 bytes.
std::uint64_t AceMaxOutput(std::uint64_t packed_size);

class AceDecoder {
 public:
  // Forgets the shared dictionary (before the first member, and before every
  // member of an archive that is not solid).
  void Reset() { lz_.Reset(); }

  // Decodes `member` from its packed bytes into `out` (resized to the
  // member's size) and checks its CRC-32. On failure `out` is emptied.
  AceStatus DecodeMember(const AceMember& member, const std::uint8_t* packed, std::size_t packed_size,
                         std::vector<std::uint8_t>& out);

 private:
  AceStatus DecodeLz77(AceBitReader& bits, std::size_t size, std::vector<std::uint8_t>& out);
  AceStatus DecodeBlocked(AceBitReader& bits, std::size_t size, std::vector<std::uint8_t>& out);

  AceLz77 lz_;
};

// Reads member `index` of `directory` from `source` into `out`; in a solid
// archive the members before it are decoded first (and checked) to rebuild
// the dictionary.
AceStatus ReadAceMember(const AceSource& source, const AceDirectory& directory, std::size_t index,
                        std::vector<std::uint8_t>& out);

}  // namespace folivant::ace
