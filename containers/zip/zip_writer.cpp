/*
 * Streams entries into a new ZIP file through one write buffer and closes the archive with a
 * central directory built from records kept in memory. Create opens the file. AddFile and AddBytes
 * wrap their input in a Source for AddEntry, which puts out a local header with zeroed CRC and
 * sizes, passes the data block by block through deflate and encryption as asked, then fills those
 * fields in. offset_ counts the bytes put so far, flushed_offset_ those on the file, and out_
 * holds the difference. Finish has to succeed before the writer is destroyed, since the destructor
 * deletes an archive still open.
 */
#include "containers/zip/zip_writer.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "containers/zip/crc32.h"
#include "containers/zip/traditional_encryption.h"
#include "platform/fs_fault.h"
#include "platform/regular_file.h"

namespace folivant::zip {
namespace {

using platform::CheckFsFault;
using platform::FsOp;

// 1 MiB, both the length of one source read and the fill at which out_ is flushed.
constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kEncryptionHeaderSize = 12;
constexpr std::uint16_t kVersionNeeded = 20;  // 2.0: deflate and traditional encryption
// Made on a Unix host (3), by a 2.0 writer: readers then take the mode in
// the high half of the external attributes.
constexpr std::uint16_t kVersionMadeBy = (3u << 8) | 20u;
constexpr std::uint32_t kExternalAttributes = 0100644u << 16;  // a regular file, rw-r--r--
constexpr std::uint16_t kFlagEncrypted = 1u << 0;
constexpr std::uint16_t kFlagUtf8 = 1u << 11;
constexpr std::uint64_t kFieldLimit = 0xFFFFFFFFu;  // a 32-bit field; the value itself marks ZIP64
constexpr std::size_t kEntryLimit = 0xFFFFu;

// Bytes are split off by shifting, so the result does not depend on the host's byte order: 0x0403
// is appended as 03 04.
void Le16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Same byte order as Le32, but it overwrites four existing bytes instead of appending.
void StoreLe32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool HasHighByte(std::string_view text) {
  // The cast is needed where plain char is signed: a byte such as 0xC3 would be negative there and
  // never reach 0x80.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// Fills `size` bytes from the kernel's random source.
bool RandomBytes(std::uint8_t* data, std::size_t size) {
  // One call may deliver fewer bytes than asked, so the loop goes on with the rest. On failure the
  // front of the buffer may already be overwritten.
  while (size > 0) {
    const ssize_t n = ::getrandom(data, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// What an entry's bytes are read from: read from the start, and read again
// for the second pass of an encrypted entry.
class ZipWriter::Source {
 public:
  virtual ~Source() = default;
  // Bytes read into `data` (0 at the end), or -1 on failure.
  virtual ssize_t Read(std::uint8_t* data, std::size_t size) = 0;
  virtual bool Rewind() = 0;
  // The length announced before reading. AddEntry compares it with the bytes it really got and
  // refuses the entry when they differ.
  std::uint64_t size = 0;
};

namespace {

class FileSource final : public ZipWriter::Source {
 public:
  FileSource(platform::UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  ssize_t Read(std::uint8_t* data, std::size_t size) override {
    if (CheckFsFault(FsOp::Read, path_)) return -1;
    for (;;) {
      const ssize_t n = ::read(fd_.get(), data, size);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }
  bool Rewind() override { return ::lseek(fd_.get(), 0, SEEK_SET) == 0; }

 private:
  platform::UniqueFd fd_;
  std::string path_;
};

// Reads from memory it does not own: the viewed bytes must outlive the source, which holds in
// AddBytes because the source is local to the call.
class BytesSource final : public ZipWriter::Source {
 public:
  explicit BytesSource(std::string_view bytes) : bytes_(bytes) { size = bytes.size(); }
  ssize_t Read(std::uint8_t* data, std::size_t size_wanted) override {
    // At the end the remainder is 0, so the read returns 0, the same end mark that a file gives.
    const std::size_t n = std::min(size_wanted, bytes_.size() - at_);
    std::memcpy(data, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// Deflates a stream in raw form (no zlib wrapper), as ZIP stores it.
class Deflater {
 public:
  explicit Deflater(int level) {
    // Negative window bits make zlib emit raw deflate data without its header and checksum. ok_
    // also decides whether the destructor has a stream to end.
    ok_ = deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ok_) deflateEnd(&stream_);
  }
  bool ok() const { return ok_; }
  // Compresses `size` bytes (all the rest when `finish`) into `out`, which
  // is cleared first.
  bool Run(const std::uint8_t* data, std::size_t size, bool finish, std::vector<std::uint8_t>& out) {
    out.clear();
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    std::uint8_t chunk[64 * 1024];
    for (;;) {
      stream_.next_out = chunk;
      stream_.avail_out = sizeof chunk;
      const int rc = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
      // Z_BUF_ERROR is not a failure here: it comes back when the previous round used up the input
      // and filled the chunk exactly, so that the extra call had nothing left to do.
      if (rc == Z_STREAM_ERROR) return false;
      out.insert(out.end(), chunk, chunk + (sizeof chunk - stream_.avail_out));
      // Without finish, room left in the chunk shows that zlib has no more output ready for this
      // input; a full chunk asks for another round. With finish only Z_STREAM_END will do, as the
      // stream's tail may take several chunks.
      if (finish ? rc == Z_STREAM_END : (stream_.avail_in == 0 && stream_.avail_out != 0)) return true;
    }
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace

void DosDateTime(std::time_t t, std::uint16_t& dos_date, std::uint16_t& dos_time) {
  std::tm local{};
  // tm_year counts from 1900, so 80 to 207 is 1980 to 2107, the range that the seven year bits can
  // hold.
  if (::localtime_r(&t, &local) == nullptr || local.tm_year < 80 || local.tm_year > 207) {
    dos_date = (0 << 9) | (1 << 5) | 1;
    dos_time = 0;
    return;
  }
  // 2024-03-15 13:45:30 gives the date (44 << 9) | (3 << 5) | 15 = 0x586F and the time (13 << 11)
  // | (45 << 5) | 15 = 0x6DAF. Seconds are halved to fit five bits, so odd ones round down.
  dos_date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  dos_time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter() {
  if (fd_ >= 0) Abandon();
}

bool ZipWriter::Create(const std::string& path) {
  // A writer holds one archive at a time; creating another needs Finish or Abandon first.
  if (fd_ >= 0) return false;
  if (int err = CheckFsFault(FsOp::Open, path)) {
    errno = err;
    return false;
  }
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  path_ = path;
  offset_ = flushed_offset_ = 0;
  entries_.clear();
  out_.clear();
  out_.reserve(kBufferSize);
  return true;
}

// Loops because pwrite may write less than asked. The position is passed in, so patching an
// earlier header does not disturb where the next append goes.
bool ZipWriter::WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    if (int err = CheckFsFault(FsOp::Write, path_)) {
      errno = err;
      return false;
    }
    const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The count moves and the buffer empties only after the whole buffer is written, so
// flushed_offset_ plus the size of out_ stays equal to offset_.
bool ZipWriter::Flush() {
  if (!WriteAt(flushed_offset_, out_.data(), out_.size())) return false;
  flushed_offset_ += out_.size();
  out_.clear();
  return true;
}

bool ZipWriter::Put(const std::uint8_t* data, std::size_t size) {
  // With 1,000,000 bytes buffered, a block of 100,000 would pass 1,048,576, so the buffer is
  // flushed first and the block starts the empty one. A block is thus never split between file and
  // buffer, which the header patch in AddEntry relies on.
  if (out_.size() + size > kBufferSize) {
    if (!Flush()) return false;
    if (size >= kBufferSize) {
      // A large block goes to the file directly, without a copy.
      if (!WriteAt(flushed_offset_, data, size)) return false;
      flushed_offset_ += size;
      offset_ += size;
      return true;
    }
  }
  out_.insert(out_.end(), data, data + size);
  offset_ += size;
  return true;
}

bool ZipWriter::PutAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
  // Neither counter grows for the bytes written here: they replace bytes already counted.
  return Flush() && WriteAt(offset, data, size);
}

bool ZipWriter::RollBack(std::uint64_t offset) {
  out_.clear();
  if (flushed_offset_ > offset && ::ftruncate(fd_, static_cast<off_t>(offset)) != 0) return false;
  flushed_offset_ = offset_ = offset;
  return true;
}

ZipAddResult ZipWriter::AddFile(const std::string& source, std::string_view entry_name,
                                std::string_view password_bytes, int level) {
  if (fd_ < 0) return ZipAddResult::kArchiveFailed;
  if (CheckFsFault(FsOp::Open, source)) return ZipAddResult::kSourceFailed;
  platform::UniqueFd fd = platform::OpenRegularFile(source);
  struct stat st;
  // Size and time come from the open descriptor, so they belong to the file being read even if the
  // path is renamed meanwhile.
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0) return ZipAddResult::kSourceFailed;
  FileSource file(std::move(fd), source);
  file.size = static_cast<std::uint64_t>(st.st_size);
  return AddEntry(entry_name, file, st.st_mtime, password_bytes, level);
}

ZipAddResult ZipWriter::AddBytes(std::string_view entry_name, std::string_view content, std::time_t modified,
                                 int level) {
  if (fd_ < 0) return ZipAddResult::kArchiveFailed;
  BytesSource bytes(content);
  return AddEntry(entry_name, bytes, modified, {}, level);
}

ZipAddResult ZipWriter::AddEntry(std::string_view entry_name, Source& source, std::time_t modified,
                                 std::string_view password_bytes, int level) {
  // The name's length goes into a 16-bit field.
  if (entry_name.empty() || entry_name.size() > 0xFFFFu) return ZipAddResult::kSourceFailed;
  const bool encrypt = !password_bytes.empty();
  const std::uint64_t overhead = encrypt ? kEncryptionHeaderSize : 0;
  // A stored entry grows by its header only; a deflated one may grow by a
  // few bytes per 16 KiB block, which the check after writing catches.
  if (source.size + overhead >= kFieldLimit) return ZipAddResult::kSourceFailed;
  if (entries_.size() >= kEntryLimit) return ZipAddResult::kArchiveFailed;
  if (in_.size() < kBufferSize) in_.resize(kBufferSize);

  CentralEntry entry;
  entry.name.assign(entry_name);
  entry.flags = static_cast<std::uint16_t>((encrypt ? kFlagEncrypted : 0) | (HasHighByte(entry_name) ? kFlagUtf8 : 0));
  // 8 is ZIP's number for deflate, 0 for stored.
  entry.method = level > 0 ? 8 : 0;
  DosDateTime(modified, entry.dos_date, entry.dos_time);
  const std::uint64_t start = offset_;
  if (start >= kFieldLimit) return ZipAddResult::kArchiveFailed;
  entry.offset = static_cast<std::uint32_t>(start);

  // The CRC comes first for an encrypted entry: its high byte closes the
  // encryption header, which keys everything after it.
  std::uint32_t crc_register = 0xFFFFFFFFu;
  if (encrypt) {
    std::uint64_t total = 0;
    for (;;) {
      const ssize_t n = source.Read(in_.data(), in_.size());
      if (n < 0) return ZipAddResult::kSourceFailed;
      if (n == 0) break;
      crc_register = Crc32UpdateRegister(crc_register, in_.data(), static_cast<std::size_t>(n));
      total += static_cast<std::uint64_t>(n);
    }
    // Nothing of the entry has been put yet, so these failures need no RollBack.
    if (total != source.size || !source.Rewind()) return ZipAddResult::kSourceFailed;
  }
  const std::uint32_t first_pass_crc = ~crc_register;

  std::vector<std::uint8_t> header;
  header.reserve(kLocalHeaderSize + entry.name.size());
  Le32(header, kLocalSignature);
  Le16(header, kVersionNeeded);
  Le16(header, entry.flags);
  Le16(header, entry.method);
  Le16(header, entry.dos_time);
  Le16(header, entry.dos_date);
  Le32(header, 0);  // CRC and sizes: written once the data is through
  Le32(header, 0);
  Le32(header, 0);
  Le16(header, static_cast<std::uint16_t>(entry.name.size()));
  Le16(header, 0);
  header.insert(header.end(), entry.name.begin(), entry.name.end());
  if (!Put(header.data(), header.size())) return ZipAddResult::kArchiveFailed;

  CEncrypt keys;
  if (encrypt) {
    std::uint8_t encryption_header[kEncryptionHeaderSize];
    if (!RandomBytes(encryption_header, kEncryptionHeaderSize - 1)) {
      return RollBack(start) ? ZipAddResult::kSourceFailed : ZipAddResult::kArchiveFailed;
    }
    encryption_header[kEncryptionHeaderSize - 1] = static_cast<std::uint8_t>(first_pass_crc >> 24);
    // The keys change with each byte they encrypt, so the 12-byte header must pass through them
    // before the data, and the blocks must follow in order.
    keys.InitKeys(password_bytes);
    keys.ZipEncryptArray(encryption_header, kEncryptionHeaderSize);
    if (!Put(encryption_header, kEncryptionHeaderSize)) return ZipAddResult::kArchiveFailed;
  }

  std::unique_ptr<Deflater> deflater;
  if (level > 0) {
    deflater = std::make_unique<Deflater>(level > 9 ? 9 : level);
    if (!deflater->ok()) return RollBack(start) ? ZipAddResult::kSourceFailed : ZipAddResult::kArchiveFailed;
  }
  crc_register = 0xFFFFFFFFu;
  std::uint64_t total = 0;
  bool source_failed = false;
  // The empty read that marks the end still runs the body once, because the deflater needs a
  // finishing call to emit its tail. An empty source therefore also yields a complete deflate
  // stream.
  for (bool last = false; !last;) {
    const ssize_t n = source.Read(in_.data(), in_.size());
    if (n < 0) {
      source_failed = true;
      break;
    }
    last = n == 0;
    const std::size_t got = static_cast<std::size_t>(n);
    // Taken over the plain bytes, before a stored block is encrypted in place in in_.
    crc_register = Crc32UpdateRegister(crc_register, in_.data(), got);
    total += got;
    std::uint8_t* block = in_.data();
    std::size_t block_size = got;
    if (deflater) {
      if (!deflater->Run(in_.data(), got, last, deflated_)) {
        source_failed = true;
        break;
      }
      block = deflated_.data();
      block_size = deflated_.size();
    }
    if (encrypt) keys.ZipEncryptArray(block, block_size);
    if (block_size > 0 && !Put(block, block_size)) return ZipAddResult::kArchiveFailed;
  }
  entry.crc = ~crc_register;
  // A source that changed size, or content between the two passes, would
  // give an entry that does not match its header.
  if (source_failed || total != source.size || (encrypt && entry.crc != first_pass_crc)) {
    return RollBack(start) ? ZipAddResult::kSourceFailed : ZipAddResult::kArchiveFailed;
  }
  // Includes the encryption header, as ZIP counts it: 100 stored bytes give 112 when encrypted.
  const std::uint64_t compressed = offset_ - start - header.size();
  if (compressed >= kFieldLimit || offset_ >= kFieldLimit) {
    return RollBack(start) ? ZipAddResult::kSourceFailed : ZipAddResult::kArchiveFailed;
  }
  entry.compressed_size = static_cast<std::uint32_t>(compressed);
  entry.size = static_cast<std::uint32_t>(total);

  std::uint8_t fields[12];
  StoreLe32(fields, entry.crc);
  StoreLe32(fields + 4, entry.compressed_size);
  StoreLe32(fields + 8, entry.size);
  // The CRC lies 14 bytes into the header, after the signature (4) and five 16-bit fields (10),
  // with both sizes behind it. With start 5000 and 4000 bytes flushed, the patch goes to out_ at
  // 1014.
  if (start + 14 >= flushed_offset_) {
    // Still in the buffer: patched there.
    std::memcpy(out_.data() + (start + 14 - flushed_offset_), fields, sizeof fields);
  } else if (!PutAt(start + 14, fields, sizeof fields)) {
    return ZipAddResult::kArchiveFailed;
  }
  // Recorded only once complete, so a refused entry never reaches the central directory.
  entries_.push_back(std::move(entry));
  return ZipAddResult::kAdded;
}

bool ZipWriter::Finish() {
  if (fd_ < 0) return false;
  const std::uint64_t directory_start = offset_;
  std::vector<std::uint8_t> record;
  bool ok = true;
  for (const CentralEntry& e : entries_) {
    record.clear();
    Le32(record, kCentralSignature);
    Le16(record, kVersionMadeBy);
    Le16(record, kVersionNeeded);
    Le16(record, e.flags);
    Le16(record, e.method);
    Le16(record, e.dos_time);
    Le16(record, e.dos_date);
    Le32(record, e.crc);
    Le32(record, e.compressed_size);
    Le32(record, e.size);
    Le16(record, static_cast<std::uint16_t>(e.name.size()));
    Le16(record, 0);  // extra field
    Le16(record, 0);  // comment
    Le16(record, 0);  // disk number
    Le16(record, 0);  // internal attributes
    Le32(record, kExternalAttributes);
    Le32(record, e.offset);
    record.insert(record.end(), e.name.begin(), e.name.end());
    if (!Put(record.data(), record.size())) {
      ok = false;
      break;
    }
  }
  const std::uint64_t directory_size = offset_ - directory_start;
  // 22 is the length of the end record put below: 4 + 4 × 2 + 2 × 4 + 2. An archive without
  // entries consists of that record alone.
  if (ok && (directory_start >= kFieldLimit || offset_ + 22 >= kFieldLimit)) ok = false;
  if (ok) {
    record.clear();
    Le32(record, kEndSignature);
    Le16(record, 0);
    Le16(record, 0);
    Le16(record, static_cast<std::uint16_t>(entries_.size()));
    Le16(record, static_cast<std::uint16_t>(entries_.size()));
    Le32(record, static_cast<std::uint32_t>(directory_size));
    Le32(record, static_cast<std::uint32_t>(directory_start));
    Le16(record, 0);
    ok = Put(record.data(), record.size()) && Flush();
  }
  if (ok && CheckFsFault(FsOp::Sync, path_)) ok = false;
  if (ok && ::fsync(fd_) != 0) ok = false;
  // Closed even after an earlier failure, and an error reported by close itself fails the archive
  // too.
  if (::close(fd_) != 0) ok = false;
  // Marks the writer as closed, so that the destructor does not delete a finished archive.
  fd_ = -1;
  if (!ok) ::unlink(path_.c_str());
  return ok;
}

// Does nothing once the file is closed, so a call after Finish leaves the finished archive in
// place.
void ZipWriter::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(path_.c_str());
  out_.clear();
  entries_.clear();
}

}  // namespace folivant::zip
