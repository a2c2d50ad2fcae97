#include "containers/rar/rar_crypto.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "modules/cipher_module.h"
#include "platform/runtime_module.h"

namespace folivant::rar {
namespace {

using modules::CipherModule;

// libcrypto is reached through the cipher module, loaded at the first
// encrypted entry; nullptr while it cannot be loaded.
const CipherModule* Cipher() {
  static platform::ModuleTable<CipherModule> module(modules::kCipherModuleFile,
                                                    modules::kCipherModuleEntry);
  return module.Get();
}

void Check(bool ok) {
  if (!ok) throw std::runtime_error("the cipher library failed");
}

// The cipher module, or the cipher library's failure when it cannot be
// loaded.
const CipherModule& CipherOrThrow() {
  const CipherModule* cipher = Cipher();
  Check(cipher != nullptr);
  return *cipher;
}

// A digest state of the cipher module, freed with its owner.
class MdCtx {
 public:
  MdCtx() : cipher_(CipherOrThrow()), state_(cipher_.digest_new()) {
    if (state_ == nullptr) throw std::runtime_error("out of memory");
  }
  ~MdCtx() { cipher_.digest_free(state_); }
  MdCtx(const MdCtx&) = delete;
  MdCtx& operator=(const MdCtx&) = delete;

  void Init(int digest) { Check(cipher_.digest_init(state_, digest)); }
  void Update(const void* data, std::size_t size) { Check(cipher_.digest_update(state_, data, size)); }
  void Final(std::uint8_t* out) { Check(cipher_.digest_final(state_, out)); }
  void CopyFrom(const MdCtx& other) { Check(cipher_.digest_copy(state_, other.state_)); }

