/*
 * Presents a RAR archive as one continuous run of bytes in which encrypted headers and entry data
 * appear decrypted, without ever writing a decrypted copy out. OpenFile or OpenBytes sets the
 * source, the password and the limits and then runs Build, which walks the block headers once and
 * appends segments in view order. A segment points at rebuilt header bytes in memory, at an
 * archive range to copy, or at a range to decrypt when Read reaches it. Segments and entries name
 * their cipher by index, and KeysFor derives its keys on first need. files_ and crypto_ grow in
 * step, so one file index serves both. Reads and checks change cached keys and a shared buffer, so
 * one stream must not be used from two threads at once.
 */
#include "containers/rar/rar_plain_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "containers/rar/rar5_cursor.h"
#include "containers/zip/crc32.h"
#include "platform/background_close.h"
#include "platform/regular_file.h"

namespace folivant::rar {

// The archive behind the view: an open file when fd is 0 or more, else the copy held in bytes. The
// size is taken once at opening, and the walk measures its bounds against it.
struct RarPlainStream::Source {
  int fd = -1;
  std::vector<std::uint8_t> bytes;
  std::uint64_t size = 0;

  // Closed away from the thread that lets go of the view: a share gone
  // away may hold the close.
  ~Source() { platform::CloseInBackground(fd); }
  // Exactly `n` bytes at `offset`; false when they are not there.
  bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const {
    // Subtracting from size, after offset is known not to exceed it, keeps a huge offset or length
    // from wrapping around in a sum.
    if (offset > size || n > size - offset) return false;
    if (fd < 0) {
      // An empty vector may have a null data pointer, which memcpy must not be given even for zero
      // bytes.
      if (n > 0) std::memcpy(out, bytes.data() + offset, n);
      return true;
    }
    // pread may deliver less than was asked for, so the loop goes on until all of it has arrived.
    // It takes its own offset and leaves no file position behind for the next call to depend on.
    for (std::size_t done = 0; done < n;) {
      const ssize_t got = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
      // Zero here means that the file has become shorter than it was at opening. That counts as a
      // failure, since callers rely on getting the full length.
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }
};

// The parameters of one encryption and, once KeysFor has run, its keys. These live in ciphers_,
// which grows during the walk, so lasting references are indices and not pointers.
struct RarPlainStream::Cipher {
  bool rar5 = false;
  std::array<std::uint8_t, 16> salt{};
  std::size_t salt_size = 0;
  int log2_count = 0;
  std::array<std::uint8_t, 16> iv{};  // 5.0: stored; 4.x: derived
  bool has_check = false;
  std::array<std::uint8_t, kRar5CheckSize> check{};
  // Filled by KeysFor.
  bool derived = false;
  // Remembers a failed derivation, so that later reads fail at once and do not repeat the costly
  // work.
  bool failed = false;
  std::vector<std::uint8_t> key;
  Rar5Keys rar5_keys;
};

// One run of the view. Segments follow each other without gaps in rising order of start, which the
// binary search in Read depends on.
struct RarPlainStream::Segment {
  enum class Kind { kBytes, kCopy, kDecrypt };
  std::uint64_t start = 0;  // in the view
  std::uint64_t size = 0;   // in the view
  Kind kind = Kind::kCopy;
  std::uint64_t from = 0;  // kBytes: in header_bytes_; otherwise in the archive
  // For kDecrypt, the length of the ciphertext at `from`. It may exceed size, because the cipher's
  // padding is left out of the view where the true length is known.
  std::uint64_t cipher_size = 0;
  std::size_t cipher = 0;
};

namespace {

// The two signatures share their first six bytes and part at the seventh, so comparing the full
// length of each is what tells the layouts apart.
constexpr std::uint8_t kRar4Signature[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr std::uint8_t kRar5Signature[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};
// Bounds the memory that a size field in an archive can make the walk allocate. The 4.x layout
// needs no such limit, as its header size is a 16-bit field.
constexpr std::uint64_t kLargestRar5Header = 2u * 1024 * 1024;
// The most that one Read returns, which also bounds how far buffer_ grows for decryption.
constexpr std::size_t kLargestRead = 64 * 1024;

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void PutLe16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Writes seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes
// AC 02. The loop body runs before the test, so 0 still gives one byte.
void AppendVint(std::string& out, std::uint64_t value) {
  do {
    std::uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value != 0);
}
// Gives the length after padding to whole AES blocks: 0 stays 0, 16 stays 16 and 17 becomes 32.
std::uint64_t RoundUp16(std::uint64_t n) { return (n + 15) / 16 * 16; }
std::uint32_t Crc(const std::uint8_t* p, std::size_t n) { return zip::Crc32(p, n); }
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

using Cursor = Rar5Cursor;

// A 5.0 block from its header: checksum, size, header.
std::string Rar5Block(const std::string& header) {
  // The size field counts the header alone, neither itself nor the checksum, while the checksum
  // covers the size field and the header. That is why the two are joined before the CRC is taken.
  std::string sized;
  AppendVint(sized, header.size());
  sized += header;
  std::string block(4, '\0');
  PutLe32(reinterpret_cast<std::uint8_t*>(block.data()), Crc(Bytes(sized), sized.size()));
  return block + sized;
}

// Sets the 16-bit checksum of a 4.x header (the low half of the CRC-32 of
// everything after the checksum field).
void SealRar4Header(std::string& header) {
  // Must run after the last change to the header, since a later edit would leave the checksum
  // stale. The header has to hold at least the two checksum bytes.
  auto* p = reinterpret_cast<std::uint8_t*>(header.data());
  PutLe16(p, Crc(p + 2, header.size() - 2) & 0xFFFF);
}

constexpr std::uint64_t kRar5FileHead = 2, kRar5ServiceHead = 3, kRar5EncryptionHead = 4,
                        kRar5EndHead = 5;
constexpr std::uint64_t kRar5HasExtra = 0x01, kRar5HasData = 0x02;
constexpr std::uint64_t kRar5FileIsFolder = 0x01, kRar5FileHasTime = 0x02, kRar5FileHasCrc = 0x04,
                        kRar5FileSizeUnknown = 0x08;
constexpr std::uint64_t kRar5ExtraEncryption = 1, kRar5ExtraHash = 2;
constexpr std::uint64_t kRar5CryptHasCheck = 0x01, kRar5CryptConvertedSums = 0x02;

constexpr std::uint8_t kRar4MainHead = 0x73, kRar4FileHead = 0x74, kRar4ServiceHead = 0x7A, kRar4EndHead = 0x7B;
// Bits of the 16-bit flags field at offset 3 of a 4.x header. The directory mask covers three bits
// that together mean a folder when all are set; other values of them do not.
constexpr std::uint32_t kRar4LongBlock = 0x8000, kRar4MainPassword = 0x0080, kRar4FileEncrypted = 0x0004,
                        kRar4FileSalt = 0x0400, kRar4FileLarge = 0x0100, kRar4FileDirectoryMask = 0x00E0;
constexpr std::uint8_t kRar4Stored = 0x30;
// The first unpacking version whose encryption is AES.
constexpr std::uint8_t kRar4AesVersion = 29;

}  // namespace

// Constructor and destructor are defined here because Source, Cipher and Segment are complete
// types only in this file, and destroying the members needs that.
RarPlainStream::RarPlainStream() = default;
RarPlainStream::~RarPlainStream() = default;

// The result is never null: a file that cannot be opened gives a stream with status kUnreadable
// and no segments, so its size is 0. Callers look at the status first.
std::unique_ptr<RarPlainStream> RarPlainStream::OpenFile(const std::string& path, const std::string& password,
                                                         const KdfLimits& limits) {
  std::unique_ptr<RarPlainStream> stream(new RarPlainStream());
  // The password and limits have to be in place before Build, which may derive keys while it
  // walks.
  stream->password_ = password;
  stream->limits_ = limits;
  stream->source_ = std::make_unique<Source>();
  // Never waits on a named pipe or a device: only regular files open.
  const int fd = platform::OpenRegularFile(path).release();
  struct stat st;
  // The descriptor does not belong to source_ yet, so this path closes it itself.
  // CloseInBackground has to accept -1, which it gets here after a failed open and from the
  // destructor of a source held in memory.
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    platform::CloseInBackground(fd);
    stream->status_ = Status::kUnreadable;
    return stream;
  }
  // From here on the Source owns the descriptor and closes it when the stream goes.
  stream->source_->fd = fd;
  stream->source_->size = static_cast<std::uint64_t>(st.st_size);
  stream->Build();
  return stream;
}

// Works on its own copy of the bytes, so the caller may release the buffer as soon as this
// returns.
std::unique_ptr<RarPlainStream> RarPlainStream::OpenBytes(const std::uint8_t* bytes, std::size_t size,
                                                          const std::string& password, const KdfLimits& limits) {
  std::unique_ptr<RarPlainStream> stream(new RarPlainStream());
  stream->password_ = password;
  stream->limits_ = limits;
  stream->source_ = std::make_unique<Source>();
  stream->source_->bytes.assign(bytes, bytes + size);
  stream->source_->size = size;
  stream->Build();
  return stream;
}

void RarPlainStream::Build() {
  std::uint8_t start[sizeof kRar5Signature] = {};
  // A file shorter than the longer signature gives a smaller n. Seven bytes are still enough for
  // the 4.x comparison below, and anything shorter ends as kNotRar.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof start, source_->size));
  source_->Read(0, n, start);
  if (n == sizeof kRar5Signature && std::memcmp(start, kRar5Signature, n) == 0) {
    AddCopy(0, sizeof kRar5Signature);
    BuildRar5();
  } else if (n >= sizeof kRar4Signature && std::memcmp(start, kRar4Signature, sizeof kRar4Signature) == 0) {
    AddCopy(0, sizeof kRar4Signature);
    BuildRar4();
  } else {
    status_ = Status::kNotRar;
  }
  // Damage behind encrypted headers that leaves no file to show fails the stream as a whole.
  // Otherwise the status stays kOk with damaged_ set, and the view holds the blocks before the
  // damage. A wrong password found earlier is not overwritten.
  if (status_ == Status::kOk && headers_encrypted_ && damaged_ && files_.empty()) status_ = Status::kDamaged;
}

// Derives the keys of a cipher at most once and tells whether they can be used. The flag is set
// before the attempt, so a failure is remembered as well. The 5.0 work doubles with each step of
// log2_count, and the limit is not tested here: callers must have compared it with rar5_max_log2
// beforehand.
bool RarPlainStream::KeysFor(Cipher& cipher) {
  if (cipher.derived) return !cipher.failed;
  cipher.derived = true;
  try {
    if (cipher.rar5) {
      cipher.rar5_keys = DeriveRar5Keys(password_, cipher.salt.data(), cipher.log2_count);
      cipher.key.assign(cipher.rar5_keys.key.begin(), cipher.rar5_keys.key.end());
    } else {
      const Rar3Keys keys = DeriveRar3Keys(password_, cipher.salt.data(), cipher.salt_size, limits_.rar3_rounds);
      cipher.key.assign(keys.key.begin(), keys.key.end());
      // The 4.x layout stores no initial vector; it comes out of the same derivation as the key.
      // Code that uses iv for a 4.x cipher therefore has to call KeysFor first.
      cipher.iv = keys.iv;
    }
  } catch (const std::exception&) {
    // An exception from the derivation ends here as an unusable cipher, so reading and checking
    // can report it as an ordinary result.
    cipher.failed = true;
  }
  return !cipher.failed;
}

void RarPlainStream::AddBytes(const std::string& bytes) {
  Segment segment;
  // The next segment starts where the view ends so far, so size() has to be asked before the push.
  // In the same way, `from` is taken before header_bytes_ grows.
  segment.start = size();
  segment.size = bytes.size();
  segment.kind = Segment::Kind::kBytes;
  segment.from = header_bytes_.size();
  header_bytes_ += bytes;
  if (segment.size > 0) segments_.push_back(segment);
}

// Callers have already checked that the range lies within the archive. A size of zero adds
// nothing, so blocks without data need no special case.
void RarPlainStream::AddCopy(std::uint64_t offset, std::uint64_t size_in_archive) {
  Segment segment;
  segment.start = size();
  segment.size = size_in_archive;
  segment.from = offset;
  if (segment.size > 0) segments_.push_back(segment);
}

// The ciphertext length must be a multiple of 16 and plain_size no larger than it; ReadDecrypted
// counts on both.
void RarPlainStream::AddDecrypt(std::uint64_t offset, std::uint64_t cipher_size, std::uint64_t plain_size,
                                std::size_t cipher) {
  Segment segment;
  segment.start = size();
  segment.size = plain_size;
  segment.kind = Segment::Kind::kDecrypt;
  segment.from = offset;
  segment.cipher_size = cipher_size;
  segment.cipher = cipher;
  if (segment.size > 0) segments_.push_back(segment);
}

// --- the 5.0 layout -------------------------------------------------------

void RarPlainStream::BuildRar5() {
  // Each turn brings one block into the same form, whether its header was encrypted or not, then
  // parses it and appends its segments. Segments are added once the header has passed its tests,
  // so an early return leaves the view ending after the previous block.
  const std::uint64_t end = source_->size;
  std::uint64_t pos = sizeof kRar5Signature;
  // Empty until an encryption header is met; from then on the headers that follow are read as
  // encrypted. It is an index because the file entries push further ciphers.
  std::optional<std::size_t> header_cipher;
  bool first_encrypted_header = true;
  std::vector<std::uint8_t> block;
  while (pos < end) {
    // The whole block (checksum, size, header), decrypted where needed.
    std::uint64_t after_header = 0;
    std::size_t size_length = 0;
    std::uint64_t header_size = 0;
    if (header_cipher) {
      Cipher& cipher = ciphers_[*header_cipher];
      std::uint8_t iv[16], first[16];
      // An encrypted header is preceded by its own 16-byte initial vector. The first AES block is
      // decrypted alone to learn the header's size, hence the minimum of 32 bytes.
      if (end - pos < 32 || !source_->Read(pos, 16, iv) || !source_->Read(pos + 16, 16, first) ||
          !AesCbcDecrypt(cipher.key.data(), cipher.key.size(), iv, first, 16, first)) {
        damaged_ = true;
        return;
      }
      // The size field comes after the four checksum bytes. Three bytes can express sizes up to
      // 2097151, which is just below kLargestRar5Header.
      Cursor cursor(first + 4, 3);
      const std::optional<std::uint64_t> size_field = cursor.Number();
      // Checksum, size field and header are padded together. A header of 100 bytes with a one-byte
      // size field gives 4 + 1 + 100 = 105, padded to 112, so 128 archive bytes are used with the
      // vector.
      const std::uint64_t padded = size_field ? RoundUp16(4 + cursor.at() + *size_field) : 0;
      bool fits = size_field && *size_field > 0 && *size_field <= kLargestRar5Header && padded <= end - pos - 16;
      if (fits) {
        block.resize(static_cast<std::size_t>(padded));
        // Decrypts again from the first block with the same vector, so that block holds the whole
        // header and not just what lies past the first 16 bytes.
        fits = source_->Read(pos + 16, block.size(), block.data()) &&
               AesCbcDecrypt(cipher.key.data(), cipher.key.size(), iv, block.data(), block.size(), block.data());
      }
      if (fits) {
        size_length = cursor.at();
        header_size = *size_field;
        // Cuts the padding off, which the checksum does not cover and the view must not show.
        block.resize(4 + size_length + static_cast<std::size_t>(header_size));
        fits = Crc(block.data() + 4, block.size() - 4) == Le32(block.data());
      }
      if (!fits) {
        // Without a check value, the first header is what tells a wrong password.
        if (first_encrypted_header && !cipher.has_check) {
          status_ = Status::kWrongPassword;
        } else {
          damaged_ = true;
        }
        return;
      }
      first_encrypted_header = false;
      after_header = pos + 16 + padded;
    } else {
      // Four checksum bytes and at least one size byte are needed for a block. A shorter rest ends
      // the walk without counting as damage.
      if (end - pos < 5) break;  // trailing bytes after the last block
      std::uint8_t fixed[7] = {};
      const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof fixed, end - pos));
      source_->Read(pos, got, fixed);
      Cursor cursor(fixed + 4, got - 4);
      const std::optional<std::uint64_t> size_field = cursor.Number();
      if (!size_field || *size_field == 0 || *size_field > kLargestRar5Header ||
          4 + cursor.at() + *size_field > end - pos) {
        damaged_ = true;
        return;
      }
      size_length = cursor.at();
      header_size = *size_field;
      block.resize(4 + size_length + static_cast<std::size_t>(header_size));
      if (!source_->Read(pos, block.size(), block.data())) {
        damaged_ = true;
        return;
      }
      after_header = pos + block.size();
    }
    const std::uint8_t* header = block.data() + 4 + size_length;
    const std::size_t head_size = static_cast<std::size_t>(header_size);
    Cursor cursor(header, head_size);
    const std::optional<std::uint64_t> type = cursor.Number();
    const std::optional<std::uint64_t> flags = cursor.Number();
    // Zero stands for a field whose flag is not set, so an empty value can only mean a field that
    // could not be read.
    std::optional<std::uint64_t> extra_size = 0, data_size = 0;
    if (flags && (*flags & kRar5HasExtra)) extra_size = cursor.Number();
    if (flags && (*flags & kRar5HasData)) data_size = cursor.Number();
    // after_header has been checked not to pass the end, so the subtraction cannot wrap. This test
    // also keeps the later copy or decryption of the data inside the archive.
    if (!type || !flags || !extra_size || !data_size || *extra_size > cursor.left() ||
        *data_size > end - after_header) {
      damaged_ = true;
      return;
    }
    const std::uint64_t next = after_header + *data_size;
    // For blocks that need no change. After an encrypted header the archive holds only ciphertext
    // for it, so the decrypted bytes go into memory; a plain header can be copied from its place.
    const auto emit_unchanged = [&] {
      if (header_cipher) {
        AddBytes(std::string(block.begin(), block.end()));
      } else {
        AddCopy(pos, block.size());
      }
      AddCopy(after_header, *data_size);
    };

