#include "containers/zip/zip_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "app/code_page.h"
#include "containers/extract_failure.h"
#include "containers/known_reads.h"
#include "containers/zip/crc32.h"
#include "containers/zip/entry_extents.h"
#include "containers/zip/entry_name_index.h"
#include "containers/zip/entry_output.h"
#include "containers/zip/inflate.h"
#include "containers/zip/password_bytes.h"
#include "containers/zip/traditional_encryption.h"
#include "platform/background_close.h"
#include "containers/zip/unreduce.h"
#include "containers/zip/zip_messages.h"
#include "platform/fs_fault.h"
#include "platform/read_failure.h"
#include "platform/regular_file.h"
#include "platform/utf8.h"

namespace folivant::zip {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
constexpr std::uint32_t kDataDescriptorSignature = 0x08074B50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::size_t kEncryptionHeaderSize = 12;
constexpr std::uint32_t kZip64EndRecordSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;  // without its extensible data
constexpr std::uint16_t kZip64ExtraId = 0x0001;
// A 16- or 32-bit field holding all ones defers to the ZIP64 value.
constexpr std::uint16_t kZip64Marker16 = 0xFFFF;
constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;
// Room made for entries before they are read: a count is only a claim.
constexpr std::uint64_t kReserveLimit = 1u << 16;

inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t Le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// A read-only archive file with a read-ahead window, so that walks that
// read a few bytes at a time cost one system call per window.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path) {
    // What a question already read of the file is not asked of its mount
    // again; the file itself is opened only for a read beyond it.
    if (const PreRead* known = KnownRead(path)) {
      known_ = known;
      size_ = known->size;
      path_ = path;
      return;
    }
    Open(path);
  }
  // Closed away from the thread that reads: a share gone away may hold the
  // close, and whoever waits for what was read must not wait for it too.
  ~ArchiveFile() { platform::CloseInBackground(fd_); }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  bool ok() const { return fd_ >= 0 || known_ != nullptr; }
  std::uint64_t size() const { return size_; }

  // Reads exactly `n` bytes at `offset` into `out`; false past the end or
  // on a read error, which is noted for whoever watches (read_failure.h):
  // the reader's callers hear only that the file is no archive they read.
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n) {
    if (offset > size_ || n > size_ - offset) return false;
    if (known_ != nullptr && known_->Read(offset, out, n)) return true;
    if (fd_ < 0 && (known_ == nullptr || !OpenKnown())) return false;
    auto* dst = static_cast<std::uint8_t*>(out);
    while (n > 0) {
      if (const int fault = platform::CheckFsReadFault(path_, offset, n)) {
        platform::NoteReadFailure(fault);
        return false;
      }
      const ssize_t r = ::pread(fd_, dst, n, static_cast<off_t>(offset));
      if (r < 0) {
        if (errno == EINTR) continue;
        platform::NoteReadFailure(errno);
        return false;
      }
      if (r == 0) return false;  // the file shrank
      dst += r;
      offset += static_cast<std::uint64_t>(r);
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }

  // `n` bytes at `offset` through the window; nullptr past the end or on a
  // read error.
  const std::uint8_t* View(std::uint64_t offset, std::size_t n) {
    if (offset > size_ || n > size_ - offset) return nullptr;
    if (offset < window_start_ || offset + n > window_start_ + window_.size()) {
      std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(n, kWindow), size_ - offset));
      // A window that what is known holds is not widened past it.
      if (known_ != nullptr) {
        const std::uint64_t known = known_->KnownFrom(offset);
        if (known >= n) len = static_cast<std::size_t>(std::min<std::uint64_t>(len, known));
      }
      window_.resize(len);
      if (!ReadAt(offset, window_.data(), len)) {
        window_.clear();
        return nullptr;
      }
      window_start_ = offset;
    }
    return window_.data() + (offset - window_start_);
  }

 private:
  void Open(const std::string& path) {
    if (platform::CheckFsFault(platform::FsOp::Open, path)) return;
    // Never waits on a named pipe or a device: only regular files open.
    fd_ = platform::OpenRegularFile(path).release();
    if (fd_ < 0) return;
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      platform::CloseInBackground(fd_);
      fd_ = -1;
      return;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    path_ = path;
  }
  // A read beyond what is known opens the file, which must still be the
  // size that was read.
  bool OpenKnown() {
    Open(known_->path);
    if (fd_ >= 0 && size_ == known_->size) return true;
    platform::CloseInBackground(fd_);
    fd_ = -1;
    size_ = known_->size;
    return false;
  }

  static constexpr std::size_t kWindow = 64 * 1024;
  const PreRead* known_ = nullptr;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string path_;
  std::vector<std::uint8_t> window_;
  std::uint64_t window_start_ = 0;
};

