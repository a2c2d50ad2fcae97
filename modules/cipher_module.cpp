// libfolivant_cipher.so: the program's calls into libcrypto.
#include "modules/cipher_module.h"

#include <openssl/evp.h>

#include <algorithm>

namespace folivant::modules {
namespace {

// Gathers digest and AES-CBC operations in one constant table of function pointers, whose address
// the exported entry point returns. A caller makes a digest state, initialises it with a digest
// number, feeds it, finishes it and frees it. DigestInit and DigestOfBytes both look the number up
// in DigestOf, whose null for an unknown number becomes a false result.
const EVP_MD* DigestOf(int digest) {
  switch (digest) {
    case CipherModule::kSha1:
      return EVP_sha1();
    case CipherModule::kSha256:
      return EVP_sha256();
  }
  return nullptr;
}

void* DigestNew() noexcept { return EVP_MD_CTX_new(); }

void DigestFree(void* state) noexcept { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(state)); }

bool DigestInit(void* state, int digest) noexcept {
  const EVP_MD* md = DigestOf(digest);
  return md != nullptr && EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(state), md, nullptr) == 1;
}

bool DigestUpdate(void* state, const void* data, std::size_t size) noexcept {
  return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(state), data, size) == 1;
}

bool DigestFinal(void* state, std::uint8_t* out) noexcept {
  // The context stays allocated after this, so the state can be initialised again and must still
  // go to DigestFree.
  return EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(state), out, nullptr) == 1;
}

bool DigestCopy(void* to, const void* from) noexcept {
  return EVP_MD_CTX_copy_ex(static_cast<EVP_MD_CTX*>(to), static_cast<const EVP_MD_CTX*>(from)) == 1;
}

bool DigestOfBytes(int digest, const void* data, std::size_t size, std::uint8_t* out) noexcept {
  const EVP_MD* md = DigestOf(digest);
  unsigned int n = 0;
  return md != nullptr && EVP_Digest(data, size, out, &n, md, nullptr) == 1;
}

bool AesCbcDecrypt(const std::uint8_t* key, std::size_t key_size, const std::uint8_t* iv,
                   const std::uint8_t* in, std::size_t size, std::uint8_t* out) noexcept {
  if (size % 16 != 0 || (key_size != 16 && key_size != 32)) return false;
  if (size == 0) return true;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return false;
  const EVP_CIPHER* cipher = key_size == 16 ? EVP_aes_128_cbc() : EVP_aes_256_cbc();
  int written = 0;
  std::size_t total = 0;
  // With padding on, OpenSSL would hold back the last block and strip bytes from it; with it off,
  // whole blocks come out as they go in.
  bool ok = EVP_DecryptInit_ex(ctx, cipher, nullptr, key, iv) == 1 && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
  // The cipher's length argument is an int: large buffers go in pieces.
  for (std::size_t done = 0; ok && done < size;) {
    // 1 GiB fits an int and is a multiple of 16, so no block straddles two pieces: 2.5 GiB goes as
    // 1, 1 and 0.5 GiB.
    const std::size_t piece = std::min<std::size_t>(size - done, 1u << 30);
    ok = EVP_DecryptUpdate(ctx, out + done, &written, in + done, static_cast<int>(piece)) == 1;
    done += piece;
    total += static_cast<std::size_t>(written);
  }
  ok = ok && EVP_DecryptFinal_ex(ctx, out + total, &written) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

constexpr CipherModule kTable = {CipherModule::kVersion, DigestNew,  DigestFree,    DigestInit,
                                 DigestUpdate,           DigestFinal, DigestCopy, DigestOfBytes,
                                 AesCbcDecrypt};

}  // namespace
}  // namespace folivant::modules

extern "C" __attribute__((visibility("default"))) const folivant::modules::CipherModule*
folivant_cipher_module() {
  return &folivant::modules::kTable;
}