    // This block adds nothing to the view, so a reader of the view meets the later headers as
    // ordinary plain ones. A second encryption header or an unknown version is treated as damage.
    if (*type == kRar5EncryptionHead) {
      const std::optional<std::uint64_t> version = cursor.Number();
      const std::optional<std::uint64_t> crypt_flags = version ? cursor.Number() : std::nullopt;
      Cipher cipher;
      cipher.rar5 = true;
      cipher.salt_size = kRar5SaltSize;
      if (header_cipher || !crypt_flags || *version != 0 || cursor.left() < 1 + kRar5SaltSize) {
        damaged_ = true;
        return;
      }
      cipher.log2_count = *cursor.here();
      cursor.Skip(1);
      std::memcpy(cipher.salt.data(), cursor.here(), kRar5SaltSize);
      cursor.Skip(kRar5SaltSize);
      cipher.has_check = (*crypt_flags & kRar5CryptHasCheck) != 0;
      if (cipher.has_check) {
        if (cursor.left() < kRar5CheckSize) {
          damaged_ = true;
          return;
        }
        std::memcpy(cipher.check.data(), cursor.here(), kRar5CheckSize);
      }
      // Set before the tests that follow, because Build uses it to turn a failure here into
      // kDamaged.
      headers_encrypted_ = true;
      // The limit is tested before KeysFor, so an excessive count costs no derivation. A check
      // value that is itself broken is reported as damage, as it cannot tell whether the password
      // is right.
      if (cipher.log2_count > limits_.rar5_max_log2 || (cipher.has_check && !Rar5CheckValueIntact(cipher.check.data()))) {
        damaged_ = true;
        return;
      }
      ciphers_.push_back(cipher);
      header_cipher = ciphers_.size() - 1;
      // The keys go into the element stored in ciphers_, not into the local copy, so the
      // comparison below also looks there.
      if (!KeysFor(ciphers_.back())) {
        damaged_ = true;
        return;
      }
      if (cipher.has_check &&
          !std::equal(ciphers_.back().rar5_keys.check.begin(), ciphers_.back().rar5_keys.check.end(),
                      cipher.check.begin())) {
        status_ = Status::kWrongPassword;
        return;
      }
      pos = next;
      continue;
    }
    // Other block types pass through unchanged. The end block finishes the walk, and bytes after
    // it do not enter the view.
    if (*type != kRar5FileHead && *type != kRar5ServiceHead) {
      emit_unchanged();
      if (*type == kRar5EndHead) return;
      pos = next;
      continue;
    }

