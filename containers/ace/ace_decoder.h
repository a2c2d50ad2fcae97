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

// The largest member decoded, in original and in packed bytes: a member is
// decoded whole in memory, so one that declares more is refused
// (BeyondLimit) before its data are read. 1 GiB holds any page the picture
// decoder takes (its largest picture is 1 GiB of pixels).
inline constexpr std::uint64_t kAceMemberSizeLimit = std::uint64_t{1} << 30;

// The most output `packed_size` bytes of compressed data can give: every
// symbol takes at least one bit and gives at most 259 bytes.
std::uint64_t AceMaxOutput(std::uint64_t packed_size);

class AceDecoder {
 public:
  // Forgets the shared dictionary (before the first member, and before every
  // member of an archive that is not solid).
  void Reset() { lz_.Reset(); }

  // Between members: gives back what the window holds beyond the history a
  // later member can reach (AceLz77::ReleaseSpare).
  void ReleaseSpare() { lz_.ReleaseSpare(); }

  // Decodes `member` from its packed bytes into `out` (resized to the
  // member's size) and checks its CRC-32. On failure `out` is emptied.
  AceStatus DecodeMember(const AceMember& member, const std::uint8_t* packed, std::size_t packed_size,
                         std::vector<std::uint8_t>& out);

 private:
  AceStatus DecodeLz77(AceBitReader& bits, std::size_t size, std::vector<std::uint8_t>& out);
  AceStatus DecodeBlocked(AceBitReader& bits, std::size_t size, std::vector<std::uint8_t>& out);

  AceLz77 lz_;
};

// Reads members of one archive through one decoder that is kept between
// reads. In a solid archive every member continues the dictionary of the
// ones before it: reading a member after the last one read decodes only
// the members between them (each checked); reading one at or before it
// starts again from the first member. Between reads the decoder keeps its
// dictionary window and nothing else, no member's content. In an archive
// that is not solid each member is decoded on its own and nothing is kept.
// `source` and `directory` must outlive the reader.
class AceMemberReader {
 public:
  AceMemberReader(const AceSource& source, const AceDirectory& directory)
      : source_(source), directory_(directory) {}
  AceMemberReader(const AceMemberReader&) = delete;
  AceMemberReader& operator=(const AceMemberReader&) = delete;

  // Member `index` into `out` (emptied on failure). A failure leaves
  // nothing kept: the next read starts from the first member.
  AceStatus Read(std::size_t index, std::vector<std::uint8_t>& out);

  // How often decoding started from the first member of a solid archive.
  std::size_t starts() const { return starts_; }
  // Members decoded, in all reads.
  std::size_t decoded() const { return decoded_; }

 private:
  AceStatus DecodeOne(AceDecoder& decoder, std::size_t index, std::vector<std::uint8_t>& packed,
                      std::vector<std::uint8_t>& out);

  const AceSource& source_;
  const AceDirectory& directory_;
  AceDecoder decoder_;
  std::size_t next_ = 0;  // the kept dictionary follows members [0, next_); 0: nothing kept
  std::size_t starts_ = 0;
  std::size_t decoded_ = 0;
};

// Reads member `index` of `directory` from `source` into `out` with a fresh
// reader: in a solid archive the members before it are decoded first (and
// checked) to rebuild the dictionary.
AceStatus ReadAceMember(const AceSource& source, const AceDirectory& directory, std::size_t index,
                        std::vector<std::uint8_t>& out);

}  // namespace folivant::ace
