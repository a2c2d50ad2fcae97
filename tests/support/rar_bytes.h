#pragma once
// The byte pieces the test writers of RAR archives are made of: the
// variable-length numbers and little-endian fields of the headers, the
// CRC-32 they carry, and the header block of the 5.0 layout.
#include <cstdint>
#include <string>

#include "containers/zip/crc32.h"

namespace folivant::testing::rar_bytes {

// A 5.0 header number: seven bits a byte, low bits first, the top bit set
// on every byte but the last.
inline void Vint(std::string& out, std::uint64_t value) {
  do {
    std::uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value != 0);
}

inline void Le16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void Le32(std::string& out, std::uint32_t value) {
  Le16(out, value & 0xFFFF);
  Le16(out, value >> 16);
}

inline std::uint32_t Crc(const std::string& bytes) {
  return zip::Crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A 5.0 header block: CRC-32 of what follows it, the size of `header`,
// `header`.
inline std::string Rar5HeaderBlock(const std::string& header) {
  std::string sized;
  Vint(sized, header.size());
  sized += header;
  std::string block;
  Le32(block, Crc(sized));
  return block + sized;
}

}  // namespace folivant::testing::rar_bytes