    // A file or service header: the fields up to the name, then the extra area.
    const std::size_t common_end = cursor.at();
    // The extra area is found from the back of the header. With 60 header bytes and an extra size
    // of 40 it starts at 20; whatever lies between the name and that point is carried along.
    const std::size_t extra_at = head_size - static_cast<std::size_t>(*extra_size);
    if (extra_at < common_end) {
      damaged_ = true;
      return;
    }
    // Positions from this cursor, such as file_flags_end and crc_at, count from common_end and not
    // from the start of the header.
    Cursor body(header + common_end, extra_at - common_end);
    const std::optional<std::uint64_t> file_flags = body.Number();
    const std::size_t file_flags_end = body.at();
    const std::optional<std::uint64_t> unpacked_size = file_flags ? body.Number() : std::nullopt;
    // From here a failed field stops the reading of those after it, and the failure arrives at the
    // single test as a missing name_size.
    bool ok = unpacked_size && body.Number();  // attributes
    if (ok && (*file_flags & kRar5FileHasTime)) ok = body.Skip(4);
    std::optional<std::uint32_t> crc;
    std::size_t crc_at = 0;
    if (ok && (*file_flags & kRar5FileHasCrc)) {
      crc_at = body.at();
      ok = body.Skip(4);
      if (ok) crc = Le32(header + common_end + crc_at);
    }
    const std::optional<std::uint64_t> compression = ok ? body.Number() : std::nullopt;
    ok = compression && body.Number();  // host system
    const std::optional<std::uint64_t> name_size = ok ? body.Number() : std::nullopt;
    if (!name_size || *name_size > body.left()) {
      damaged_ = true;
      return;
    }
    const std::string name(reinterpret_cast<const char*>(body.here()), static_cast<std::size_t>(*name_size));

