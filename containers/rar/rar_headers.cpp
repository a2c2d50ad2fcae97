#include "containers/rar/rar_headers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "containers/rar/rar5_cursor.h"
#include "containers/zip/crc32.h"
#include "platform/background_close.h"
#include "platform/fs_fault.h"
#include "platform/read_failure.h"
#include "platform/regular_file.h"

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

// A failed read is noted for whoever watches (read_failure.h).
class FileSource : public ByteSource {
 public:
  FileSource(int fd, std::uint64_t size, const std::string& path) : fd_(fd), size_(size), path_(path) {}
  std::uint64_t Size() const override { return size_; }
  bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override {
    if (offset > size_ || n > size_ - offset) return false;
    std::size_t done = 0;
    while (done < n) {
      if (const int fault = platform::CheckFsReadFault(path_, offset + done, n - done)) {
        platform::NoteReadFailure(fault);
        return false;
      }
      const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) platform::NoteReadFailure(errno);
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
  const std::string& path_;
};

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint64_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(p[0]) | (static_cast<std::uint64_t>(p[1]) << 8) |
         (static_cast<std::uint64_t>(p[2]) << 16) | (static_cast<std::uint64_t>(p[3]) << 24);
}


// --- names and entry types as the archive reader gives them --------------

// Whether Unicode normalisation (NFC, which the archive reader applies to
// the Unicode names of the old layout) leaves `c` and its neighbours as
// they are: no combining mark, nothing that composes with what comes
// before it and nothing with a canonical mapping of its own. The blocks
// here are Latin, Cyrillic, the kana, CJK ideographs, Hangul syllables,
// full-width forms and pictographs; a name with anything else is left to
// the reader.
bool NormalisationStable(char32_t c) {
  return c < 0x0300 || (c >= 0x0400 && c <= 0x0482) || (c >= 0x048A && c <= 0x052F) ||
         (c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x3096) || (c >= 0x309B && c <= 0x30FF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF01 && c <= 0xFF60) ||
         (c >= 0x1F300 && c <= 0x1FAFF);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The code points of well-formed UTF-8 (no surrogates, nothing above
// U+10FFFF, shortest forms only); nullopt for anything else.
std::optional<std::u32string> DecodeUtf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return std::nullopt;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) return std::nullopt;
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kShortest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool AllNormalisationStable(const std::u32string& text) {
  return std::all_of(text.begin(), text.end(), NormalisationStable);
}

// The Unicode form of an old-layout name: the field holds the 8-bit name,
// a zero byte, then the UTF-16 code units in a compact encoding (a high
// byte shared by the short forms, then per four units a byte of 2-bit
// codes: an 8-bit unit, a unit with the shared high byte, a full 16-bit
// unit, or a run copied from the 8-bit name). Decoded the way the archive
// reader decodes it. A damaged encoding can make the reader read past the
// field: the `readable` bytes from `field` on (the rest of the header) are
// read as it reads them; beyond them `sure` is cleared.
std::u16string DecodeRar4UnicodeName(const std::uint8_t* field, std::size_t size, std::size_t readable,
                                     bool& sure) {
  auto at = [&](std::size_t i) -> std::uint8_t {
    if (i < readable) return field[i];
    sure = false;
    return 0;
  };
  std::u16string units;
  std::size_t offset = strnlen(reinterpret_cast<const char*>(field), size) + 1;
  const std::uint8_t high_byte = at(offset++);
  int flag_bits = 0;
  std::uint8_t flags = 0;
  while (offset < size && units.size() < size) {
    if (flag_bits == 0) {
      flags = at(offset++);
      flag_bits = 8;
    }
    flag_bits -= 2;
    switch ((flags >> flag_bits) & 3) {
      case 0: units.push_back(at(offset++)); break;
      case 1: units.push_back(static_cast<char16_t>((high_byte << 8) | at(offset++))); break;
      case 2:
        units.push_back(static_cast<char16_t>(at(offset) | (at(offset + 1) << 8)));
        offset += 2;
        break;
      default: {
        int length = at(offset++);
        std::uint8_t add = 0, high = 0;
        if (length & 0x80) {
          add = at(offset++);
          high = high_byte;
        }
        for (length = (length & 0x7F) + 2; length > 0 && units.size() < size; --length) {
          const std::uint8_t low = static_cast<std::uint8_t>(at(units.size()) + add);
          units.push_back(static_cast<char16_t>((high << 8) | low));
        }
      }
    }
  }
  return units;
}

// The name of an old-layout file header as the archive reader gives it;
// `sure` is cleared when the reader may give another one.
std::string Rar4Name(const std::uint8_t* field, std::size_t size, std::size_t readable, bool unicode_flag,
                     bool& sure) {
  const std::size_t narrow = strnlen(reinterpret_cast<const char*>(field), size);
  std::string name(reinterpret_cast<const char*>(field), narrow);
  if (unicode_flag && narrow != size) {
    // The UTF-16 form, up to its first zero unit, backslashes turned.
    std::u32string text;
    const std::u16string units = DecodeRar4UnicodeName(field, size, readable, sure);
    for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
      char32_t c = units[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        sure = false;  // a lone surrogate: the reader's conversion fails
      }
      text.push_back(c == U'\\' ? U'/' : c);
    }
    if (!AllNormalisationStable(text)) sure = false;
    name.clear();
    for (char32_t c : text) AppendUtf8(name, c);
    return name;
  }
  std::replace(name.begin(), name.end(), '\\', '/');
  if (unicode_flag) {
    // Flagged Unicode without a second form: the name is UTF-8, normalised.
    const std::optional<std::u32string> text = DecodeUtf8(name);
    if (!text || !AllNormalisationStable(*text)) sure = false;
  } else {
    // 8-bit text is handed out as stored, except that the reader joins
    // surrogate halves encoded one by one (a lead byte 0xED, then 0xA0 or
    // above).
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
      if (static_cast<std::uint8_t>(name[i]) == 0xED && static_cast<std::uint8_t>(name[i + 1]) >= 0xA0) sure = false;
    }
  }
  return name;
}

