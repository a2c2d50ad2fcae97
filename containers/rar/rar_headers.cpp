#include "containers/rar/rar_headers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace folivant::rar {
namespace {

constexpr std::uint8_t kRar4Signature[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr std::uint8_t kRar5Signature[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};

// The largest header either layout can hold: 64 KiB in the old layout, and
// 2 MiB by the 5.0 layout's own rule.
constexpr std::uint64_t kLargestHeader = 2u * 1024 * 1024;

// Random access to the archive's bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly `n` bytes at `offset`; false when they are not there.
  virtual bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override {
    if (offset > size_ || n > size_ - offset) return false;
    if (n > 0) std::memcpy(out, bytes_ + offset, n);
    return true;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
};

class FileSource : public ByteSource {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override {
    if (offset > size_ || n > size_ - offset) return false;
    std::size_t done = 0;
    while (done < n) {
      const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint64_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(p[0]) | (static_cast<std::uint64_t>(p[1]) << 8) |
         (static_cast<std::uint64_t>(p[2]) << 16) | (static_cast<std::uint64_t>(p[3]) << 24);
}

// --- the 1.5–4.x layout ---------------------------------------------------

constexpr std::uint8_t kRar4MainHead = 0x73;
constexpr std::uint8_t kRar4FileHead = 0x74;
constexpr std::uint8_t kRar4EndHead = 0x7B;
constexpr std::uint32_t kRar4LongBlock = 0x8000;
constexpr std::uint32_t kRar4MainPassword = 0x0080;
constexpr std::uint32_t kRar4FileEncrypted = 0x0004;
constexpr std::uint32_t kRar4FileLarge = 0x0100;
constexpr std::uint32_t kRar4FileDirectoryMask = 0x00E0;

void ScanRar4(const ByteSource& src, RarHeaderScan& scan) {
  std::uint64_t pos = sizeof(kRar4Signature);
  std::vector<std::uint8_t> head;
  while (pos < src.Size()) {
    std::uint8_t fixed[7];
    if (!src.Read(pos, sizeof fixed, fixed)) break;  // trailing bytes after the last block
    const std::uint8_t type = fixed[2];
    const std::uint32_t flags = Le16(fixed + 3);
    const std::uint32_t head_size = Le16(fixed + 5);
    if (head_size < sizeof fixed) {
      scan.damaged = true;
      return;
    }
    head.resize(head_size);
    if (!src.Read(pos, head_size, head.data())) {
      scan.damaged = true;
      return;
    }
    std::uint64_t data_size = 0;
    if (type == kRar4MainHead) {
      if (flags & kRar4MainPassword) {
        // Every later header is encrypted: the walk cannot go on.
        scan.headers_encrypted = true;
        return;
      }
    } else if (type == kRar4FileHead) {
      // Packed size, unpacked size, host, CRC, time, version, method, name
      // size, attributes, [high sizes], name.
      constexpr std::size_t kNameSizeAt = 7 + 4 + 4 + 1 + 4 + 4 + 1 + 1;
      std::size_t name_at = kNameSizeAt + 2 + 4;
      if (head_size < name_at) {
        scan.damaged = true;
        return;
      }
      data_size = Le32(head.data() + 7);
      if (flags & kRar4FileLarge) {
        if (head_size < name_at + 8) {
          scan.damaged = true;
          return;
        }
        data_size |= Le32(head.data() + name_at) << 32;
        name_at += 8;
      }
      const std::size_t name_size = Le16(head.data() + kNameSizeAt);
      if (name_size > head_size - name_at) {
        scan.damaged = true;
        return;
      }
      RarFileHeader file;
      // A Unicode name follows the 8-bit one after a NUL; the 8-bit one is
      // what is kept here.
      const char* name = reinterpret_cast<const char*>(head.data() + name_at);
      file.name.assign(name, strnlen(name, name_size));
      file.encrypted = (flags & kRar4FileEncrypted) != 0;
      file.folder = (flags & kRar4FileDirectoryMask) == kRar4FileDirectoryMask;
      file.unpacked_size = Le32(head.data() + 7 + 4);
      if (flags & kRar4FileLarge) file.unpacked_size |= Le32(head.data() + kNameSizeAt + 2 + 4 + 4) << 32;
      file.crc32 = static_cast<std::uint32_t>(Le32(head.data() + 7 + 4 + 4 + 1));
      scan.files.push_back(std::move(file));
    } else if (type == kRar4EndHead) {
      return;
    } else if (flags & kRar4LongBlock) {
      if (head_size < 11) {
        scan.damaged = true;
        return;
      }
      data_size = Le32(head.data() + 7);
    }
    const std::uint64_t next = pos + head_size + data_size;
    if (next > src.Size()) {
      scan.damaged = true;
      return;
    }
    pos = next;
  }
}

// --- the 5.0 layout -------------------------------------------------------

constexpr std::uint64_t kRar5FileHead = 2;
constexpr std::uint64_t kRar5EncryptionHead = 4;
constexpr std::uint64_t kRar5EndHead = 5;
constexpr std::uint64_t kRar5HasExtra = 0x01;
constexpr std::uint64_t kRar5HasData = 0x02;
constexpr std::uint64_t kRar5FileIsFolder = 0x01;
constexpr std::uint64_t kRar5FileHasTime = 0x02;
constexpr std::uint64_t kRar5FileHasCrc = 0x04;
constexpr std::uint64_t kRar5ExtraEncryption = 1;

// Reads the variable-length numbers of one 5.0 header.
class Cursor {
 public:
  Cursor(const std::uint8_t* p, std::size_t size) : p_(p), size_(size) {}

  std::optional<std::uint64_t> Number() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64 && at_ < size_; shift += 7) {
      const std::uint8_t byte = p_[at_++];
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
  }
  bool Skip(std::uint64_t n) {
    if (n > size_ - at_) return false;
    at_ += static_cast<std::size_t>(n);
    return true;
  }
  std::size_t at() const { return at_; }
  std::size_t left() const { return size_ - at_; }

 private:
  const std::uint8_t* p_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The size field of a 5.0 header: up to three bytes count (2 MiB).
std::optional<std::pair<std::uint64_t, std::size_t>> Rar5HeaderSize(const ByteSource& src, std::uint64_t pos) {
  std::uint8_t bytes[3] = {};
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(3, src.Size() - pos));
  if (!src.Read(pos, n, bytes)) return std::nullopt;
  Cursor cursor(bytes, n);
  const std::optional<std::uint64_t> size = cursor.Number();
  if (!size) return std::nullopt;
  return std::make_pair(*size, cursor.at());
}

// True when the extra area of a file header holds an encryption record.
bool HasEncryptionRecord(const std::uint8_t* extra, std::size_t size) {
  Cursor cursor(extra, size);
  while (cursor.left() > 0) {
    const std::optional<std::uint64_t> record_size = cursor.Number();
    if (!record_size || *record_size == 0 || *record_size > cursor.left()) return false;
    Cursor record(extra + cursor.at(), static_cast<std::size_t>(*record_size));
    const std::optional<std::uint64_t> type = record.Number();
    if (type && *type == kRar5ExtraEncryption) return true;
    cursor.Skip(*record_size);
  }
  return false;
}

void ScanRar5(const ByteSource& src, RarHeaderScan& scan) {
  std::uint64_t pos = sizeof(kRar5Signature);
  std::vector<std::uint8_t> head;
  while (pos < src.Size()) {
    if (src.Size() - pos < 5) break;  // trailing bytes after the last block
    const auto size_field = Rar5HeaderSize(src, pos + 4);
    if (!size_field || size_field->first == 0 || size_field->first > kLargestHeader) {
      scan.damaged = true;
      return;
    }
    const std::uint64_t head_at = pos + 4 + size_field->second;
    const std::size_t head_size = static_cast<std::size_t>(size_field->first);
    head.resize(head_size);
    if (!src.Read(head_at, head_size, head.data())) {
      scan.damaged = true;
      return;
    }
    Cursor cursor(head.data(), head_size);
    const std::optional<std::uint64_t> type = cursor.Number();
    const std::optional<std::uint64_t> flags = cursor.Number();
    std::optional<std::uint64_t> extra_size = 0, data_size = 0;
    if (flags && (*flags & kRar5HasExtra)) extra_size = cursor.Number();
    if (flags && (*flags & kRar5HasData)) data_size = cursor.Number();
    if (!type || !flags || !extra_size || !data_size || *extra_size > cursor.left()) {
      scan.damaged = true;
      return;
    }
    if (*type == kRar5EncryptionHead) {
      scan.headers_encrypted = true;
      return;
    }
    if (*type == kRar5EndHead) return;
    if (*type == kRar5FileHead) {
      const std::size_t extra_at = head_size - static_cast<std::size_t>(*extra_size);
      Cursor body(head.data() + cursor.at(), extra_at - cursor.at());
      const std::optional<std::uint64_t> file_flags = body.Number();
      const std::optional<std::uint64_t> unpacked_size = file_flags ? body.Number() : std::nullopt;
      bool ok = unpacked_size && body.Number();  // attributes
      if (ok && (*file_flags & kRar5FileHasTime)) ok = body.Skip(4);
      std::optional<std::uint32_t> crc;
      if (ok && (*file_flags & kRar5FileHasCrc)) {
        const std::size_t crc_at = cursor.at() + body.at();
        ok = body.Skip(4);
        if (ok) crc = static_cast<std::uint32_t>(Le32(head.data() + crc_at));
      }
      ok = ok && body.Number() && body.Number();  // compression, host system
      const std::optional<std::uint64_t> name_size = ok ? body.Number() : std::nullopt;
      if (!name_size || *name_size > body.left()) {
        scan.damaged = true;
        return;
      }
      RarFileHeader file;
      file.name.assign(reinterpret_cast<const char*>(head.data() + cursor.at() + body.at()),
                       static_cast<std::size_t>(*name_size));
      file.folder = (*file_flags & kRar5FileIsFolder) != 0;
      file.unpacked_size = *unpacked_size;
      file.crc32 = crc;
      file.encrypted = HasEncryptionRecord(head.data() + extra_at, static_cast<std::size_t>(*extra_size));
      scan.files.push_back(std::move(file));
    }
    const std::uint64_t after_head = head_at + head_size;
    if (*data_size > src.Size() - after_head) {
      scan.damaged = true;
      return;
    }
    pos = after_head + *data_size;
  }
}

RarHeaderScan Scan(const ByteSource& src) {
  RarHeaderScan scan;
  std::uint8_t start[sizeof kRar5Signature] = {};
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof start, src.Size()));
  if (!src.Read(0, n, start)) return scan;
  if (n >= sizeof kRar5Signature && std::memcmp(start, kRar5Signature, sizeof kRar5Signature) == 0) {
    scan.layout = RarLayout::kRar5;
    ScanRar5(src, scan);
  } else if (n >= sizeof kRar4Signature && std::memcmp(start, kRar4Signature, sizeof kRar4Signature) == 0) {
    scan.layout = RarLayout::kRar4;
    ScanRar4(src, scan);
  }
  return scan;
}

}  // namespace

RarHeaderScan ScanRarHeaders(const std::uint8_t* bytes, std::size_t size) {
  return Scan(MemorySource(bytes, size));
}

RarHeaderScan ScanRarFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    RarHeaderScan scan;
    scan.unreadable = true;
    return scan;
  }
  RarHeaderScan scan = Scan(FileSource(fd, static_cast<std::uint64_t>(st.st_size)));
  ::close(fd);
  return scan;
}

}  // namespace folivant::rar