    // The extra records: the encryption record is taken out, and with
    // converted checksums the hash record too (the view could not check it).
    std::string kept_extra;
    // Having a value is what marks the entry as encrypted, even when its encryption record cannot
    // be used.
    std::optional<std::size_t> cipher_index;
    // Converted checksums depend on the password's keys, so they do not match a plain CRC of the
    // content.
    bool converted = false;
    bool unsupported_cipher = false;
    {
      const std::uint8_t* extra = header + extra_at;
      Cursor records(extra, static_cast<std::size_t>(*extra_size));
      std::vector<std::pair<std::size_t, std::size_t>> record_spans;
      bool records_ok = true;
      while (records.left() > 0) {
        const std::size_t record_start = records.at();
        const std::optional<std::uint64_t> record_size = records.Number();
        // A record's size counts from its type onwards and must be at least 1, so every turn of
        // the loop moves forward.
        if (!record_size || *record_size == 0 || *record_size > records.left()) {
          records_ok = false;
          break;
        }
        const std::size_t record_end = records.at() + static_cast<std::size_t>(*record_size);
        Cursor record(records.here(), static_cast<std::size_t>(*record_size));
        const std::optional<std::uint64_t> record_type = record.Number();
        if (record_type && *record_type == kRar5ExtraEncryption && !cipher_index) {
          Cipher cipher;
          cipher.rar5 = true;
          cipher.salt_size = kRar5SaltSize;
          const std::optional<std::uint64_t> version = record.Number();
          const std::optional<std::uint64_t> crypt_flags = version ? record.Number() : std::nullopt;
          if (!crypt_flags || record.left() < 1 + kRar5SaltSize + 16) {
            // The cipher is still pushed below, so the entry shows as encrypted while its data is
            // left undecrypted.
            unsupported_cipher = true;
          } else {
            unsupported_cipher = *version != 0;
            cipher.log2_count = *record.here();
            record.Skip(1);
            std::memcpy(cipher.salt.data(), record.here(), kRar5SaltSize);
            record.Skip(kRar5SaltSize);
            std::memcpy(cipher.iv.data(), record.here(), 16);
            record.Skip(16);
            // The flag alone is not enough: the record must also have room for the whole check
            // value, or the entry is handled as having none.
            cipher.has_check = (*crypt_flags & kRar5CryptHasCheck) != 0 && record.left() >= kRar5CheckSize;
            if (cipher.has_check) std::memcpy(cipher.check.data(), record.here(), kRar5CheckSize);
            converted = (*crypt_flags & kRar5CryptConvertedSums) != 0;
            if (cipher.log2_count > limits_.rar5_max_log2) unsupported_cipher = true;
          }
          ciphers_.push_back(cipher);
          cipher_index = ciphers_.size() - 1;
        } else {
          record_spans.emplace_back(record_start, record_end);
        }
        records.Skip(*record_size);
      }
      if (!records_ok) record_spans = {{0, static_cast<std::size_t>(*extra_size)}};
      for (const auto& [from, to] : record_spans) {
        Cursor record(extra + from, to - from);
        record.Number();
        const std::optional<std::uint64_t> record_type = record.Number();
        if (converted && records_ok && record_type && *record_type == kRar5ExtraHash) continue;
        kept_extra.append(reinterpret_cast<const char*>(extra + from), to - from);
      }
    }