struct EndRecord {
  std::uint64_t position = 0;
  std::uint64_t entry_count = 0;  // entries on this disk
  std::uint64_t total_entries = 0;
  std::uint64_t directory_size = 0;
  std::uint64_t directory_offset = 0;
  std::string comment;
};

bool ParseEndRecord(ArchiveFile& file, std::uint64_t position, EndRecord& out) {
  const std::uint8_t* p = file.View(position, kEndRecordSize);
  if (p == nullptr || Le32(p) != kEndRecordSignature) return false;
  out.position = position;
  out.entry_count = Le16(p + 8);
  out.total_entries = Le16(p + 10);
  out.directory_size = Le32(p + 12);
  out.directory_offset = Le32(p + 16);
  const std::size_t comment_size = Le16(p + 20);
  const std::uint64_t comment_start = position + kEndRecordSize;
  const std::size_t available =
      static_cast<std::size_t>(std::min<std::uint64_t>(comment_size, file.size() - comment_start));
  out.comment.clear();
  if (available > 0) {
    const std::uint8_t* c = file.View(comment_start, available);
    if (c != nullptr) out.comment.assign(reinterpret_cast<const char*>(c), available);
  }
  return true;
}

// The end record directly at the end of the file, else the last one in the
// final 64 KiB + 22 bytes whose comment fits in the file (an archive
// comment follows the record).
bool FindEndRecord(ArchiveFile& file, EndRecord& out) {
  const std::uint64_t size = file.size();
  if (size < kEndRecordSize) return false;
  if (ParseEndRecord(file, size - kEndRecordSize, out)) return true;
  const std::uint64_t span = std::min<std::uint64_t>(size, kEndRecordSize + kMaxCommentSize);
  const std::uint64_t start = size - span;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(span));
  if (!file.ReadAt(start, tail.data(), tail.size())) return false;
  for (std::size_t i = tail.size() - kEndRecordSize; i-- > 0;) {
    if (Le32(&tail[i]) != kEndRecordSignature) continue;
    const std::uint64_t comment_size = Le16(&tail[i + 20]);
    if (i + kEndRecordSize + comment_size <= tail.size()) return ParseEndRecord(file, start + i, out);
  }
  return false;
}

// Whether the end record's field `narrow` agrees with the ZIP64 record's
// `wide`: it holds the marker (all ones) or the same value.
bool Agrees(std::uint64_t narrow, std::uint64_t marker, std::uint64_t wide) {
  return narrow == marker || narrow == wide;
}

enum class Zip64End { kAbsent, kRead, kBroken };

