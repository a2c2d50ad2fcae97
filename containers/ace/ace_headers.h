#pragma once
// The block headers of an ACE archive: the archive header (found at the
// start of the file or, behind a self-extracting stub, within its first
// 128 KiB) and one file header per member, each checked against its
// CRC-16 (the low half of the ACE CRC-32 over the header's bytes from its
// type on). Recovery records and other blocks are stepped over.
//
// Every member is listed, however many there are. Nothing in a header is
// trusted: every size is checked against the header and the file before it
// is used, and a header or member data that runs past the end of the file
// makes the whole directory unusable (a cut-short archive is an error, not
// a shorter listing).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "containers/ace/ace_status.h"

namespace folivant::ace {

// The ACE CRC-32: the reflected CRC-32 register (preset 0xFFFFFFFF) without
// the final complement. Headers keep its low 16 bits.
std::uint32_t AceCrc32(const std::uint8_t* data, std::size_t size, std::uint32_t reg = 0xFFFFFFFFu);

inline constexpr std::uint16_t kAceFlagAddSize = 0x0001;
inline constexpr std::uint16_t kAceFlagComment = 0x0002;
inline constexpr std::uint16_t kAceFlag64Bit = 0x0004;
inline constexpr std::uint16_t kAceFlagContinuedFromPrevious = 0x1000;
inline constexpr std::uint16_t kAceFlagContinuedInNext = 0x2000;
inline constexpr std::uint16_t kAceFlagPassword = 0x4000;
inline constexpr std::uint16_t kAceFlagSolid = 0x8000;  // archive header: the members share one dictionary
inline constexpr std::uint32_t kAceAttributeFolder = 0x10;

enum class AceMethod : std::uint8_t { Stored = 0, Lz77 = 1, Blocked = 2 };

struct AceMember {
  std::string raw_name;           // the stored bytes, cut at the first NUL
  std::uint16_t flags = 0;        // header flags (0x4000 encrypted)
  std::uint64_t packed_size = 0;
  std::uint64_t original_size = 0;
  std::uint32_t dos_date_time = 0;
  std::uint32_t attributes = 0;
  std::uint32_t crc32 = 0;        // ACE CRC-32 of the content
  std::uint8_t method = 0;        // AceMethod, or another value for an unknown one
  std::uint8_t quality = 0;
  std::uint16_t parameters = 0;   // low 4 bits: dictionary size 2^(10 + n)
  std::uint64_t data_offset = 0;  // where the packed data starts in the file

  bool encrypted() const { return (flags & kAceFlagPassword) != 0; }
  bool folder() const { return (attributes & kAceAttributeFolder) != 0; }
  bool split() const { return (flags & (kAceFlagContinuedFromPrevious | kAceFlagContinuedInNext)) != 0; }
};

struct AceDirectory {
  AceStatus status = AceStatus::Ok;
  // The errno value of a read of the file that failed while the headers
  // were read (a disk or a share that fails past the file's first bytes),
  // or 0: `status` then tells only where the reading stopped.
  int read_error = 0;
  bool solid = false;
  bool multivolume = false;
  std::vector<AceMember> members;  // in archive order
};

// Random access to the archive's bytes.
class AceSource {
 public:
  virtual ~AceSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly `size` bytes at `offset`; false when that is not possible.
  virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const = 0;
};

class AceMemorySource : public AceSource {
 public:
  AceMemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

class AceFileSource : public AceSource {
 public:
  explicit AceFileSource(const std::string& path);
  ~AceFileSource() override;
  AceFileSource(const AceFileSource&) = delete;
  AceFileSource& operator=(const AceFileSource&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const override;

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
  std::string path_;
};

// Reads every header of the archive. On any failure `status` says why and
// `members` holds nothing.
AceDirectory ReadAceDirectory(const AceSource& source);

// The member's name for the program: the stored bytes read as Windows-1252,
// folders separated by "/".
std::string AceMemberName(const AceMember& member);

}  // namespace folivant::ace