    // Service blocks are rebuilt in the view like files but are not listed, so they take no file
    // index.
    if (*type == kRar5FileHead) {
      RarFileHeader file;
      file.name = name;
      file.encrypted = cipher_index.has_value();
      file.folder = (*file_flags & kRar5FileIsFolder) != 0;
      file.unpacked_size = *unpacked_size;
      // A converted value would be misleading as the CRC-32 of the content, so it is withheld here
      // and kept in stored_crc for CrcMatches.
      file.crc32 = converted ? std::nullopt : crc;
      EntryCrypto entry;
      entry.encrypted = cipher_index.has_value();
      entry.converted_crc = converted;
      entry.stored_crc = crc;
      // The 0 for an unencrypted entry is a filler. Code must look at encrypted or converted_crc
      // before it uses the index.
      entry.cipher = cipher_index.value_or(0);
      // CBC works on whole 16-byte blocks, so data of another length cannot be decrypted by this
      // stream.
      entry.undecryptable = cipher_index && (unsupported_cipher || *data_size % 16 != 0);
      files_.push_back(std::move(file));
      crypto_.push_back(entry);
    }
    if (!cipher_index) {
      emit_unchanged();
      pos = next;
      continue;
    }

    const bool decryptable = !unsupported_cipher && *data_size % 16 == 0;
    // Three bits from bit 7 upwards hold the method, and 0 means stored. A compression field of
    // 0x180 gives 3, so that entry is compressed.
    const bool stored = ((*compression >> 7) & 7) == 0;
    std::uint64_t view_data_size = *data_size;
    // Stored data has a known true length: 100 bytes take up 112 in the archive when encrypted,
    // and the view shows 100. An unknown size, or one larger than the area, keeps the full length.
    if (decryptable && stored && !(*file_flags & kRar5FileSizeUnknown) && *unpacked_size <= *data_size) {
      view_data_size = *unpacked_size;
    } else if (decryptable && !stored) {
      // This needs the keys already while opening, so each such entry costs one derivation during
      // the walk.
      view_data_size = CompressedLength(after_header, *data_size, *cipher_index);
    }
    std::uint64_t view_file_flags = *file_flags;
    // The flag goes together with the four checksum bytes cut out below; dropping one without the
    // other would shift all the fields after it.
    if (converted) view_file_flags &= ~kRar5FileHasCrc;
    std::string rebuilt;
    // When no record is left, the extra flag and its size field must both go. The fields are
    // written in the order in which the parsing above reads them: type, flags, extra size, data
    // size.
    const std::uint64_t view_flags = kept_extra.empty() ? (*flags & ~kRar5HasExtra) : (*flags | kRar5HasExtra);
    AppendVint(rebuilt, *type);
    AppendVint(rebuilt, view_flags);
    if (view_flags & kRar5HasExtra) AppendVint(rebuilt, kept_extra.size());
    if (view_flags & kRar5HasData) AppendVint(rebuilt, view_data_size);
    AppendVint(rebuilt, view_file_flags);
    const char* body_bytes = reinterpret_cast<const char*>(header + common_end);
    // The file flags were written anew, so copying resumes right after them, here in two pieces
    // around the old checksum.
    if (crc && converted) {
      rebuilt.append(body_bytes + file_flags_end, crc_at - file_flags_end);
      rebuilt.append(body_bytes + crc_at + 4, extra_at - common_end - crc_at - 4);
    } else {
      rebuilt.append(body_bytes + file_flags_end, extra_at - common_end - file_flags_end);
    }
    rebuilt += kept_extra;
    // The extra area has to be the last part of the header. Rar5Block then works out a size and
    // checksum that fit the changed content.
    AddBytes(Rar5Block(rebuilt));
    if (decryptable) {
      AddDecrypt(after_header, *data_size, view_data_size, *cipher_index);
    } else {
      AddCopy(after_header, *data_size);
    }
    pos = next;
  }
}

