#pragma once
// ACE archives for the tests: small ones built byte by byte with stored
// members (any name, flags, damaged checksums), which no Debian tool can
// make, and the place of the real ACE archives kept beside the project,
// with their MANIFEST.tsv and helpers to change their headers.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "containers/ace/ace_headers.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

// The real ACE archives; MANIFEST.tsv gives each member's kind, size and
// SHA-256.
inline std::string RealAceFixtures() { return SourceDir() + "/../shared/fixtures/ace"; }

struct AceManifestRow {
  std::string archive, member, kind, size, sha256;
};

inline std::vector<AceManifestRow> ReadAceManifest() {
  std::vector<AceManifestRow> rows;
  std::ifstream in(RealAceFixtures() + "/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    AceManifestRow row;
    std::getline(fields, row.archive, '\t');
    std::getline(fields, row.member, '\t');
    std::getline(fields, row.kind, '\t');
    std::getline(fields, row.size, '\t');
    std::getline(fields, row.sha256, '\t');
    if (!row.member.empty()) rows.push_back(row);
  }
  return rows;
}

struct AceTestMember {
  AceTestMember(std::string name_in, std::string content_in, std::uint16_t flags_in = 0,
                std::uint32_t attributes_in = 0x20)
      : name(std::move(name_in)), content(std::move(content_in)), flags(flags_in), attributes(attributes_in) {}
  std::string name;
  std::string content;
  std::uint16_t flags = 0;         // added to ADDSIZE (0x4000 encrypted)
  std::uint32_t attributes = 0x20;  // 0x10 folder
  bool bad_crc = false;            // the stored CRC-32 does not match the content
};

inline void AppendAceLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::uint32_t AceCrcOf(const std::string& bytes) {
  return ace::AceCrc32(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A block: CRC-16 and size, then `header` (from its type on).
inline std::string AceBlock(const std::string& header) {
  std::string block;
  AppendAceLe(block, AceCrcOf(header) & 0xFFFF, 2);
  AppendAceLe(block, header.size(), 2);
  return block + header;
}

inline std::string AceMainHeader(bool solid) {
  std::string h;
  h.push_back(0);  // archive header
  AppendAceLe(h, solid ? 0x8000 : 0, 2);
  h += "**ACE**";
  h += std::string("\x14\x14\x02\x00", 4);  // versions 2.0, Win32, volume 0
  AppendAceLe(h, 0, 4);                      // time
  h.append(8, '\0');                         // reserved
  return AceBlock(h);
}

inline std::string AceFileHeader(const AceTestMember& m, std::uint8_t method, std::uint64_t packed_size) {
  std::string h;
  h.push_back(1);  // file header, 32-bit sizes
  AppendAceLe(h, 0x0001 | m.flags, 2);
  AppendAceLe(h, packed_size, 4);
  AppendAceLe(h, m.content.size(), 4);
  AppendAceLe(h, 0, 4);  // time
  AppendAceLe(h, m.attributes, 4);
  AppendAceLe(h, AceCrcOf(m.content) ^ (m.bad_crc ? 1u : 0u), 4);
  h.push_back(static_cast<char>(method));
  h.push_back(3);        // quality
  AppendAceLe(h, 0x0A, 2);  // dictionary 2^20
  AppendAceLe(h, 0, 2);  // reserved
  AppendAceLe(h, m.name.size(), 2);
  h += m.name;
  return AceBlock(h);
}

// An archive of stored members.
inline std::string BuildAce(const std::vector<AceTestMember>& members, bool solid = false) {
  std::string out = AceMainHeader(solid);
  for (const AceTestMember& m : members) out += AceFileHeader(m, 0, m.content.size()) + m.content;
  return out;
}

// One member header of a real archive, as offsets into its bytes.
struct AceHeaderAt {
  std::size_t start = 0;  // the block's CRC-16
  std::size_t size = 0;   // 4 + the header size
};

// The file headers of `bytes` in order (the directory must be readable).
inline std::vector<AceHeaderAt> AceFileHeaders(const std::string& bytes) {
  const ace::AceMemorySource source(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const ace::AceDirectory directory = ace::ReadAceDirectory(source);
  std::vector<AceHeaderAt> headers;
  std::size_t offset = 0;
  auto le16 = [&bytes](std::size_t at) {
    return static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
  };
  offset = 4 + le16(2);  // the archive header
  for (const ace::AceMember& member : directory.members) {
    const std::size_t size = 4 + le16(offset + 2);
    headers.push_back({offset, size});
    offset = static_cast<std::size_t>(member.data_offset + member.packed_size);
  }
  return headers;
}

// Recomputes the CRC-16 of the header at `at` after a change to its bytes.
inline void ResealAceHeader(std::string& bytes, const AceHeaderAt& at) {
  const std::string header = bytes.substr(at.start + 4, at.size - 4);
  const std::uint32_t crc = AceCrcOf(header) & 0xFFFF;
  bytes[at.start] = static_cast<char>(crc & 0xFF);
  bytes[at.start + 1] = static_cast<char>(crc >> 8);
}

}  // namespace folivant::testing
