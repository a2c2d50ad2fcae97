#pragma once
// A decrypted view of an encrypted RAR archive: the same archive as a plain
// (unencrypted) RAR byte stream that a reader without decryption can walk.
// - Encrypted headers are decrypted, their initial vectors or salts are
//   left out and the header checksums recomputed; the archive's
//   encryption header (5.0) or header-encryption flag (4.x) is dropped.
// - Entries with encrypted data lose their encryption record (5.0) or
//   encryption flag and salt (4.x), and their data areas are decrypted as
//   they are read. The cipher pads to 16 bytes: stored entries are cut to
//   their unpacked size, 5.0 compressed ones after their last block. 5.0 entries with converted checksums lose
//   the checksum: the caller checks the content through EntryCrypto.
// Only the headers are kept in memory; data is read from the archive and
// decrypted block by block when asked for. Keys are derived on first use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "containers/rar/rar_crypto.h"
#include "containers/rar/rar_headers.h"

namespace folivant::rar {

// How much key derivation one archive may ask for.
struct KdfLimits {
  // 5.0 iteration exponents above this are refused as damage.
  int rar5_max_log2 = kRar5MaxKdfLog2;
  // SHA-1 rounds of the 4.x derivation (archives use kRar3KdfRounds).
  std::uint32_t rar3_rounds = kRar3KdfRounds;
};

enum class PasswordVerdict { kUnknown, kRight, kWrong };

// What one file entry's encryption tells, in the order of `files()`.
struct EntryCrypto {
  bool encrypted = false;
  // The data area is no whole number of cipher blocks, or uses a cipher
  // this view does not decrypt: its content cannot be right.
  bool undecryptable = false;
  // The stored CRC is converted with the checksum key (5.0).
  bool converted_crc = false;
  // The CRC as stored in the archive.
  std::optional<std::uint32_t> stored_crc;
  std::size_t cipher = 0;  // the entry's key material, inside the stream
};

class RarPlainStream {
 public:
  enum class Status {
    kOk,
    kUnreadable,     // the file cannot be opened
    kNotRar,         // no RAR signature
    kWrongPassword,  // the encrypted headers do not open with the password
    kDamaged,        // the encrypted headers cannot be walked at all
  };

  // Builds the view of the archive at `path`.
  static std::unique_ptr<RarPlainStream> OpenFile(const std::string& path, const std::string& password,
                                                  const KdfLimits& limits = {});
  // The same over bytes in memory (copied).
  static std::unique_ptr<RarPlainStream> OpenBytes(const std::uint8_t* bytes, std::size_t size,
                                                   const std::string& password, const KdfLimits& limits = {});
  ~RarPlainStream();
  RarPlainStream(const RarPlainStream&) = delete;
  RarPlainStream& operator=(const RarPlainStream&) = delete;

  Status status() const { return status_; }
  // The walk stopped at a header that does not fit; the view ends before it.
  bool damaged() const { return damaged_; }
  bool headers_encrypted() const { return headers_encrypted_; }
  // The file entries as the view shows them (names from the decrypted
  // headers; `encrypted` as in the archive; crc32 only where the view
  // keeps it).
  const std::vector<RarFileHeader>& files() const { return files_; }
  const std::vector<EntryCrypto>& crypto() const { return crypto_; }

  // Whether the password opens the entry's data, by its check value
  // (5.0); kUnknown where there is none. Derives the key.
  PasswordVerdict CheckPassword(std::size_t file_index);
  // Whether `content_crc`, the CRC-32 of the entry's unpacked content,
  // matches the stored one (converted with the checksum key where the
  // entry asks for that); nullopt when the archive stores none.
  std::optional<bool> CrcMatches(std::size_t file_index, std::uint32_t content_crc);

  // The view's size, and reads from it: up to `n` bytes at `offset`
  // (fewer at the end of a piece); -1 when the archive cannot be read.
  std::uint64_t size() const;
  std::int64_t Read(std::uint64_t offset, std::uint8_t* out, std::size_t n);

  struct Source;
  struct Cipher;
  struct Segment;

 private:
  RarPlainStream();
  void Build();
  void BuildRar5();
  void BuildRar4();
  bool KeysFor(Cipher& cipher);
  void AddBytes(const std::string& bytes);
  void AddCopy(std::uint64_t offset, std::uint64_t size);
  void AddDecrypt(std::uint64_t offset, std::uint64_t cipher_size, std::uint64_t plain_size, std::size_t cipher);
  std::uint64_t CompressedLength(std::uint64_t offset, std::uint64_t cipher_size, std::size_t cipher);
  std::int64_t ReadDecrypted(const Segment& segment, std::uint64_t at, std::uint8_t* out, std::size_t n);

  std::unique_ptr<Source> source_;
  std::string password_;
  KdfLimits limits_;
  Status status_ = Status::kOk;
  bool damaged_ = false;
  bool headers_encrypted_ = false;
  std::vector<RarFileHeader> files_;
  std::vector<EntryCrypto> crypto_;
  std::vector<Cipher> ciphers_;
  std::vector<Segment> segments_;
  std::string header_bytes_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace folivant::rar