// The length of 5.0 compressed data without the cipher's padding: the
// compressed blocks are walked to the one marked last (readers that do not
// expect padding take it for one more block). The whole area when the
// password does not open it or the blocks do not add up.
std::uint64_t RarPlainStream::CompressedLength(std::uint64_t offset, std::uint64_t cipher_size, std::size_t cipher) {
  Cipher& keys = ciphers_[cipher];
  // With a check value, a wrong password is noticed before any data is read. Without one,
  // decrypted noise will usually fail the block checks below.
  if (!KeysFor(keys) ||
      (keys.has_check && !std::equal(keys.rar5_keys.check.begin(), keys.rar5_keys.check.end(), keys.check.begin()))) {
    return cipher_size;
  }
  // A temporary segment over the whole ciphertext lets ReadDecrypted work before the real segment
  // exists, whose size is what is being sought. Its start is not used.
  Segment area;
  area.size = cipher_size;
  area.kind = Segment::Kind::kDecrypt;
  area.from = offset;
  area.cipher_size = cipher_size;
  area.cipher = cipher;
  constexpr std::uint8_t kLastBlock = 0x40;
  for (std::uint64_t at = 0; at < cipher_size;) {
    // Block header: flags, checksum, 1 to 3 bytes of block size.
    std::uint8_t head[5] = {};
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof head, cipher_size - at));
    if (ReadDecrypted(area, at, head, want) != static_cast<std::int64_t>(want)) return cipher_size;
    // Two bits give the length of the size field less one. Flags of C8 mean two size bytes and,
    // through 0x40, the last block; a length of four is not valid.
    const std::size_t size_bytes = ((head[0] >> 3) & 3) + 1;
    if (size_bytes > 3 || 2 + size_bytes > want) return cipher_size;
    std::uint64_t block_size = 0;
    // The checksum byte is 5A combined by exclusive or with the flags and the size bytes. Flags C8
    // with size bytes 10 02 mean 528 bytes and need a checksum of 80. The block then ends at 4 +
    // 528 = 532, while the ciphertext takes up 544.
    std::uint8_t check = 0x5A ^ head[0];
    for (std::size_t i = 0; i < size_bytes; ++i) {
      block_size |= static_cast<std::uint64_t>(head[2 + i]) << (8 * i);
      check ^= head[2 + i];
    }
    if (check != head[1] || 2 + size_bytes + block_size > cipher_size - at) return cipher_size;
    // Each step covers at least three bytes, so the walk ends even when a block states a size of
    // zero.
    at += 2 + size_bytes + block_size;
    if (head[0] & kLastBlock) return at;
  }
  return cipher_size;
}

// --- the 1.5–4.x layout ---------------------------------------------------

