#pragma once
// Writes RAR archives in the 1.5–4.x layout for the tests: stored members
// whose header fields the caller chooses (flags, host system, attributes,
// the name bytes as stored), so that names in the Unicode name encoding,
// links of the Unix host and folders of the Windows host can be made
// without a RAR creator.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/rar_bytes.h"

namespace folivant::testing {

struct Rar4Member {
  std::string stored_name;  // the name field as stored (see Rar4UnicodeName)
  std::string content;      // stored as is; a Unix link's content is its target
  std::uint16_t flags = 0;  // file header flags beside the long-block flag
  std::uint8_t host = 3;    // 0 MS-DOS, 2 Windows, 3 Unix
  std::uint32_t attributes = 0100644;

  static Rar4Member File(std::string name, std::string content) {
    return {std::move(name), std::move(content)};
  }
};

namespace rar4_writer {

constexpr std::uint16_t kUnicodeName = 0x0200;

using namespace rar_bytes;

// A block: the low half of the CRC-32 of everything after the CRC field,
// then the type, flags, size and the rest of the header.
inline std::string Block(std::uint8_t type, std::uint16_t flags, const std::string& rest) {
  std::string body;
  body.push_back(static_cast<char>(type));
  Le16(body, flags);
  Le16(body, static_cast<std::uint32_t>(7 + rest.size()));
  body += rest;
  const std::uint32_t crc = Crc(body);
  std::string block;
  Le16(block, crc & 0xFFFF);
  return block + body;
}

}  // namespace rar4_writer

// The name field of a member with the Unicode name flag: the 8-bit `ascii`
// name, a zero byte, then the UTF-16 code units of `utf16` in the name
// encoding (each unit written in full: low byte, high byte).
inline std::string Rar4UnicodeName(const std::string& ascii, const std::u16string& utf16) {
  std::string out = ascii;
  out.push_back('\0');
  out.push_back('\0');  // the high byte of the short forms, unused here
  for (std::size_t i = 0; i < utf16.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, utf16.size() - i);
    out.push_back(static_cast<char>(0xAA));  // four times "a full unit follows"
    for (std::size_t k = 0; k < n; ++k) {
      out.push_back(static_cast<char>(utf16[i + k] & 0xFF));
      out.push_back(static_cast<char>(utf16[i + k] >> 8));
    }
  }
  return out;
}

// The bytes of a RAR 1.5–4.x archive holding `members` in this order.
inline std::string WriteRar4Archive(const std::vector<Rar4Member>& members) {
  using namespace rar4_writer;
  std::string out("Rar!\x1A\x07\x00", 7);
  out += Block(0x73, 0, std::string(6, '\0'));  // main header, two reserved fields
  for (const Rar4Member& m : members) {
    std::string rest;
    Le32(rest, static_cast<std::uint32_t>(m.content.size()));  // packed size
    Le32(rest, static_cast<std::uint32_t>(m.content.size()));  // unpacked size
    rest.push_back(static_cast<char>(m.host));
    Le32(rest, Crc(m.content));
    Le32(rest, 0x5A2E6000);  // 2025-01-14, any fixed DOS time
    rest.push_back(20);      // version needed
    rest.push_back(0x30);    // stored
    Le16(rest, static_cast<std::uint32_t>(m.stored_name.size()));
    Le32(rest, m.attributes);
    rest += m.stored_name;
    out += Block(0x74, static_cast<std::uint16_t>(0x8000 | m.flags), rest) + m.content;
  }
  out += Block(0x7B, 0x4000, "");
  return out;
}

}  // namespace folivant::testing