// The ZIP64 end record, found through the locator right before the end
// record; it replaces the end record's counts, size and offset. Without a
// locator there is none (kAbsent). Once the locator is there, every check
// that fails makes the archive damaged (kBroken): the record lies between
// the file's start and the locator, the archive is on one disk, its two
// counts agree with each other and with the end record, and the directory
// lies before the record and holds at least a header per entry.
Zip64End ReadZip64End(ArchiveFile& file, EndRecord& end) {
  if (end.position < kZip64LocatorSize) return Zip64End::kAbsent;
  const std::uint64_t locator_position = end.position - kZip64LocatorSize;
  const std::uint8_t* l = file.View(locator_position, kZip64LocatorSize);
  if (l == nullptr || Le32(l) != kZip64LocatorSignature) return Zip64End::kAbsent;
  const std::uint32_t record_disk = Le32(l + 4);
  const std::uint64_t record_offset = Le64(l + 8);
  const std::uint32_t disk_count = Le32(l + 16);
  if (record_disk != 0 || disk_count > 1) return Zip64End::kBroken;
  if (record_offset > locator_position || locator_position - record_offset < kZip64EndRecordSize) {
    return Zip64End::kBroken;
  }
  const std::uint8_t* r = file.View(record_offset, kZip64EndRecordSize);
  if (r == nullptr || Le32(r) != kZip64EndRecordSignature) return Zip64End::kBroken;
  // The size of the rest of the record, its extensible data included.
  const std::uint64_t record_rest = Le64(r + 4);
  if (record_rest < kZip64EndRecordSize - 12 || record_rest > locator_position - record_offset - 12) {
    return Zip64End::kBroken;
  }
  const std::uint32_t disk = Le32(r + 16);
  const std::uint32_t directory_disk = Le32(r + 20);
  const std::uint64_t on_disk = Le64(r + 24);
  const std::uint64_t total = Le64(r + 32);
  const std::uint64_t directory_size = Le64(r + 40);
  const std::uint64_t directory_offset = Le64(r + 48);
  if (disk != 0 || directory_disk != 0 || on_disk != total) return Zip64End::kBroken;
  if (!Agrees(end.entry_count, kZip64Marker16, on_disk) || !Agrees(end.total_entries, kZip64Marker16, total) ||
      !Agrees(end.directory_size, kZip64Marker32, directory_size) ||
      !Agrees(end.directory_offset, kZip64Marker32, directory_offset)) {
    return Zip64End::kBroken;
  }
  if (directory_offset > record_offset || directory_size > record_offset - directory_offset) {
    return Zip64End::kBroken;
  }
  if (on_disk > directory_size / kCentralHeaderSize) return Zip64End::kBroken;
  end.entry_count = on_disk;
  end.total_entries = total;
  end.directory_size = directory_size;
  end.directory_offset = directory_offset;
  return Zip64End::kRead;
}

// The values of a header's fields that hold the marker, from the ZIP64
// block (id 1) of its extra field. The block holds exactly those fields,
// 8 bytes each, in the order uncompressed size, compressed size, local
// header offset, then 4 bytes of disk number; a null pointer is a field
// that holds its own value. False when a block runs past the end of the
// extra field, when there is no ZIP64 block, or when the block is too
// short for the values it must give.
bool ReadZip64Extra(std::string_view extra, std::uint64_t* uncompressed, std::uint64_t* compressed,
                    std::uint64_t* offset, bool disk) {
  std::size_t at = 0;
  while (at < extra.size()) {
    if (extra.size() - at < 4) return false;
    const auto* h = reinterpret_cast<const std::uint8_t*>(extra.data() + at);
    const std::uint16_t id = Le16(h);
    const std::size_t size = Le16(h + 2);
    at += 4;
    if (size > extra.size() - at) return false;
    if (id == kZip64ExtraId) {
      const auto* v = reinterpret_cast<const std::uint8_t*>(extra.data() + at);
      std::size_t used = 0;
      for (std::uint64_t* field : {uncompressed, compressed, offset}) {
        if (field == nullptr) continue;
        if (size - used < 8) return false;
        *field = Le64(v + used);
        used += 8;
      }
      return !disk || size - used >= 4;
    }
    at += size;
  }
  return false;
}

// The walk over local headers from the start of the file, for archives
// whose end record cannot be found. It trusts each local header's
// compressed size, the only way across an entry's data, and always moves
// forward, so it ends at the end of the file at the latest.
bool WalkLocalHeaders(ArchiveFile& file, std::uint64_t& directory_offset, std::uint64_t& entry_count) {
  std::uint64_t pos = 0;
  std::uint64_t count = 0;
  const std::uint64_t size = file.size();
  while (pos + 4 <= size) {
    const std::uint8_t* p = file.View(pos, 4);
    if (p == nullptr) return false;
    const std::uint32_t signature = Le32(p);
    if (signature == kCentralHeaderSignature) {
      directory_offset = pos;
      entry_count = count;
      return true;
    }
    if (signature == kLocalHeaderSignature) {
      const std::uint8_t* h = file.View(pos, kLocalHeaderSize);
      if (h == nullptr) return false;
      const std::size_t name_size = Le16(h + 26);
      const std::size_t extra_size = Le16(h + 28);
      std::uint64_t compressed = Le32(h + 18);
      if (compressed == kZip64Marker32 || Le32(h + 22) == kZip64Marker32) {
        // A local ZIP64 block holds both sizes.
        const std::uint8_t* extra = file.View(pos + kLocalHeaderSize + name_size, extra_size);
        std::uint64_t uncompressed = 0;
        if (extra == nullptr ||
            !ReadZip64Extra(std::string_view(reinterpret_cast<const char*>(extra), extra_size), &uncompressed,
                            &compressed, nullptr, false)) {
          return false;
        }
      }
      pos += kLocalHeaderSize + name_size + extra_size;
      if (pos > size || compressed > size - pos) return false;  // data past the end
      pos += compressed;
      ++count;
    } else if (signature == kDataDescriptorSignature) {
      pos += 4 + 12;
    } else {
      pos += 4;
    }
  }
  return false;
}

