#pragma once
// Writes RAR archives in the 5.0 layout for the tests and benchmarks, as no
// RAR creator is at hand: members with any name the caller gives (also
// "../x" or "/abs"), symbolic and hard links, folders, stored or
// compressed data, solid archives in which every compressed member
// continues the decoder state of the one before, and members that claim
// encryption or carry a wrong checksum.
//
// Compressed members are real compressed blocks: each block has its
// header (flags, checksum byte, size) and a Huffman table section, but the
// tables give every literal byte an 8-bit code and nothing else a code, so
// the coded data is the content itself. Archive readers still have to run
// their full decoder over it, and in a solid archive they have to decode
// every member before the one they want, which is what the tests and the
// benchmark need.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/rar_bytes.h"

namespace folivant::testing {

struct Rar5Member {
  enum class Kind { kFile, kSymlink, kHardLink, kFolder };

  std::string name;           // written as given
  std::string content;        // kFile only
  Kind kind = Kind::kFile;
  std::string link_target;    // kSymlink, kHardLink
  // Carries an encryption record (fixed salt and vector) while the data
  // stays as given, so readers see an encrypted member they cannot open.
  bool encryption_record = false;
  bool bad_crc = false;       // the stored data checksum does not match
  std::uint8_t host = 1;      // 0 Windows, 1 Unix
  // The attributes field as given; otherwise Unix modes by kind.
  std::optional<std::uint64_t> attributes;
  // A kFile that keeps its data and also carries a redirection record of
  // this type (2: Windows symbolic link) to link_target; 0: none.
  std::uint64_t file_redirection = 0;
  // The unpacked size the header declares, when not the content's size.
  std::optional<std::uint64_t> declared_size;

  static Rar5Member File(std::string name, std::string content) {
    return {std::move(name), std::move(content), Kind::kFile, "", false, false, 1, std::nullopt, 0, std::nullopt};
  }
  static Rar5Member Symlink(std::string name, std::string target) {
    return {std::move(name), "", Kind::kSymlink, std::move(target), false, false, 1, std::nullopt, 0, std::nullopt};
  }
  static Rar5Member HardLink(std::string name, std::string target) {
    return {std::move(name), "", Kind::kHardLink, std::move(target), false, false, 1, std::nullopt, 0, std::nullopt};
  }
  static Rar5Member Folder(std::string name) { return {std::move(name), "", Kind::kFolder, "", false, false, 1, std::nullopt, 0, std::nullopt}; }

  Rar5Member WithEncryptionRecord() const {
    Rar5Member m = *this;
    m.encryption_record = true;
    return m;
  }
  Rar5Member WithBadCrc() const {
    Rar5Member m = *this;
    m.bad_crc = true;
    return m;
  }
  // Of a Windows host, with these attributes.
  Rar5Member OnWindows(std::uint64_t windows_attributes) const {
    Rar5Member m = *this;
    m.host = 0;
    m.attributes = windows_attributes;
    return m;
  }
  Rar5Member WithDeclaredSize(std::uint64_t size) const {
    Rar5Member m = *this;
    m.declared_size = size;
    return m;
  }
  Rar5Member WithRedirection(std::uint64_t type, std::string target) const {
    Rar5Member m = *this;
    m.file_redirection = type;
    m.link_target = std::move(target);
    return m;
  }
};

struct Rar5WriteOptions {
  // Members are compressed (method "normal" in the header); otherwise stored.
  bool compressed = true;
  // A solid archive: the archive's solid flag, and every compressed member
  // after the first carries the member's solid flag.
  bool solid = false;
  // Most content bytes one compressed block carries.
  std::size_t block_bytes = 64 * 1024;
  // Every file header carries a modification time.
  bool modification_time = true;