 private:
  const CipherModule& cipher_;
  void* state_;
};

void Sha256Of(const void* data, std::size_t size, std::uint8_t* out) {
  Check(CipherOrThrow().digest_of(CipherModule::kSha256, data, size, out));
}

// HMAC-SHA-256 with one key over many messages: the inner and outer pads
// are hashed once and each message starts from copies of those states.
class HmacSha256 {
 public:
  explicit HmacSha256(std::string_view key) {
    std::uint8_t block[64] = {};
    if (key.size() > sizeof block) {
      Sha256Of(key.data(), key.size(), block);
    } else {
      std::memcpy(block, key.data(), key.size());
    }
    std::uint8_t pad[64];
    for (std::size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x36;
    inner_.Init(CipherModule::kSha256);
    inner_.Update(pad, sizeof pad);
    for (std::size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x5C;
    outer_.Init(CipherModule::kSha256);
    outer_.Update(pad, sizeof pad);
  }

  void Mac(const std::uint8_t* message, std::size_t size, std::uint8_t* out) {
    std::uint8_t inner[32];
    work_.CopyFrom(inner_);
    work_.Update(message, size);
    work_.Final(inner);
    work_.CopyFrom(outer_);
    work_.Update(inner, sizeof inner);
    work_.Final(out);
  }

 private:
  MdCtx inner_, outer_, work_;
};

// One block of PBKDF2-HMAC-SHA256; `captures` lists iteration counts
// (ascending) after which the running value is copied out.
void Pbkdf2Block(HmacSha256& mac, const std::uint8_t* salt, std::size_t salt_size, std::uint32_t block_number,
                 const std::vector<std::uint32_t>& captures, std::vector<std::array<std::uint8_t, 32>>& out) {
  std::vector<std::uint8_t> first(salt, salt + salt_size);
  for (int shift = 24; shift >= 0; shift -= 8) first.push_back(static_cast<std::uint8_t>(block_number >> shift));
  std::uint8_t u[32], value[32];
  mac.Mac(first.data(), first.size(), u);
  std::memcpy(value, u, sizeof value);
  std::size_t next_capture = 0;
  out.assign(captures.size(), {});
  const std::uint32_t last = captures.empty() ? 1 : captures.back();
  for (std::uint32_t iteration = 1;; ++iteration) {
    while (next_capture < captures.size() && captures[next_capture] == iteration) {
      std::memcpy(out[next_capture++].data(), value, sizeof value);
    }
    if (iteration >= last) break;
    mac.Mac(u, sizeof u, u);
    for (std::size_t i = 0; i < sizeof value; ++i) value[i] ^= u[i];
  }
}

// The cache of derived keys, keyed by a SHA-256 digest of what they were
// derived from (so the passwords themselves are not kept as keys).
using CacheKey = std::array<std::uint8_t, 32>;
constexpr std::size_t kCacheLimit = 64;

template <typename Keys>
class KeyCache {
 public:
  bool Find(const CacheKey& key, Keys& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = map_.find(key);
    if (found == map_.end()) return false;
    out = found->second;
    return true;
  }
  void Put(const CacheKey& key, const Keys& keys) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (map_.size() >= kCacheLimit) map_.clear();
    map_[key] = keys;
  }

 private:
  std::mutex mutex_;
  std::map<CacheKey, Keys> map_;
};

CacheKey Fingerprint(char layout, std::string_view password, const std::uint8_t* salt, std::size_t salt_size,
                     std::uint32_t count) {
  MdCtx ctx;
  ctx.Init(CipherModule::kSha256);
  const std::uint64_t sizes[] = {password.size(), salt_size, count};
  ctx.Update(&layout, 1);
  ctx.Update(sizes, sizeof sizes);
  ctx.Update(password.data(), password.size());
  if (salt_size > 0) ctx.Update(salt, salt_size);
  CacheKey key{};
  ctx.Final(key.data());
  return key;
}

KeyCache<Rar5Keys>& Rar5Cache() {
  static KeyCache<Rar5Keys> cache;
  return cache;
}
KeyCache<Rar3Keys>& Rar3Cache() {
  static KeyCache<Rar3Keys> cache;
  return cache;
}

// The SHA-1 the 3.x archiver derives keys with works on whole 64-byte
// blocks in place when a block lies entirely inside the data of one update
// call: the block is left holding the last sixteen words of its message
// schedule (little-endian). The password buffer is hashed again in every
// round, so later rounds see the changed bytes. This only happens when the
// password and salt reach 65 bytes (passwords of 29 characters and more);
// the hash of the round itself is the standard one. `buffered` is the
// number of bytes hashed so far, modulo 64.
void ChangeBlocksHashedInPlace(std::vector<std::uint8_t>& data, std::size_t buffered) {
  const std::size_t size = data.size();
  if (buffered + size < 64) return;
  for (std::size_t at = 64 - buffered; at + 64 <= size; at += 64) {
    std::uint32_t w[80];
    for (std::size_t k = 0; k < 16; ++k) {
      const std::uint8_t* p = data.data() + at + 4 * k;
      w[k] = (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
             (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
    }
    for (std::size_t t = 16; t < 80; ++t) {
      const std::uint32_t x = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];
      w[t] = (x << 1) | (x >> 31);
    }
    for (std::size_t k = 0; k < 16; ++k) {
      for (std::size_t b = 0; b < 4; ++b) data[at + 4 * k + b] = static_cast<std::uint8_t>(w[64 + k] >> (8 * b));
    }
  }
}

void AppendUtf16(std::vector<std::uint8_t>& out, std::uint32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

}  // namespace

std::vector<std::uint8_t> Pbkdf2HmacSha256(std::string_view password, const std::uint8_t* salt,
                                           std::size_t salt_size, std::uint32_t iterations, std::size_t size) {
  HmacSha256 mac(password);
  std::vector<std::uint8_t> out;
  std::vector<std::array<std::uint8_t, 32>> block;
  for (std::uint32_t number = 1; out.size() < size; ++number) {
    Pbkdf2Block(mac, salt, salt_size, number, {std::max<std::uint32_t>(iterations, 1)}, block);
    const std::size_t take = std::min<std::size_t>(32, size - out.size());
    out.insert(out.end(), block[0].begin(), block[0].begin() + take);
  }
  return out;
}

Rar5Keys DeriveRar5Keys(std::string_view password, const std::uint8_t* salt, int log2_count) {
  if (log2_count < 0 || log2_count > kRar5MaxKdfLog2) throw std::invalid_argument("iteration count out of range");
  const std::uint32_t count = 1u << log2_count;
  const CacheKey cache_key = Fingerprint('5', password, salt, kRar5SaltSize, count);
  Rar5Keys keys;
  if (Rar5Cache().Find(cache_key, keys)) return keys;
  HmacSha256 mac(password);
  std::vector<std::array<std::uint8_t, 32>> values;
  Pbkdf2Block(mac, salt, kRar5SaltSize, 1, {count, count + 16, count + 32}, values);
  keys.key = values[0];
  keys.hash_key = values[1];
  // The check value is the third value folded to 8 bytes.
  for (std::size_t i = 0; i < values[2].size(); ++i) keys.check[i % keys.check.size()] ^= values[2][i];
  Rar5Cache().Put(cache_key, keys);
  return keys;
}

bool Rar5CheckValueIntact(const std::uint8_t* check) {
  std::uint8_t digest[32];
  Sha256Of(check, 8, digest);
  return std::memcmp(digest, check + 8, 4) == 0;
}

std::uint32_t Rar5ConvertedCrc(std::uint32_t crc, const Rar5Keys& keys) {
  const std::uint8_t message[4] = {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                                   static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)};
  HmacSha256 mac(std::string_view(reinterpret_cast<const char*>(keys.hash_key.data()), keys.hash_key.size()));
  std::uint8_t digest[32];
  mac.Mac(message, sizeof message, digest);
  std::uint32_t converted = 0;
  for (std::size_t i = 0; i < sizeof digest; ++i) converted ^= static_cast<std::uint32_t>(digest[i]) << ((i & 3) * 8);
  return converted;
}

std::vector<std::uint8_t> Utf16LeBytes(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const std::size_t n = utf8.size();
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t lead = p[i];
    std::uint32_t code = 0xFFFD;
    std::size_t length = 1;
    std::uint32_t least = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, least = 0x10000;
    }
    if (length > 1) {
      bool ok = i + length <= n;
      for (std::size_t k = 1; ok && k < length; ++k) {
        ok = (p[i + k] & 0xC0) == 0x80;
        code = (code << 6) | (p[i + k] & 0x3F);
      }
      if (!ok || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
        length = 1;
      }
    }
    if (code >= 0x10000) {
      AppendUtf16(out, 0xD800 + ((code - 0x10000) >> 10));
      AppendUtf16(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      AppendUtf16(out, code);
    }
    i += length;
  }
  return out;
}

Rar3Keys DeriveRar3Keys(std::string_view password, const std::uint8_t* salt, std::size_t salt_size,
                        std::uint32_t rounds) {
  if (rounds == 0 || rounds % 16 != 0) throw std::invalid_argument("round count must be a multiple of 16");
  const CacheKey cache_key = Fingerprint('3', password, salt, salt_size, rounds);
  Rar3Keys keys;
  if (Rar3Cache().Find(cache_key, keys)) return keys;
  std::vector<std::uint8_t> raw = Utf16LeBytes(password);
  if (salt_size > 0) raw.insert(raw.end(), salt, salt + salt_size);
  MdCtx ctx, snapshot;
  ctx.Init(CipherModule::kSha1);
  std::uint8_t digest[20];
  const std::uint32_t step = rounds / 16;
  std::uint64_t hashed = 0;
  for (std::uint32_t i = 0; i < rounds; ++i) {
    const std::uint8_t counter[3] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                     static_cast<std::uint8_t>(i >> 16)};
    if (!raw.empty()) ctx.Update(raw.data(), raw.size());
    ChangeBlocksHashedInPlace(raw, static_cast<std::size_t>(hashed % 64));
    hashed += raw.size() + sizeof counter;
    ctx.Update(counter, sizeof counter);
    if (i % step == 0) {
      // Each byte of the initial vector is the last byte of the digest so far.
      snapshot.CopyFrom(ctx);
      snapshot.Final(digest);
      keys.iv[i / step] = digest[19];
    }
  }
  ctx.Final(digest);
  // The key is the first four digest words, each in little-endian order.
  for (std::size_t word = 0; word < 4; ++word) {
    for (std::size_t b = 0; b < 4; ++b) keys.key[word * 4 + b] = digest[word * 4 + 3 - b];
  }
  Rar3Cache().Put(cache_key, keys);
  return keys;
}

bool AesCbcDecrypt(const std::uint8_t* key, std::size_t key_size, const std::uint8_t* iv, const std::uint8_t* in,
                   std::size_t size, std::uint8_t* out) {
  if (size % 16 != 0 || (key_size != 16 && key_size != 32)) return false;
  if (size == 0) return true;
  const CipherModule* cipher = Cipher();
  return cipher != nullptr && cipher->aes_cbc_decrypt(key, key_size, iv, in, size, out);
}

}  // namespace folivant::rar