// The most an entry's compressed bytes can expand to with its method, so
// that a forged uncompressed size cannot make us allocate more.
std::uint64_t ExpansionBound(int method, std::uint64_t compressed) {
  switch (method) {
    case 0:
      return compressed;
    case 8:  // 258 bytes from 2 bits at best
      return compressed * 1032 + 1032;
    case 9:  // 65538 bytes from 18 bits at best
      return compressed * 29128 + 65538;
    default:  // Reduce: at most 385 bytes from four 2-bit symbols
      return compressed * 385 + 385;
  }
}

bool MethodSupported(int method) { return method == 0 || (method >= 2 && method <= 5) || method == 8 || method == 9; }

// Why an entry's data did not give its content.
enum class DecodeFailure { None, Stream, Crc, Size, OutOfMemory };

struct DecodedEntry {
  DecodeFailure failure = DecodeFailure::None;
  std::unique_ptr<std::uint8_t[]> buffer;  // holds the content unless the entry is stored
  const std::uint8_t* content = nullptr;
  std::size_t size = 0;
};

// The most one step of a decoder adds to its output: a Deflate64 match
// (65,538 bytes) is the longest; a stored Deflate block and a Reduce match
// add less.
constexpr std::uint64_t kLongestDecodeStep = 65538;

// Decodes an entry's (decrypted) data and checks it against the entry's CRC
// and size. The output buffer is of the entry's size, or of the most the
// data can expand to when the stated size is larger than that.
//
// An entry larger than `max_bytes` is decoded only as far as its first
// `max_bytes` bytes (a step's length more, so that a step that would not
// fit is known to start past them) and cut there: the rest is never
// decoded, so its CRC and size cannot be checked, and the cut content is
// taken as it comes. An entry whose stream ends within that room is
// checked as always.
DecodedEntry DecodeEntry(const ZipEntryRecord& e, const std::uint8_t* payload, std::size_t payload_size,
                         CCRC32& crc, std::uint64_t max_bytes) {
  DecodedEntry out;
  out.content = payload;
  out.size = payload_size;
  const bool may_cut = e.uncompressed_size > max_bytes;
  if (e.method == 0) {
    if (may_cut) {
      out.size = static_cast<std::size_t>(std::min<std::uint64_t>(payload_size, max_bytes));
      return out;
    }
  } else {
    // UnPackOneFile refused entries beyond kZipEntrySizeLimit already.
    std::uint64_t capacity = std::min<std::uint64_t>(e.uncompressed_size, ExpansionBound(e.method, payload_size));
    if (may_cut) capacity = std::min(capacity, max_bytes + kLongestDecodeStep);
    const bool room_cut = may_cut && capacity < e.uncompressed_size;
    out.buffer.reset(new (std::nothrow) std::uint8_t[capacity ? capacity : 1]);
    if (!out.buffer) {
      out.failure = DecodeFailure::OutOfMemory;
      return out;
    }
    bool decoded_ok;
    bool cut = false;
    if (e.method == 8 || e.method == 9) {
      const InflateResult r = Inflate(payload, payload_size, out.buffer.get(), capacity, e.method == 9);
      decoded_ok = InflateSucceeded(r.status);
      out.size = r.produced;
      // A step that did not fit starts past max_bytes when the room was
      // cut to max_bytes plus the longest step.
      cut = room_cut && r.status == InflateStatus::OutputOverflow && r.produced >= max_bytes;
    } else {
      const UnreduceStatus r = Unreduce(payload, payload_size, e.method, out.buffer.get(), capacity);
      decoded_ok = r == UnreduceStatus::Ok;
      out.size = capacity;
      // Unreduce fills the room whole when it succeeds, and a match that
      // does not fit starts less than a step before its end.
      cut = room_cut && ((r == UnreduceStatus::Ok && capacity >= max_bytes) ||
                         (r == UnreduceStatus::OutputOverflow && capacity >= max_bytes + kLongestDecodeStep));
    }
    out.content = out.buffer.get();
    if (cut) {
      out.size = static_cast<std::size_t>(max_bytes);
      return out;
    }
    if (!decoded_ok) {
      out.failure = DecodeFailure::Stream;
      return out;
    }
  }
  if (crc.CalcCRC32File(out.content, out.size) != e.crc32) {
    out.failure = DecodeFailure::Crc;
  } else if (out.size != e.uncompressed_size) {
    out.failure = DecodeFailure::Size;
  }
  if (out.size > max_bytes) out.size = static_cast<std::size_t>(max_bytes);
  return out;
}

}  // namespace