  // Stored members without times: the plainest headers, for tests that
  // cut or patch archives at fixed places.
  static Rar5WriteOptions Plain() {
    Rar5WriteOptions options;
    options.compressed = false;
    options.modification_time = false;
    return options;
  }
};

namespace rar5_writer {

using namespace rar_bytes;

// The Huffman table section of a compressed block. First the 20 lengths
// of the code that codes the table's lengths, four bits each: symbol 8
// ("length 8") and symbol 19 ("a run of 11 + 7-bit count zeros") get
// 1-bit codes, 0 and 1 in canonical order. Then the 430 lengths of the
// main (306), distance (64), low distance (16) and repeat (44) tables:
// 256 literals of length 8 (256 "0" bits), then 174 zeros as two runs
// (138 and 36). 352 bits, so the section ends on a byte boundary.
inline std::string LiteralOnlyTables() {
  std::string out(10, '\0');
  out[4] = 0x10;               // nibble 8 (symbol 8) = 1
  out[9] = 0x01;               // nibble 19 (symbol 19) = 1
  out.append(32, '\0');        // 256 times symbol 8
  out.push_back(static_cast<char>(0xFF));  // 1, then 127: 138 zeros
  out.push_back(static_cast<char>(0x99));  // 1, then 25: 36 zeros
  return out;
}

// One compressed block: flags, checksum byte, size, the tables, then the
// literals, which with 8-bit codes in symbol order are the bytes themselves.
inline std::string CompressedBlock(const char* data, std::size_t size, bool last) {
  std::string payload = LiteralOnlyTables();
  payload.append(data, size);
  const std::size_t block_size = payload.size();
  const int size_bytes = block_size < 0x100 ? 1 : block_size < 0x10000 ? 2 : 3;
  // Table present, last block of the member, the size's byte count less
  // one, and the valid bits of the last byte less one (all 8 are used).
  const std::uint8_t flags =
      static_cast<std::uint8_t>(0x80 | (last ? 0x40 : 0) | ((size_bytes - 1) << 3) | 7);
  std::uint8_t check = 0x5A ^ flags;
  for (int i = 0; i < size_bytes; ++i) check ^= static_cast<std::uint8_t>(block_size >> (8 * i));
  std::string block;
  block.push_back(static_cast<char>(flags));
  block.push_back(static_cast<char>(check));
  for (int i = 0; i < size_bytes; ++i) block.push_back(static_cast<char>((block_size >> (8 * i)) & 0xFF));
  return block + payload;
}

inline std::string CompressedData(const std::string& content, std::size_t block_bytes) {
  std::string out;
  if (block_bytes == 0) block_bytes = content.size();
  for (std::size_t at = 0; at < content.size(); at += block_bytes) {
    const std::size_t n = std::min(block_bytes, content.size() - at);
    out += CompressedBlock(content.data() + at, n, at + n == content.size());
  }
  return out;
}

}  // namespace rar5_writer

// The bytes of a RAR 5.0 archive holding `members` in this order.
// Empty files, links and folders are always stored (they have no data).
inline std::string WriteRar5Archive(const std::vector<Rar5Member>& members, const Rar5WriteOptions& options = {}) {
  using namespace rar5_writer;
  std::string out("Rar!\x1A\x07\x01\x00", 8);

  std::string main;
  Vint(main, 1);  // main archive header
  Vint(main, 0);  // header flags
  Vint(main, options.solid ? 0x0004 : 0);  // archive flags: solid
  out += Rar5HeaderBlock(main);

  constexpr std::uint32_t kModified = 1700000000;  // 2023-11-14, any fixed time
  constexpr std::uint64_t kDictionary4MiB = 5;     // 128 KiB << 5
  bool first_compressed = true;
  for (const Rar5Member& m : members) {
    const bool is_file = m.kind == Rar5Member::Kind::kFile;
    const bool compress = options.compressed && is_file && !m.content.empty();
    const std::string data = !is_file ? "" : compress ? CompressedData(m.content, options.block_bytes) : m.content;

    std::string extra;
    if (m.encryption_record) {
      std::string record;
      Vint(record, 1);             // encryption
      Vint(record, 0);             // version
      Vint(record, 0);             // flags
      record.push_back(15);        // key derivation count
      record.append(32, '\x5A');   // salt and initial vector
      Vint(extra, record.size());
      extra += record;
    }
    const std::uint64_t redirection = m.kind == Rar5Member::Kind::kSymlink    ? 1   // Unix symbolic link
                                      : m.kind == Rar5Member::Kind::kHardLink ? 4   // hard link
                                                                              : m.file_redirection;
    if (redirection != 0) {
      std::string record;
      Vint(record, 5);  // file system redirection
      Vint(record, redirection);
      Vint(record, 0);
      Vint(record, m.link_target.size());
      record += m.link_target;
      Vint(extra, record.size());
      extra += record;
    }

    std::uint64_t compression = 0;  // version 0 (the 5.0 algorithm), stored
    if (compress) {
      compression |= 3u << 7;  // method "normal"
      compression |= kDictionary4MiB << 10;
      if (options.solid && !first_compressed) compression |= 0x40;
      first_compressed = false;
    }
    const bool folder = m.kind == Rar5Member::Kind::kFolder;
    std::string header;
    Vint(header, 2);  // file header
    Vint(header, 0x0002 | (extra.empty() ? 0 : 0x0001));  // data area, extra area
    if (!extra.empty()) Vint(header, extra.size());
    Vint(header, data.size());
    // Folder, time, CRC present.
    Vint(header, (folder ? 0x0001 : 0) | (options.modification_time ? 0x0002 : 0) | 0x0004);
    Vint(header, m.declared_size.value_or(m.content.size()));
    Vint(header, m.attributes ? *m.attributes
                 : folder ? 040755
                 : m.kind == Rar5Member::Kind::kSymlink ? 0120777
                                                         : 0100644);
    if (options.modification_time) Le32(header, kModified);
    Le32(header, Crc(is_file ? m.content : "") ^ (m.bad_crc ? 1u : 0u));
    Vint(header, compression);
    Vint(header, m.host);
    Vint(header, m.name.size());
    header += m.name;
    header += extra;
    out += Rar5HeaderBlock(header) + data;
  }

  std::string end;
  Vint(end, 5);  // end of archive
  Vint(end, 0);
  Vint(end, 0);
  out += Rar5HeaderBlock(end);
  return out;
}

}  // namespace folivant::testing