// Whether a mode of a Unix host is a regular file's; folders, links and
// other special files are not.
bool UnixModeIsRegularFile(std::uint64_t mode) { return (mode & 0170000) == 0100000; }

// The Windows attribute of folders.
constexpr std::uint64_t kWindowsFolderAttribute = 0x10;

// --- the 1.5–4.x layout ---------------------------------------------------

constexpr std::uint8_t kRar4MainHead = 0x73;
constexpr std::uint8_t kRar4FileHead = 0x74;
constexpr std::uint8_t kRar4EndHead = 0x7B;
constexpr std::uint32_t kRar4LongBlock = 0x8000;
constexpr std::uint32_t kRar4MainPassword = 0x0080;
constexpr std::uint32_t kRar4FileEncrypted = 0x0004;
constexpr std::uint32_t kRar4FileLarge = 0x0100;
constexpr std::uint32_t kRar4FileDirectoryMask = 0x00E0;
constexpr std::uint8_t kRar4MarkHead = 0x72;
constexpr std::uint8_t kRar4ServiceHead = 0x7A;
constexpr std::uint32_t kRar4MainVolume = 0x0001 | 0x0100;
constexpr std::uint32_t kRar4FileSplit = 0x0001 | 0x0002;
constexpr std::uint32_t kRar4FileSolid = 0x0010;
constexpr std::uint32_t kRar4FileUnicodeName = 0x0200;
constexpr std::uint8_t kRar4HostWindowsLast = 2;  // MS-DOS, OS/2, Windows
constexpr std::uint8_t kRar4HostUnixLast = 5;     // Unix, Mac OS, BeOS

// The header checksum of the old layout: the low half of the CRC-32 of the
// header after its checksum field.
bool Rar4HeaderChecksumMatches(const std::vector<std::uint8_t>& head) {
  return (zip::Crc32(head.data() + 2, head.size() - 2) & 0xFFFF) == Le16(head.data());
}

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
    if ((type == kRar4MainHead || type == kRar4FileHead || type == kRar4ServiceHead) &&
        !(type == kRar4MainHead && (flags & kRar4MainPassword)) && !Rar4HeaderChecksumMatches(head)) {
      scan.damaged = true;
      return;
    }
    // Volumes, and header types the layout does not have, are refused by
    // the archive reader.
    if (type < kRar4MarkHead || type > kRar4EndHead || type == kRar4MarkHead ||
        (type == kRar4MainHead && (flags & kRar4MainVolume))) {
      scan.reader_may_differ = true;
    }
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
      bool sure = true;
      file.name = Rar4Name(head.data() + name_at, name_size, head_size - name_at,
                           (flags & kRar4FileUnicodeName) != 0, sure);
      // Entries split over volumes, and the entries of a solid archive
      // after its first, are refused by the archive reader.
      if (!sure || (flags & (kRar4FileSplit | kRar4FileSolid))) scan.reader_may_differ = true;
      file.encrypted = (flags & kRar4FileEncrypted) != 0;
      file.folder = (flags & kRar4FileDirectoryMask) == kRar4FileDirectoryMask;
      // Host system and attributes: the attributes are a Windows host's
      // attribute bits, or a Unix host's mode.
      const std::uint8_t host = head[7 + 4 + 4];
      const std::uint64_t attributes = Le32(head.data() + kNameSizeAt + 2);
      if (host <= kRar4HostWindowsLast) {
        file.plain_file = !file.folder && (attributes & kWindowsFolderAttribute) == 0;
      } else if (host <= kRar4HostUnixLast) {
        file.plain_file = !file.folder && UnixModeIsRegularFile(attributes);
      } else {
        file.plain_file = false;
        scan.reader_may_differ = true;
      }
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
constexpr std::uint64_t kRar5ExtraRedirection = 5;
constexpr std::uint64_t kRar5MainHead = 1;
constexpr std::uint64_t kRar5ServiceHead = 3;
constexpr std::uint64_t kRar5SkipIfUnknown = 0x04;
constexpr std::uint64_t kRar5SplitMask = 0x08 | 0x10;  // continued from / in the next volume
constexpr std::uint64_t kRar5MainVolume = 0x01;
constexpr std::uint64_t kRar5HostWindows = 0;
constexpr std::uint64_t kRar5HostUnix = 1;
// The longest name and the largest dictionary the archive reader accepts.
constexpr std::uint64_t kRar5ReaderLongestName = 2048 * 4;
constexpr std::uint64_t kRar5ReaderLargestDictionaryShift = 9;  // 128 KiB << 9 = 64 MiB