std::string DecodeEntryText(const std::string& raw, bool utf8_flag) {
  if (utf8_flag && platform::IsValidUtf8(raw)) return raw;
  return Cp1252ToUtf8(raw);
}

bool ZipNamesAreAnsi(const CZip& zip) {
  const ZipEntryRecord* first = zip.Entry(1);
  return first != nullptr && first->version_made_by == 0x0B17;
}

std::string ZipEntryDisplayName(const CZip& zip, int file_num) {
  const ZipEntryRecord* e = zip.Entry(file_num);
  if (e == nullptr) return "";
  if (((e->flags & 0x0800) != 0 && platform::IsValidUtf8(e->raw_name)) || ZipNamesAreAnsi(zip)) return e->name;
  return Oem850ToAnsi(e->raw_name);
}

CZip::CZip() = default;
CZip::~CZip() = default;

CZip::CZip(const CZip& other)
    : loaded_(other.loaded_),
      path_(other.path_),
      comment_(other.comment_),
      entries_(other.entries_),
      entry_limits_(other.entry_limits_),
      name_index_(other.name_index_ ? std::make_unique<EntryNameIndex>(*other.name_index_) : nullptr) {}

bool CZip::ValidIndex(int file_num) const {
  return loaded_ && file_num > 0 && file_num <= static_cast<int>(entries_.size());
}

std::int16_t CZip::GetFirstFileVersion() const {
  return entries_.empty() ? std::int16_t{0} : static_cast<std::int16_t>(entries_[0].version_made_by);
}

bool CZip::IsZipFile(const std::string& zip_name) {
  loaded_ = false;
  if (zip_name.empty()) return false;
  ArchiveFile file(zip_name);
  std::uint8_t magic[2];
  if (!file.ok() || !file.ReadAt(0, magic, 2)) return false;
  if (Le16(magic) != 0x4B50) return false;
  Get_Contents(zip_name);
  return loaded_;
}

