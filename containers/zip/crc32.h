#pragma once
// CRC-32 of the ZIP format: reflected polynomial 0xEDB88320, register
// preset to 0xFFFFFFFF and complemented at the end ("123456789" gives
// 0xCBF43926).
//
// How it is fast: on x86-64 processors with carry-less multiplication the
// bulk of a buffer is folded 64 bytes at a time with PCLMULQDQ and reduced
// to 32 bits at the end (Barrett reduction); elsewhere, and for the short
// head and tail, eight table lookups handle eight bytes per step
// ("slice-by-8"). Both give the same register as the one-byte-at-a-time
// definition, which the tests check on every length and alignment.
#include <array>
#include <cstddef>
#include <cstdint>

namespace folivant::zip {

// Advances the raw CRC register (not complemented) over `size` bytes.
std::uint32_t Crc32UpdateRegister(std::uint32_t reg, const std::uint8_t* data, std::size_t size);

// The finished CRC-32 of a whole buffer.
inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  return ~Crc32UpdateRegister(0xFFFFFFFFu, data, size);
}

// The 256-entry table of the reflected polynomial (entry n is the register
// after feeding byte n into a zero register). The traditional decryption
// drives its key updates with it.
const std::array<std::uint32_t, 256>& Crc32Table();

// The CRC class of the ZIP reader: a register fed byte by byte or a whole
// array at once.
class CCRC32 {
 public:
  // The register becomes 0xFFFFFFFF.
  void ResetCRC32() { register_ = 0xFFFFFFFFu; }
  // Feeds one byte.
  void CalcCRC32Byte(std::uint8_t new_val) {
    register_ = (register_ >> 8) ^ Crc32Table()[(register_ ^ new_val) & 0xFFu];
  }
  // The finished CRC: the register's complement.
  std::uint32_t CRC32() const { return ~register_; }
  // Sets the register itself.
  void SetCRC32(std::uint32_t crc_value) { register_ = crc_value; }
  std::uint32_t GetcrcTable(int tab_num) const { return Crc32Table()[static_cast<std::uint8_t>(tab_num)]; }
  // Resets, feeds the whole array and returns the finished CRC. The
  // finished value is also left in the register itself (not its
  // complement), as the class always did; CRC32() then reads its complement.
  std::uint32_t CalcCRC32File(const std::uint8_t* data, std::size_t size) {
    register_ = ~Crc32UpdateRegister(0xFFFFFFFFu, data, size);
    return register_;
  }

 private:
  std::uint32_t register_ = 0xFFFFFFFFu;
};

}  // namespace folivant::zip
