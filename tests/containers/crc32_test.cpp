/*
 * Checks the CRC-32 code against published check values and against a plain bitwise version kept
 * here as the reference. The register starts as all ones and is inverted once at the end. Crc32
 * does both itself, while Crc32UpdateRegister leaves them to its caller so that data can come in
 * pieces.
 */
#include "containers/zip/crc32.h"

#include <gtest/gtest.h>

#include "tests/containers/zip_fixtures.h"

namespace folivant::zip {
namespace {

// The definition, one bit at a time.
std::uint32_t BitwiseCrc(const std::uint8_t* p, std::size_t n, std::uint32_t reg = 0xFFFFFFFFu) {
  for (std::size_t i = 0; i < n; ++i) {
    reg ^= p[i];
    for (int k = 0; k < 8; ++k) reg = (reg & 1u) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
  }
  // This is the raw register, not yet inverted, so it compares directly with Crc32UpdateRegister.
  return reg;
}

// The pointer is borrowed: for a literal, the temporary string lives only until the end of the
// full expression.
const std::uint8_t* U8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(Crc32Test, KnownValues) {
  EXPECT_EQ(Crc32(U8("123456789"), 9), 0xCBF43926u);
  const std::uint8_t zero = 0;
  EXPECT_EQ(Crc32(&zero, 1), 0xD202EF8Du);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  EXPECT_EQ(Crc32Table()[1], 0x77073096u);
  EXPECT_EQ(Crc32Table()[255], 0x2D02EF8Du);
}

TEST(Crc32Test, EveryLengthAndAlignmentMatchesTheDefinition) {
  // Lengths around the folding paths' thresholds and block sizes, at every
  // alignment of the start.
  const std::string data = folivant::testing::RandomBytes(4096 + 64, 11);
  for (std::size_t align = 0; align < 16; ++align) {
    // Tries every length up to 300, then steps of 37.
    for (std::size_t len = 0; len <= 1100; len += (len < 300 ? 1 : 37)) {
      ASSERT_EQ(Crc32UpdateRegister(0xFFFFFFFFu, U8(data) + align, len), BitwiseCrc(U8(data) + align, len))
          << "align " << align << " len " << len;
    }
  }
}

TEST(Crc32Test, RegisterCarriesAcrossPieces) {
  const std::string data = folivant::testing::RandomBytes(1 << 20, 5);
  const std::uint32_t whole = Crc32(U8(data), data.size());
  std::uint32_t reg = 0xFFFFFFFFu;
  std::size_t pos = 0;
  for (std::size_t piece : {1u, 127u, 128u, 4096u, 65537u, 3u}) {
    reg = Crc32UpdateRegister(reg, U8(data) + pos, piece);
    pos += piece;
  }
  reg = Crc32UpdateRegister(reg, U8(data) + pos, data.size() - pos);
  // Inverting between pieces instead would spoil the register for the next one.
  EXPECT_EQ(~reg, whole);
  EXPECT_EQ(~BitwiseCrc(U8(data), data.size()), whole);
}

TEST(Crc32Test, ClassFeedsBytesAndWholeArrays) {
  CCRC32 crc;
  crc.ResetCRC32();
  for (char c : std::string("123456789")) crc.CalcCRC32Byte(static_cast<std::uint8_t>(c));
  EXPECT_EQ(crc.CRC32(), 0xCBF43926u);
  EXPECT_EQ(crc.GetcrcTable(1), 0x77073096u);

  // The call starts afresh, whatever the bytes before it left in the register.
  EXPECT_EQ(crc.CalcCRC32File(U8("123456789"), 9), 0xCBF43926u);
  // The finished value stays in the register itself.
  EXPECT_EQ(crc.CRC32(), ~0xCBF43926u);
  crc.SetCRC32(0);
  EXPECT_EQ(crc.CRC32(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace folivant::zip