bool CZip::Get_Contents(const std::string& zip_name) {
  path_ = zip_name;
  comment_.clear();
  loaded_ = false;
  if (name_index_) name_index_->Clear();
  entries_.clear();
  entry_limits_.clear();

  ArchiveFile file(zip_name);
  if (!file.ok()) return false;
  EndRecord end;
  std::uint64_t directory_offset = 0;
  std::uint64_t count = 0;
  bool have_end = FindEndRecord(file, end);
  if (have_end) {
    if (ReadZip64End(file, end) == Zip64End::kBroken) return false;  // damaged: not read
    directory_offset = end.directory_offset;
    count = end.entry_count;
  } else if (!WalkLocalHeaders(file, directory_offset, count)) {
    return false;  // no directory anywhere: not read
  }

  loaded_ = true;
  // No more entries than the bytes after the directory's start can hold.
  const std::uint64_t room = directory_offset <= file.size() ? file.size() - directory_offset : 0;
  count = std::min<std::uint64_t>(count, room / kCentralHeaderSize);
  entries_.reserve(static_cast<std::size_t>(std::min(count, kReserveLimit)));

  std::uint64_t pos = directory_offset;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* h = file.View(pos, kCentralHeaderSize);
    if (h == nullptr || Le32(h) != kCentralHeaderSignature) break;  // keep what was read
    ZipEntryRecord e;
    e.version_made_by = Le16(h + 4);
    e.version_needed = Le16(h + 6);
    e.flags = Le16(h + 8);
    e.method = Le16(h + 10);
    e.time = Le16(h + 12);
    e.date = Le16(h + 14);
    e.crc32 = Le32(h + 16);
    e.compressed_size = Le32(h + 20);
    e.uncompressed_size = Le32(h + 24);
    const std::size_t name_size = Le16(h + 28);
    const std::size_t extra_size = Le16(h + 30);
    const std::size_t comment_size = Le16(h + 32);
    e.disk_number_start = Le16(h + 34);
    e.internal_attributes = Le16(h + 36);
    e.external_attributes = Le32(h + 38);
    e.local_header_offset = Le32(h + 42);
    pos += kCentralHeaderSize;
    const std::size_t variable = name_size + extra_size + comment_size;
    const std::uint8_t* v = variable ? file.View(pos, variable) : h;
    if (v == nullptr) break;
    const char* chars = reinterpret_cast<const char*>(v);
    e.raw_name.assign(chars, name_size);
    e.extra_field.assign(chars + name_size, extra_size);
    const std::string raw_comment(chars + name_size + extra_size, comment_size);
    pos += variable;
    // Fields holding the ZIP64 marker take their values from the extra
    // field. An entry that defers to values it does not give, or that lies
    // outside the file, is damage: the directory is not read.
    const bool wide_uncompressed = e.uncompressed_size == kZip64Marker32;
    const bool wide_compressed = e.compressed_size == kZip64Marker32;
    const bool wide_offset = e.local_header_offset == kZip64Marker32;
    const bool wide_disk = e.disk_number_start == kZip64Marker16;
    if (((wide_uncompressed || wide_compressed || wide_offset || wide_disk) &&
         !ReadZip64Extra(e.extra_field, wide_uncompressed ? &e.uncompressed_size : nullptr,
                         wide_compressed ? &e.compressed_size : nullptr,
                         wide_offset ? &e.local_header_offset : nullptr, wide_disk)) ||
        e.local_header_offset > file.size() || e.compressed_size > file.size()) {
      entries_.clear();
      loaded_ = false;
      return false;
    }
    const bool utf8 = (e.flags & 0x0800) != 0;
    e.name = DecodeEntryText(e.raw_name, utf8);
    e.comment = DecodeEntryText(raw_comment, utf8);
    entries_.push_back(std::move(e));
  }

  std::optional<std::vector<std::uint64_t>> limits = EntryLimits(entries_, directory_offset);
  if (!limits) {
    entries_.clear();
    loaded_ = false;
    return false;
  }
  entry_limits_ = std::move(*limits);
  if (!name_index_) name_index_ = std::make_unique<EntryNameIndex>();
  name_index_->Build(entries_);

  if (have_end) {
    comment_ = DecodeEntryText(end.comment, false);
  } else {
    EndRecord after;
    if (ParseEndRecord(file, pos, after)) comment_ = DecodeEntryText(after.comment, false);
  }
  return false;
}

std::string CZip::FileName(int file_num) const { return ValidIndex(file_num) ? entries_[file_num - 1].name : ""; }

bool CZip::IsDir(int file_num) const {
  if (!ValidIndex(file_num)) return false;
  const ZipEntryRecord& e = entries_[file_num - 1];
  return e.compressed_size == 0 && !e.name.empty() && e.name.back() == '/';
}

std::string CZip::Method(int file_num) const {
  return ValidIndex(file_num) ? MethodName(entries_[file_num - 1].method) : "";
}

std::uint32_t CZip::CRC32(int file_num) const { return ValidIndex(file_num) ? entries_[file_num - 1].crc32 : 0; }

bool CZip::Encrypted(int file_num) const {
  return ValidIndex(file_num) && (entries_[file_num - 1].flags & 1u) != 0;
}

const ZipEntryRecord* CZip::Entry(int file_num) const {
  return ValidIndex(file_num) ? &entries_[file_num - 1] : nullptr;
}

