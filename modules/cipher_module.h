#pragma once
// The interface of libfolivant_cipher.so, the module that holds every call
// into OpenSSL's libcrypto: the digests and the AES-CBC decryption of
// encrypted archives. Digest states are opaque to the caller. No exception
// leaves the module; each function reports failure by its result. Safe
// from several threads at once, each with its own digest states.
#include <cstddef>
#include <cstdint>

namespace folivant::modules {

struct CipherModule {
  static constexpr int kVersion = 1;
  enum Digest : int { kSha1 = 1, kSha256 = 2 };
  int version;
  // A new digest state; nullptr when out of memory.
  void* (*digest_new)() noexcept;
  void (*digest_free)(void* state) noexcept;
  bool (*digest_init)(void* state, int digest) noexcept;
  bool (*digest_update)(void* state, const void* data, std::size_t size) noexcept;
  // Writes the digest (20 or 32 bytes) to `out`.
  bool (*digest_final)(void* state, std::uint8_t* out) noexcept;
  // `to` becomes a copy of `from`.
  bool (*digest_copy)(void* to, const void* from) noexcept;
  // The digest of `size` bytes in one call.
  bool (*digest_of)(int digest, const void* data, std::size_t size, std::uint8_t* out) noexcept;
  // AES-CBC decryption without padding of `size` bytes (a multiple of 16)
  // with a 16-byte (AES-128) or 32-byte (AES-256) key.
  bool (*aes_cbc_decrypt)(const std::uint8_t* key, std::size_t key_size, const std::uint8_t* iv,
                          const std::uint8_t* in, std::size_t size, std::uint8_t* out) noexcept;
};

inline constexpr char kCipherModuleFile[] = "libfolivant_cipher.so";
inline constexpr char kCipherModuleEntry[] = "folivant_cipher_module";

}  // namespace folivant::modules
