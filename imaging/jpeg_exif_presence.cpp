#include "imaging/jpeg_exif_presence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/unique_fd.h"

namespace folivant {
namespace {

// Segments before the first scan in real files number a few dozen; a file
// with more is left to the metadata library rather than walked here.
constexpr int kMostSegments = 512;

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kTem = 0x01;
constexpr char kExifIdentifier[6] = {'E', 'x', 'i', 'f', '\0', '\0'};

// Reads exactly `size` bytes at `offset`.
bool ReadAt(int fd, std::uint64_t offset, void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool StandsAlone(std::uint8_t marker) { return marker == kTem || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

bool JpegSurelyWithoutExif(const std::string& path) {
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.ok()) return false;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto file_size = static_cast<std::uint64_t>(st.st_size);

  std::array<unsigned char, 2> start;
  if (!ReadAt(fd.get(), 0, start.data(), start.size())) return false;
  if (start[0] != kMarkerPrefix || start[1] != kStartOfImage) return false;

  std::uint64_t offset = 2;
  for (int segment = 0; segment < kMostSegments; ++segment) {
    // A marker, its length and the first bytes of its data.
    std::array<unsigned char, 4 + sizeof kExifIdentifier> head;
    if (offset + 2 > file_size || !ReadAt(fd.get(), offset, head.data(), 2)) return false;
    if (head[0] != kMarkerPrefix) return false;
    const std::uint8_t marker = head[1];
    if (marker == kStartOfScan || marker == kEndOfImage) return true;
    if (marker == kMarkerPrefix || marker == 0x00 || marker == kStartOfImage) return false;
    if (StandsAlone(marker)) {
      offset += 2;
      continue;
    }
    if (offset + 4 > file_size || !ReadAt(fd.get(), offset + 2, head.data() + 2, 2)) return false;
    const std::uint32_t length = (std::uint32_t{head[2]} << 8) | head[3];
    if (length < 2 || offset + 2 + length > file_size) return false;
    // An APP1 segment too short to hold the identifier is one the library
    // may call damaged: it decides.
    if (marker == kApp1 && length < 2 + sizeof kExifIdentifier) return false;
    if (marker == kApp1) {
      if (!ReadAt(fd.get(), offset + 4, head.data() + 4, sizeof kExifIdentifier)) return false;
      if (std::memcmp(head.data() + 4, kExifIdentifier, sizeof kExifIdentifier) == 0) return false;
    }
    offset += 2 + length;
  }
  return false;
}

}  // namespace folivant