void RarPlainStream::BuildRar4() {
  // Works as BuildRar5 does, but the main header's password flag is what switches the loop to
  // encrypted headers, starting with the next one.
  const std::uint64_t end = source_->size;
  std::uint64_t pos = sizeof kRar4Signature;
  bool first_encrypted_header = true;
  std::string block;
  while (pos < end) {
    std::uint64_t after_header = 0;
    if (headers_encrypted_) {
      // Each header: its salt, then the header encrypted and padded.
      Cipher cipher;
      cipher.salt_size = kRar3SaltSize;
      std::uint8_t first[16];
      bool fits = end - pos >= kRar3SaltSize + 16 && source_->Read(pos, kRar3SaltSize, cipher.salt.data()) &&
                  source_->Read(pos + kRar3SaltSize, 16, first);
      if (!fits) {
        damaged_ = true;
        return;
      }
      // Headers usually share one salt: reuse its keys.
      std::size_t index = ciphers_.size();
      for (std::size_t i = 0; i < ciphers_.size(); ++i) {
        // The salt size is compared too, because ciphers of entries without a salt are in the same
        // list and must not be taken for a header's.
        if (!ciphers_[i].rar5 && ciphers_[i].salt_size == kRar3SaltSize && ciphers_[i].salt == cipher.salt) index = i;
      }
      if (index == ciphers_.size()) ciphers_.push_back(cipher);
      Cipher& keys = ciphers_[index];
      fits = KeysFor(keys) && AesCbcDecrypt(keys.key.data(), 16, keys.iv.data(), first, 16, first);
      // The 16-bit size at offset 5 lies in the first AES block, so decrypting that block is
      // enough to know how much to read.
      const std::uint32_t head_size = fits ? Le16(first + 5) : 0;
      const std::uint64_t padded = RoundUp16(head_size);
      fits = fits && head_size >= 7 && padded <= end - pos - kRar3SaltSize;
      if (fits) {
        block.resize(static_cast<std::size_t>(padded));
        auto* p = reinterpret_cast<std::uint8_t*>(block.data());
        fits = source_->Read(pos + kRar3SaltSize, block.size(), p) &&
               AesCbcDecrypt(keys.key.data(), 16, keys.iv.data(), p, block.size(), p);
        // The padding is dropped before the checksum is compared, since head_size alone sets what
        // the checksum covers.
        block.resize(head_size);
        fits = fits && (Crc(p + 2, head_size - 2) & 0xFFFF) == Le16(p);
      }
      if (!fits) {
        // No check value is stored in this layout, so a first header that does not decode is taken
        // as a wrong password. Once one has decoded, the password is known to fit and a later
        // failure means damage.
        if (first_encrypted_header) {
          status_ = Status::kWrongPassword;
        } else {
          damaged_ = true;
        }
        return;
      }
      first_encrypted_header = false;
      after_header = pos + kRar3SaltSize + padded;
    } else {
      std::uint8_t fixed[7];
      // Seven bytes are the smallest header; fewer at the end of the archive finish the walk
      // without counting as damage.
      if (!source_->Read(pos, sizeof fixed, fixed)) break;  // trailing bytes after the last block
      const std::uint32_t head_size = Le16(fixed + 5);
      block.resize(head_size);
      if (head_size < sizeof fixed ||
          !source_->Read(pos, head_size, reinterpret_cast<std::uint8_t*>(block.data()))) {
        damaged_ = true;
        return;
      }
      after_header = pos + head_size;
    }
    const auto* head = reinterpret_cast<const std::uint8_t*>(block.data());
    const std::size_t head_size = block.size();
    const std::uint8_t type = head[2];
    const std::uint32_t flags = Le16(head + 3);
    const bool from_cipher = headers_encrypted_;
    const auto emit_header = [&] {
      if (from_cipher) {
        AddBytes(block);
      } else {
        AddCopy(pos, head_size);
      }
    };
    std::uint64_t data_size = 0;

    if (type == kRar4MainHead) {
      // The flag is cleared in the view because the headers after it will appear there decrypted.
      // The changed header needs a new checksum and has to come from memory.
      if (flags & kRar4MainPassword) {
        headers_encrypted_ = true;
        PutLe16(reinterpret_cast<std::uint8_t*>(block.data()) + 3, flags & ~kRar4MainPassword);
        SealRar4Header(block);
        AddBytes(block);
      } else {
        emit_header();
      }
    } else if (type == kRar4FileHead || type == kRar4ServiceHead) {
      constexpr std::size_t kNameSizeAt = 26;
      // The fixed fields end at 32. Large entries put the upper halves of both sizes there, eight
      // bytes in all, and their name starts at 40.
      std::size_t name_at = 32;
      if (head_size < name_at || ((flags & kRar4FileLarge) && head_size < name_at + 8)) {
        damaged_ = true;
        return;
      }
      data_size = Le32(head + 7);
      std::uint64_t unpacked = Le32(head + 11);
      if (flags & kRar4FileLarge) {
        // The upper half counts units of 4 GiB: a lower half of 0 with an upper half of 1 means
        // 4294967296 bytes.
        data_size |= static_cast<std::uint64_t>(Le32(head + 32)) << 32;
        unpacked |= static_cast<std::uint64_t>(Le32(head + 36)) << 32;
        name_at += 8;
      }
      const std::size_t name_size = Le16(head + kNameSizeAt);
      const bool encrypted = (flags & kRar4FileEncrypted) != 0;
      const std::size_t salt_size = encrypted && (flags & kRar4FileSalt) ? kRar3SaltSize : 0;
      // Each subtraction relies on the test before it: the header reaches name_at, then the name
      // fits, then the salt fits behind the name. In another order the unsigned values could wrap.
      if (name_size > head_size - name_at || salt_size > head_size - name_at - name_size ||
          data_size > end - after_header) {
        damaged_ = true;
        return;
      }
      // Entries made for an older unpacking version are not encrypted with AES. They stay listed,
      // but their data passes through as it is.
      const bool decryptable = encrypted && head[24] >= kRar4AesVersion && data_size % 16 == 0;
      if (type == kRar4FileHead) {
        RarFileHeader file;
        const char* name = reinterpret_cast<const char*>(head + name_at);
        // The name stops at the first zero byte, and name_size bounds the search when there is
        // none.
        file.name.assign(name, strnlen(name, name_size));
        file.encrypted = encrypted;
        file.folder = (flags & kRar4FileDirectoryMask) == kRar4FileDirectoryMask;
        file.unpacked_size = unpacked;
        file.crc32 = Le32(head + 16);
        EntryCrypto entry;
        entry.encrypted = encrypted;
        entry.undecryptable = encrypted && !decryptable;
        entry.stored_crc = file.crc32;
        // This is the index the push further down will get, so no other cipher may be added in
        // between. An unencrypted entry pushes none, and its encrypted flag keeps the index from
        // being used.
        entry.cipher = ciphers_.size();
        files_.push_back(std::move(file));
        crypto_.push_back(entry);
      }
      if (!encrypted) {
        emit_header();
        AddCopy(after_header, data_size);
      } else {
        Cipher cipher;
        cipher.salt_size = salt_size;
        std::memcpy(cipher.salt.data(), head + name_at + name_size, salt_size);
        ciphers_.push_back(cipher);
        // The salt is cut out from behind the name, and the header bytes after it move up. The
        // header size, the flags and the checksum are all adjusted to that.
        std::string rebuilt = block.substr(0, name_at + name_size);
        rebuilt += block.substr(name_at + name_size + salt_size);
        auto* p = reinterpret_cast<std::uint8_t*>(rebuilt.data());
        PutLe16(p + 3, flags & ~(kRar4FileEncrypted | kRar4FileSalt));
        PutLe16(p + 5, static_cast<std::uint32_t>(rebuilt.size()));
        std::uint64_t view_data_size = data_size;
        // Padding is cut from stored data, whose true length is known; compressed 4.x data keeps
        // it in the view.
        if (decryptable && head[25] == kRar4Stored && unpacked <= data_size) view_data_size = unpacked;
        PutLe32(p + 7, static_cast<std::uint32_t>(view_data_size));
        if (flags & kRar4FileLarge) PutLe32(p + 32, static_cast<std::uint32_t>(view_data_size >> 32));
        SealRar4Header(rebuilt);
        AddBytes(rebuilt);
        if (decryptable) {
          AddDecrypt(after_header, data_size, view_data_size, ciphers_.size() - 1);
        } else {
          AddCopy(after_header, data_size);
        }
      }
    } else {
      // Other blocks have data behind them only when this flag is set. The size then sits at
      // offset 7, which takes a header of at least 11 bytes.
      if (flags & kRar4LongBlock) {
        if (head_size < 11) {
          damaged_ = true;
          return;
        }
        data_size = Le32(head + 7);
        if (data_size > end - after_header) {
          damaged_ = true;
          return;
        }
      }
      emit_header();
      AddCopy(after_header, data_size);
      if (type == kRar4EndHead) return;
    }
    // A header has at least seven bytes, so the position rises on every turn and the loop must
    // end.
    pos = after_header + data_size;
  }
}