using Cursor = Rar5Cursor;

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
    // The header's CRC-32 covers its size field and the header.
    std::uint8_t stored_crc[4];
    std::uint8_t size_bytes[3];
    if (!src.Read(pos, 4, stored_crc) || !src.Read(pos + 4, size_field->second, size_bytes)) {
      scan.damaged = true;
      return;
    }
    const std::uint32_t crc_register = zip::Crc32UpdateRegister(0xFFFFFFFFu, size_bytes, size_field->second);
    if (~zip::Crc32UpdateRegister(crc_register, head.data(), head_size) != Le32(stored_crc)) {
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
    // Volumes, entries split over volumes and header types that must not
    // be skipped are refused by the archive reader.
    if ((*type == kRar5FileHead && (*flags & kRar5SplitMask)) ||
        (*type > kRar5EndHead && !(*flags & kRar5SkipIfUnknown)) || *type == 0) {
      scan.reader_may_differ = true;
    }
    if (*type == kRar5MainHead) {
      Cursor archive_flags(head.data() + cursor.at(), cursor.left() - static_cast<std::size_t>(*extra_size));
      const std::optional<std::uint64_t> main_flags = archive_flags.Number();
      if (main_flags && (*main_flags & kRar5MainVolume)) scan.reader_may_differ = true;
    }
    if (*type == kRar5ServiceHead) {
      // Comments, quick-open data and the like: no entry.
    } else if (*type == kRar5FileHead) {
      const std::size_t extra_at = head_size - static_cast<std::size_t>(*extra_size);
      Cursor body(head.data() + cursor.at(), extra_at - cursor.at());
      const std::optional<std::uint64_t> file_flags = body.Number();
      const std::optional<std::uint64_t> unpacked_size = file_flags ? body.Number() : std::nullopt;
      const std::optional<std::uint64_t> attributes = unpacked_size ? body.Number() : std::nullopt;
      bool ok = attributes.has_value();
      if (ok && (*file_flags & kRar5FileHasTime)) ok = body.Skip(4);
      std::optional<std::uint32_t> crc;
      if (ok && (*file_flags & kRar5FileHasCrc)) {
        const std::size_t crc_at = cursor.at() + body.at();
        ok = body.Skip(4);
        if (ok) crc = static_cast<std::uint32_t>(Le32(head.data() + crc_at));
      }
      const std::optional<std::uint64_t> compression = ok ? body.Number() : std::nullopt;
      const std::optional<std::uint64_t> host = compression ? body.Number() : std::nullopt;
      ok = host.has_value();
      const std::optional<std::uint64_t> name_size = ok ? body.Number() : std::nullopt;
      if (!name_size || *name_size > body.left()) {
        scan.damaged = true;
        return;
      }
      RarFileHeader file;
      // The reader takes the name up to its first zero byte.
      const char* name = reinterpret_cast<const char*>(head.data() + cursor.at() + body.at());
      file.name.assign(name, strnlen(name, static_cast<std::size_t>(*name_size)));
      file.folder = (*file_flags & kRar5FileIsFolder) != 0;
      const std::uint8_t* extra = head.data() + extra_at;
      const auto extra_bytes = static_cast<std::size_t>(*extra_size);
      const bool redirection = HasRar5ExtraRecord(extra, extra_bytes, kRar5ExtraRedirection);
      if (*host == kRar5HostWindows) {
        file.plain_file = !file.folder && !redirection && (*attributes & kWindowsFolderAttribute) == 0;
      } else {
        file.plain_file = !file.folder && !redirection && UnixModeIsRegularFile(*attributes);
      }
      if ((*host != kRar5HostWindows && *host != kRar5HostUnix) || *name_size > kRar5ReaderLongestName ||
          ((*compression >> 10) & 0x0F) > kRar5ReaderLargestDictionaryShift) {
        scan.reader_may_differ = true;
      }
      file.unpacked_size = *unpacked_size;
      file.crc32 = crc;
      file.encrypted = HasRar5ExtraRecord(extra, extra_bytes, kRar5ExtraEncryption);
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
  // Never waits on a named pipe or a device: only regular files open.
  const int fd = platform::OpenRegularFile(path).release();
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    platform::CloseInBackground(fd);
    RarHeaderScan scan;
    scan.unreadable = true;
    return scan;
  }
  const platform::ReadFailureWatch watch;
  RarHeaderScan scan = Scan(FileSource(fd, static_cast<std::uint64_t>(st.st_size), path));
  scan.read_error = watch.error();
  // The walk is done: whoever waits for it does not wait for the close too,
  // which a share gone away may hold.
  platform::CloseInBackground(fd);
  return scan;
}

}  // namespace folivant::rar
