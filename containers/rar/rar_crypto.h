#pragma once
// The ciphers and key derivations of encrypted RAR archives, over OpenSSL's
// libcrypto, which is reached through the cipher module loaded at the first
// call (where it cannot be loaded, every call fails as it does when the
// library itself fails):
// - the 5.0 layout: AES-256-CBC; the key, a checksum key and the password
//   check value come from one PBKDF2-HMAC-SHA256 run over the UTF-8
//   password (2^n iterations for the key, 16 more for the checksum key,
//   16 more again for the check value);
// - the 3.x/4.x layout: AES-128-CBC; key and initial vector come from
//   SHA-1 rounds over the UTF-16LE password and an 8-byte salt.
// Derived keys are slow to make by design, so they are kept in memory for
// the life of the process, looked up by a digest of password and salt;
// nothing is ever written anywhere.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace folivant::rar {

// PBKDF2 (RFC 8018) with HMAC-SHA-256: `size` bytes of derived key.
std::vector<std::uint8_t> Pbkdf2HmacSha256(std::string_view password, const std::uint8_t* salt,
                                           std::size_t salt_size, std::uint32_t iterations, std::size_t size);

// --- the 5.0 layout -------------------------------------------------------

inline constexpr std::size_t kRar5SaltSize = 16;
inline constexpr std::size_t kRar5CheckSize = 12;  // 8-byte value + 4-byte checksum
// The largest iteration exponent the layout allows.
inline constexpr int kRar5MaxKdfLog2 = 24;

struct Rar5Keys {
  std::array<std::uint8_t, 32> key{};       // AES-256 key
  std::array<std::uint8_t, 32> hash_key{};  // converts checksums ("tweaked" CRCs)
  std::array<std::uint8_t, 8> check{};      // compared with the stored check value
};

// Derives (or finds in the cache) the keys of `password` with `salt`
// (kRar5SaltSize bytes) and 2^log2_count iterations.
Rar5Keys DeriveRar5Keys(std::string_view password, const std::uint8_t* salt, int log2_count);

// True when the 4-byte checksum of a stored check value matches its 8
// bytes: the value itself is intact and can tell a wrong password.
bool Rar5CheckValueIntact(const std::uint8_t* check);

// The stored form of `crc` in an entry with converted checksums.
std::uint32_t Rar5ConvertedCrc(std::uint32_t crc, const Rar5Keys& keys);

// --- the 3.x/4.x layout ---------------------------------------------------

inline constexpr std::size_t kRar3SaltSize = 8;
inline constexpr std::uint32_t kRar3KdfRounds = 0x40000;

struct Rar3Keys {
  std::array<std::uint8_t, 16> key{};
  std::array<std::uint8_t, 16> iv{};
};

// Derives (or finds in the cache) key and initial vector of `password`
// (UTF-8, hashed as UTF-16LE) with `salt` (kRar3SaltSize bytes, or none
// when salt_size is 0). `rounds` is a multiple of 16; archives use
// kRar3KdfRounds.
Rar3Keys DeriveRar3Keys(std::string_view password, const std::uint8_t* salt, std::size_t salt_size,
                        std::uint32_t rounds = kRar3KdfRounds);

// The UTF-16LE bytes of UTF-8 text; malformed sequences become U+FFFD.
std::vector<std::uint8_t> Utf16LeBytes(std::string_view utf8);

// --- the cipher -----------------------------------------------------------

// AES-CBC decryption without padding of `size` bytes (a multiple of 16)
// with a 16- or 32-byte key. False when the cipher cannot run.
bool AesCbcDecrypt(const std::uint8_t* key, std::size_t key_size, const std::uint8_t* iv, const std::uint8_t* in,
                   std::size_t size, std::uint8_t* out);

}  // namespace folivant::rar
