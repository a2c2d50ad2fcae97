#pragma once
// The traditional PKWARE encryption of ZIP entries ("ZipCrypto"): three
// 32-bit keys driven by CRC-32 steps and a linear congruential update.
// The reader decrypts entries with it; the writer (zip_writer.h) encrypts
// the pages of a new container.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace folivant::zip {

class CEncrypt {
 public:
  // Sets the keys from the password's bytes (the caller chooses the byte
  // form of the password) and decrypts the first 12 bytes of `data` in
  // place: the entry's encryption header. A shorter array is decrypted as
  // far as it goes.
  void ZipPrepareKey(std::uint8_t* data, std::size_t size, std::string_view password_bytes);

  // Decrypts `size` bytes in place, going on from where the keys stand.
  void ZipDecryptArray(std::uint8_t* data, std::size_t size);

  // Encrypts `size` bytes in place, going on from where the keys stand.
  void ZipEncryptArray(std::uint8_t* data, std::size_t size);

  // Only the key set-up from a password (no header decrypted).
  void InitKeys(std::string_view password_bytes);

 private:
  std::uint8_t KeyStreamByte() const {
    const std::uint32_t temp = (key2_ | 2u) & 0xFFFFu;
    return static_cast<std::uint8_t>((temp * (temp ^ 1u)) >> 8);
  }
  void UpdateKeys(std::uint8_t plain);

  static constexpr std::uint32_t kMultiplier = 134775813u;
  std::uint32_t key0_ = 0x12345678u;
  std::uint32_t key1_ = 0x23456789u;
  std::uint32_t key2_ = 0x34567890u;
};

}  // namespace folivant::zip
