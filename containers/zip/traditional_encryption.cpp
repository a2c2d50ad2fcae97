/*
 * Runs a bytewise stream cipher over three chained keys. Both directions advance the keys by the
 * plaintext, so they stay in step over the same data. The keys carry over between calls, so set-up
 * comes first and the data must then pass once, in order.
 */
#include "containers/zip/traditional_encryption.h"

#include "containers/zip/crc32.h"

namespace folivant::zip {
namespace {

inline std::uint32_t CrcStep(std::uint32_t reg, std::uint8_t byte) {
  return (reg >> 8) ^ Crc32Table()[(reg ^ byte) & 0xFFu];
}

}  // namespace

void CEncrypt::UpdateKeys(std::uint8_t plain) {
  key0_ = CrcStep(key0_, plain);
  // Takes key0_ as just updated, and key2_ then takes the new key1_'s top byte, so these steps
  // cannot change places.
  key1_ = (key1_ + (key0_ & 0xFFu)) * kMultiplier + 1u;  // modulo 2^32 by unsigned wrap-around
  key2_ = CrcStep(key2_, static_cast<std::uint8_t>(key1_ >> 24));
}

void CEncrypt::InitKeys(std::string_view password_bytes) {
  key0_ = 0x12345678u;
  key1_ = 0x23456789u;
  key2_ = 0x34567890u;
  for (char c : password_bytes) UpdateKeys(static_cast<std::uint8_t>(c));
}

void CEncrypt::ZipPrepareKey(std::uint8_t* data, std::size_t size, std::string_view password_bytes) {
  InitKeys(password_bytes);
  ZipDecryptArray(data, size < 12 ? size : 12);
}

void CEncrypt::ZipDecryptArray(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t plain = data[i] ^ KeyStreamByte();
    UpdateKeys(plain);
    data[i] = plain;
  }
}

void CEncrypt::ZipEncryptArray(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    // Saved first: data[i] is about to hold ciphertext, but the keys must advance by the
    // plaintext.
    const std::uint8_t plain = data[i];
    data[i] = plain ^ KeyStreamByte();
    UpdateKeys(plain);
  }
}

}  // namespace folivant::zip