int CZip::FindEntry(const std::string& name) const {
  return name_index_ ? name_index_->Find(name, entries_) : 0;
}

std::string CZip::MethodName(int method) {
  switch (method) {
    case 0: return "No Compression";
    case 1: return "Shrunk";
    case 2: return "Reduce Factor 1";
    case 3: return "Reduce Factor 2";
    case 4: return "Reduce Factor 3";
    case 5: return "Reduce Factor 4";
    case 6: return "Imploded";
    case 7: return "Tokenized";
    case 8: return "Deflated";
    case 9: return "Enhanced Deflating";
    case 10: return "PKWARE Imploding";
    case 11: return "Reserved";
    case 12: return "BZip2";
    default: return "Unknown";
  }
}

std::int16_t CZip::UnPackOneFile(const std::string& zip_file, const std::string& file_to_extract,
                                 const std::string& dest_folder, const std::string& dest_file,
                                 const std::string& password, std::uint64_t max_bytes) {
  (void)zip_file;  // the archive is the one whose directory was read
  if (entries_.empty()) return kZipNotFound;
  const int index = FindEntry(file_to_extract);
  if (index == 0) return kZipNotFound;
  if (IsDir(index)) return kZipDone;
  const ZipEntryRecord& e = entries_[index - 1];
  // An unknown method is refused before anything is read or decrypted, so
  // that entries we cannot decode (AES among them) never pass for a wrong
  // password.
  if (!MethodSupported(e.method)) return kZipMethodNotSupported;
  // The whole entry is held in memory, compressed and decoded: one larger
  // than the cap is refused before the archive is even opened. Of an entry
  // cut at max_bytes no more than that is decoded.
  const bool whole = e.uncompressed_size <= max_bytes;
  if ((whole && e.uncompressed_size > kZipEntrySizeLimit) || e.compressed_size > kZipEntrySizeLimit) {
    ReportZipError(e.name + ": Error in decompressed size");
    return kZipNotFound;
  }

  ArchiveFile file(path_);
  if (!file.ok()) return kZipNotFound;
  // The local header with the name it should carry: the central
  // directory's, byte for byte.
  std::vector<std::uint8_t> local(kLocalHeaderSize + e.raw_name.size());
  if (!file.ReadAt(e.local_header_offset, local.data(), local.size()) || Le32(local.data()) != kLocalHeaderSignature ||
      Le16(&local[26]) != e.raw_name.size() ||
      !std::equal(e.raw_name.begin(), e.raw_name.end(), local.begin() + kLocalHeaderSize,
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
    return kZipNotFound;
  }
  const std::uint64_t data_start =
      static_cast<std::uint64_t>(e.local_header_offset) + kLocalHeaderSize + Le16(&local[26]) + Le16(&local[28]);
  if (data_start > file.size() || e.compressed_size > file.size() - data_start) return kZipNotFound;
  // With its own extra field the record may be longer than the directory
  // could tell: it must still end before the next entry.
  if (EntryRecordEnd(e, data_start) > entry_limits_[index - 1]) return kZipNotFound;

  // A stored entry that is cut needs only its first bytes (after the
  // encryption header, when there is one).
  std::uint64_t read_size = e.compressed_size;
  if (e.method == 0 && !whole) {
    const std::uint64_t header = (e.flags & 1u) ? kEncryptionHeaderSize : 0;
    read_size = std::min<std::uint64_t>(read_size, max_bytes + header);
  }
  std::vector<std::uint8_t> data;
  try {
    data.resize(read_size);
  } catch (const std::bad_alloc&) {
    return kZipNotFound;
  }
  if (!data.empty() && !file.ReadAt(data_start, data.data(), data.size())) return kZipNotFound;

  // Each way of reading the entry: which byte form of the password keys it,
  // and whether the password is only suspected to be right.
  struct Attempt {
    std::size_t candidate;
    bool suspected;
  };
  std::vector<Attempt> attempts;
  std::vector<std::string> candidates;
  // When no attempt decodes, the failure shown is that of this attempt: the
  // last form that passed the CRC byte, else the first form tried. Forms
  // that pass a check byte only by chance and are tried after it change
  // nothing in what a wrong password or damaged data reports.
  std::size_t reported = 0;
  if (e.flags & 1u) {
    if (data.size() < kEncryptionHeaderSize) return kZipNotFound;
    if (!encrypt_) encrypt_ = std::make_unique<CEncrypt>();
    // The password as the system's ANSI code page keys it, then its UTF-8
    // bytes, as archivers on this platform key it. The check byte is the
    // CRC's high byte. Archivers that write a data descriptor put the DOS
    // time's high byte there instead; such an entry stays suspected, but
    // the time byte still tells which byte form of the password was used.
    // One wrong form in 256 passes either byte by chance, so every form
    // that passes one of them is tried, those passing the CRC byte first,
    // until one decodes with the right CRC.
    candidates = PasswordByteForms(password);
    const std::uint8_t check = static_cast<std::uint8_t>(e.crc32 >> 24);
    const std::uint8_t time_check = static_cast<std::uint8_t>(e.time >> 8);
    const bool has_descriptor = (e.flags & 0x0008) != 0;
    std::vector<std::uint8_t> header_checks;
    for (const std::string& candidate : candidates) {
      std::uint8_t header[kEncryptionHeaderSize];
      std::memcpy(header, data.data(), kEncryptionHeaderSize);
      encrypt_->ZipPrepareKey(header, kEncryptionHeaderSize, candidate);
      header_checks.push_back(header[11]);
    }
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      if (header_checks[c] == check) attempts.push_back({c, false});
    }
    if (!attempts.empty()) reported = attempts.size() - 1;
    if (has_descriptor) {
      for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (header_checks[c] != check && header_checks[c] == time_check) attempts.push_back({c, true});
      }
    }
    if (attempts.empty()) attempts.push_back({0, true});
  } else {
    attempts.push_back({0, false});
  }

  if (!crc_) crc_ = std::make_unique<CCRC32>();
  DecodeFailure reported_failure = DecodeFailure::None;
  for (std::size_t a = 0; a < attempts.size(); ++a) {
    const Attempt& attempt = attempts[a];
    // Decryption works in place; an attempt that may be followed by another
    // works on a copy.
    std::vector<std::uint8_t> copy;
    std::uint8_t* bytes = data.data();
    if (a + 1 < attempts.size()) {
      copy = data;
      bytes = copy.data();
    }
    std::size_t payload_offset = 0;
    if (e.flags & 1u) {
      encrypt_->ZipPrepareKey(bytes, kEncryptionHeaderSize, candidates[attempt.candidate]);
      encrypt_->ZipDecryptArray(bytes + kEncryptionHeaderSize, data.size() - kEncryptionHeaderSize);
      payload_offset = kEncryptionHeaderSize;
    }
    const DecodedEntry decoded = DecodeEntry(e, bytes + payload_offset, data.size() - payload_offset, *crc_, max_bytes);
    if (decoded.failure == DecodeFailure::OutOfMemory) return attempt.suspected ? kZipPasswordSuspected : kZipNotFound;
    if (decoded.failure != DecodeFailure::None) {
      if (a == reported) reported_failure = decoded.failure;
      continue;
    }
    // The entry decoded with its CRC: the password was right, whatever the
    // write does.
    if (!WriteEntryFile(dest_file, dest_folder, decoded.content, decoded.size, e.date, e.time)) return kZipWriteFailed;
    return kZipDone;
  }

  const bool suspected = attempts[reported].suspected;
  switch (reported_failure) {
    case DecodeFailure::Stream:
      // A stream that is cut short or holds an impossible code is an error
      // whatever the CRC says; this message is not silenced by a suspected
      // password, unless the wrong password was told already in the
      // document: every page would say it again.
      if (!suspected || FailureMessageDue(ExtractFailure::kWrongPassword)) ReportZipError("Error in zip file");
      break;
    case DecodeFailure::Crc:
      if (!suspected) ReportZipError(e.name + ": CRC error");
      break;
    case DecodeFailure::Size:
      if (!suspected) ReportZipError(e.name + ": Error in decompressed size");
      break;
    default:
      break;
  }
  return suspected ? kZipPasswordSuspected : kZipNotFound;
}

}  // namespace folivant::zip