// --- checks ---------------------------------------------------------------

PasswordVerdict RarPlainStream::CheckPassword(std::size_t file_index) {
  // An unencrypted or unlisted entry has nothing to compare, so the answer is kUnknown, not
  // kRight.
  if (file_index >= crypto_.size() || !crypto_[file_index].encrypted) return PasswordVerdict::kUnknown;
  Cipher& cipher = ciphers_[crypto_[file_index].cipher];
  // Entries of the 4.x layout store no check value and give kUnknown too, as does a broken one,
  // which must not make a right password look wrong. The limit stands before KeysFor so that a
  // refused count is never worked through.
  if (!cipher.rar5 || !cipher.has_check || !Rar5CheckValueIntact(cipher.check.data()) ||
      cipher.log2_count > limits_.rar5_max_log2 || !KeysFor(cipher)) {
    return PasswordVerdict::kUnknown;
  }
  return std::equal(cipher.rar5_keys.check.begin(), cipher.rar5_keys.check.end(), cipher.check.begin())
             ? PasswordVerdict::kRight
             : PasswordVerdict::kWrong;
}

// No value means that the entry has no stored checksum to compare. A converted checksum whose keys
// cannot be had gives false, so it does not pass as a match.
std::optional<bool> RarPlainStream::CrcMatches(std::size_t file_index, std::uint32_t content_crc) {
  if (file_index >= crypto_.size() || !crypto_[file_index].stored_crc) return std::nullopt;
  const EntryCrypto& entry = crypto_[file_index];
  if (!entry.converted_crc) return content_crc == *entry.stored_crc;
  Cipher& cipher = ciphers_[entry.cipher];
  if (!cipher.rar5 || cipher.log2_count > limits_.rar5_max_log2 || !KeysFor(cipher)) return false;
  // The CRC of the content is converted with the entry's keys and then compared, rather than the
  // stored value being turned back.
  return Rar5ConvertedCrc(content_crc, cipher.rar5_keys) == *entry.stored_crc;
}

// --- reading --------------------------------------------------------------

std::uint64_t RarPlainStream::size() const {
  // Segments have no gaps, so the end of the last one is the length of the view. While the view is
  // being built, this is also the start of the next segment.
  return segments_.empty() ? 0 : segments_.back().start + segments_.back().size;
}

// Returns the number of bytes, 0 at the end of the view and -1 on failure. One call stays within
// one segment and within kLargestRead, so a short result is normal and callers have to ask again
// for the rest.
std::int64_t RarPlainStream::Read(std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  if (offset >= size() || n == 0) return 0;
  const auto found = std::upper_bound(segments_.begin(), segments_.end(), offset,
                                      [](std::uint64_t at, const Segment& s) { return at < s.start; });
  // With segments starting at 0, 8 and 50, offset 20 finds the one at 50 and steps back to the one
  // at 8, giving a position of 12 in it. Stepping back is possible because the first segment
  // starts at 0.
  const Segment& segment = *(found - 1);
  const std::uint64_t at = offset - segment.start;
  n = static_cast<std::size_t>(std::min<std::uint64_t>({n, segment.size - at, kLargestRead}));
  switch (segment.kind) {
    case Segment::Kind::kBytes:
      std::memcpy(out, header_bytes_.data() + segment.from + at, n);
      return static_cast<std::int64_t>(n);
    case Segment::Kind::kCopy:
      return source_->Read(segment.from + at, n, out) ? static_cast<std::int64_t>(n) : -1;
    case Segment::Kind::kDecrypt:
      return ReadDecrypted(segment, at, out, n);
  }
  return -1;
}

std::int64_t RarPlainStream::ReadDecrypted(const Segment& segment, std::uint64_t at, std::uint8_t* out,
                                           std::size_t n) {
  Cipher& cipher = ciphers_[segment.cipher];
  // Has to come before the vector is used, since for the 4.x layout this call is what fills it.
  if (!KeysFor(cipher)) return -1;
  // CBC: block k needs only ciphertext block k-1 (or the initial vector).
  const std::uint64_t first_block = at / 16 * 16;
  // For 50 bytes at position 100, decryption starts at 96, 4 bytes are skipped and 64 are
  // decrypted; the vector is the ciphertext from 80 to 95.
  const std::size_t skip = static_cast<std::size_t>(at - first_block);
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(RoundUp16(skip + n), segment.cipher_size - first_block));
  std::uint8_t iv[16];
  if (first_block == 0) {
    std::memcpy(iv, cipher.iv.data(), sizeof iv);
  } else if (!source_->Read(segment.from + first_block - 16, sizeof iv, iv)) {
    return -1;
  }
  // The work is done in buffer_ because whole blocks are decrypted, which can exceed the room in
  // `out`. From Read that is at most 65552 bytes, and the next call overwrites them.
  buffer_.resize(length);
  if (!source_->Read(segment.from + first_block, length, buffer_.data()) ||
      !AesCbcDecrypt(cipher.key.data(), cipher.key.size(), iv, buffer_.data(), length, buffer_.data())) {
    return -1;
  }
  std::memcpy(out, buffer_.data() + skip, n);
  return static_cast<std::int64_t>(n);
}

}  // namespace folivant::rar
