// Reading the block headers of an ACE archive.
//
// How it is fast: one read of the 4-byte block start and one of the rest of
// the header per block, and the packed data is stepped over, never read;
// the CRC-16 uses the shared table-driven CRC-32 register.
//
// Input checks, all explicit: a header shorter than its fixed fields, a
// name or comment longer than the header, a size field whose 64-bit flag
// does not match the block type, a file header without its data size, a
// second archive header, data running past the end of the file, and a
// header whose CRC-16 does not match are each an error.
#include "containers/ace/ace_headers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "containers/zip/crc32.h"
#include "containers/zip/zip_reader.h"
#include "platform/background_close.h"
#include "platform/fs_fault.h"
#include "platform/read_failure.h"
#include "platform/regular_file.h"

namespace folivant::ace {
namespace {

constexpr std::uint8_t kMainHeader = 0;
constexpr std::uint8_t kFileHeader32 = 1;
constexpr std::uint8_t kFileHeader64 = 3;
constexpr char kSignature[] = "**ACE**";
constexpr std::uint64_t kSearchedBytes = 0x20000;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t Le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// One block: its header bytes from the type on, and where it ends.
struct Block {
  AceStatus status = AceStatus::Ok;
  std::vector<std::uint8_t> header;
  std::uint64_t header_end = 0;
};

Block ReadBlock(const AceSource& source, std::uint64_t offset) {
  Block block;
  std::uint8_t start[4];
  if (offset + 4 > source.Size() || !source.ReadAt(offset, start, 4)) {
    block.status = AceStatus::Truncated;
    return block;
  }
  const std::uint16_t crc = Le16(start);
  const std::uint16_t size = Le16(start + 2);
  if (size < 3) {
    block.status = AceStatus::BadHeader;
    return block;
  }
  block.header.resize(size);
  if (offset + 4 + size > source.Size() || !source.ReadAt(offset + 4, block.header.data(), size)) {
    block.status = AceStatus::Truncated;
    return block;
  }
  if ((AceCrc32(block.header.data(), size) & 0xFFFFu) != crc) {
    block.status = AceStatus::BadHeaderCrc;
    return block;
  }
  block.header_end = offset + 4 + size;
  return block;
}

// The archive header at `offset`: true when it is one and its CRC matches.
bool ReadMainHeader(const AceSource& source, std::uint64_t offset, AceDirectory& directory, std::uint64_t& end) {
  const Block block = ReadBlock(source, offset);
  if (block.status != AceStatus::Ok) return false;
  const std::vector<std::uint8_t>& h = block.header;
  if (h[0] != kMainHeader || h.size() < 10 + 16 || std::memcmp(h.data() + 3, kSignature, 7) != 0) return false;
  const std::uint16_t flags = Le16(h.data() + 1);
  if (flags & kAceFlagAddSize) return false;
  directory.solid = (flags & kAceFlagSolid) != 0;
  directory.multivolume = (flags & 0x0800) != 0;
  end = block.header_end;
  return true;
}

// Finds the archive header: at the start, else behind a stub within the
// first 128 KiB (the signature stands 7 bytes into the header).
bool FindMainHeader(const AceSource& source, AceDirectory& directory, std::uint64_t& end) {
  if (ReadMainHeader(source, 0, directory, end)) return true;
  const std::size_t searched = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), kSearchedBytes));
  std::vector<std::uint8_t> head(searched);
  if (searched == 0 || !source.ReadAt(0, head.data(), searched)) return false;
  for (std::size_t at = 8; at + 7 <= searched; ++at) {
    if (std::memcmp(head.data() + at, kSignature, 7) == 0 && ReadMainHeader(source, at - 7, directory, end)) {
      return true;
    }
  }
  return false;
}

AceStatus ParseFileHeader(const std::vector<std::uint8_t>& h, std::uint64_t header_end, AceMember& member,
                          std::uint64_t& data_size) {
  const std::uint8_t type = h[0];
  member.flags = Le16(h.data() + 1);
  if (!(member.flags & kAceFlagAddSize)) return AceStatus::BadHeader;
  std::size_t at = 3;
  const bool wide = (member.flags & kAceFlag64Bit) != 0;
  if (wide != (type == kFileHeader64)) return AceStatus::BadHeader;
  const std::size_t sizes = wide ? 16 : 8;
  if (h.size() < at + sizes + 20) return AceStatus::BadHeader;
  member.packed_size = wide ? Le64(h.data() + at) : Le32(h.data() + at);
  member.original_size = wide ? Le64(h.data() + at + 8) : Le32(h.data() + at + 4);
  at += sizes;
  member.dos_date_time = Le32(h.data() + at);
  member.attributes = Le32(h.data() + at + 4);
  member.crc32 = Le32(h.data() + at + 8);
  member.method = h[at + 12];
  member.quality = h[at + 13];
  member.parameters = Le16(h.data() + at + 14);
  const std::uint16_t name_size = Le16(h.data() + at + 18);
  at += 20;
  if (name_size > h.size() - at) return AceStatus::BadHeader;
  member.raw_name.assign(reinterpret_cast<const char*>(h.data() + at), name_size);
  const std::size_t nul = member.raw_name.find('\0');
  if (nul != std::string::npos) member.raw_name.resize(nul);
  at += name_size;
  if (member.flags & kAceFlagComment) {
    if (h.size() - at < 2) return AceStatus::BadHeader;
    const std::uint16_t comment_size = Le16(h.data() + at);
    if (comment_size > h.size() - at - 2) return AceStatus::BadHeader;
  }
  member.data_offset = header_end;
  data_size = member.packed_size;
  return AceStatus::Ok;
}

}  // namespace

std::uint32_t AceCrc32(const std::uint8_t* data, std::size_t size, std::uint32_t reg) {
  return zip::Crc32UpdateRegister(reg, data, size);
}

bool AceMemorySource::ReadAt(std::uint64_t offset, void* out, std::size_t size) const {
  if (offset > size_ || size > size_ - offset) return false;
  if (size > 0) std::memcpy(out, data_ + offset, size);
  return true;
}

AceFileSource::AceFileSource(const std::string& path) : path_(path) {
  // Never waits on a named pipe or a device: only regular files open.
  platform::UniqueFd fd = platform::OpenRegularFile(path);
  if (!fd.ok()) return;
  file_ = ::fdopen(fd.get(), "rb");
  if (file_ == nullptr) return;
  fd.release();  // the stream owns it now
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    platform::CloseInBackground(file_);
    file_ = nullptr;
    return;
  }
  const long end = std::ftell(file_);
  if (end < 0) {
    platform::CloseInBackground(file_);
    file_ = nullptr;
    return;
  }
  size_ = static_cast<std::uint64_t>(end);
}

// Closed away from the thread that lets go of the file: a share gone away
// may hold the close, and whoever lets go of a reader (the interface
// thread, or a worker whose page is awaited) must not wait for it.
AceFileSource::~AceFileSource() { platform::CloseInBackground(file_); }

bool AceFileSource::ReadAt(std::uint64_t offset, void* out, std::size_t size) const {
  if (file_ == nullptr || offset > size_ || size > size_ - offset) return false;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return false;
  // A failed read is noted for whoever watches (read_failure.h).
  if (const int fault = platform::CheckFsReadFault(path_, offset, size)) {
    platform::NoteReadFailure(fault);
    return false;
  }
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  errno = 0;
  if (std::fread(out, 1, size, file_) == size) return true;
  if (std::ferror(file_) != 0) {
    platform::NoteReadFailure(errno);
    std::clearerr(file_);
  }
  return false;
}

namespace {
AceDirectory ReadDirectory(const AceSource& source) {
  AceDirectory directory;
  std::uint64_t offset = 0;
  if (!FindMainHeader(source, directory, offset)) {
    directory.status = AceStatus::NotAce;
    return directory;
  }
  while (offset < source.Size()) {
    const Block block = ReadBlock(source, offset);
    if (block.status != AceStatus::Ok) {
      directory.status = block.status;
      directory.members.clear();
      return directory;
    }
    const std::vector<std::uint8_t>& h = block.header;
    std::uint64_t data_size = 0;
    if (h[0] == kFileHeader32 || h[0] == kFileHeader64) {
      AceMember member;
      const AceStatus status = ParseFileHeader(h, block.header_end, member, data_size);
      if (status != AceStatus::Ok) {
        directory.status = status;
        directory.members.clear();
        return directory;
      }
      directory.members.push_back(std::move(member));
    } else if (h[0] == kMainHeader) {
      directory.status = AceStatus::BadHeader;
      directory.members.clear();
      return directory;
    } else {
      // Recovery records and blocks of later versions: stepped over by
      // their data size.
      const std::uint16_t flags = Le16(h.data() + 1);
      if (flags & kAceFlagAddSize) {
        const bool wide = (flags & kAceFlag64Bit) != 0;
        if (h.size() < 3u + (wide ? 8u : 4u)) {
          directory.status = AceStatus::BadHeader;
          directory.members.clear();
          return directory;
        }
        data_size = wide ? Le64(h.data() + 3) : Le32(h.data() + 3);
      }
    }
    if (data_size > source.Size() - block.header_end) {
      directory.status = AceStatus::Truncated;
      directory.members.clear();
      return directory;
    }
    offset = block.header_end + data_size;
  }
  return directory;
}
}  // namespace

AceDirectory ReadAceDirectory(const AceSource& source) {
  const platform::ReadFailureWatch watch;
  AceDirectory directory = ReadDirectory(source);
  directory.read_error = watch.error();
  return directory;
}

std::string AceMemberName(const AceMember& member) {
  std::string name = zip::DecodeEntryText(member.raw_name, false);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace folivant::ace
