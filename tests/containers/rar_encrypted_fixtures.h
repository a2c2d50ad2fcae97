#pragma once
// Encrypted RAR archives in the 5.0 layout, built by the tests with
// OpenSSL's own PBKDF2 and AES (not the program's key derivation), so the
// program's decryption is checked against an independent encryption:
// stored entries, optionally encrypted headers, with or without password
// check values and converted checksums, any iteration exponent.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/rar_bytes.h"

namespace folivant::testing {

struct EncryptedRar5Options {
  bool encrypt_headers = false;
  bool check_value = true;
  bool converted_crc = true;
  int log2_count = 4;
};

struct EncryptedRar5 {
  std::string bytes;
  // Where each entry's (encrypted) data starts in `bytes`.
  std::vector<std::size_t> data_offsets;
};

struct Rar5TestKeys {
  std::string key, hash_key, check;  // check: 8 bytes + 4-byte sum
};

inline std::string Pbkdf2(const std::string& password, const std::string& salt, int iterations) {
  std::string out(32, '\0');
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                    EVP_sha256(), 32, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

inline Rar5TestKeys MakeRar5TestKeys(const std::string& password, const std::string& salt, int log2_count) {
  const int n = 1 << log2_count;
  Rar5TestKeys keys{Pbkdf2(password, salt, n), Pbkdf2(password, salt, n + 16), ""};
  const std::string third = Pbkdf2(password, salt, n + 32);
  std::string check(8, '\0');
  for (std::size_t i = 0; i < third.size(); ++i) check[i % 8] = static_cast<char>(check[i % 8] ^ third[i]);
  unsigned char digest[32];
  EVP_Digest(check.data(), check.size(), digest, nullptr, EVP_sha256(), nullptr);
  keys.check = check + std::string(reinterpret_cast<char*>(digest), 4);
  return keys;
}

inline std::string AesCbcEncrypt(const std::string& key, const std::string& iv, std::string plain) {
  plain.resize((plain.size() + 15) / 16 * 16, '\0');
  std::string out(plain.size(), '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int written = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                     reinterpret_cast<const unsigned char*>(iv.data()));
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
                    reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

inline std::uint32_t ConvertedCrc(std::uint32_t crc, const std::string& hash_key) {
  unsigned char message[4];
  for (int i = 0; i < 4; ++i) message[i] = static_cast<unsigned char>(crc >> (8 * i));
  unsigned char digest[32];
  unsigned int size = 0;
  HMAC(EVP_sha256(), hash_key.data(), static_cast<int>(hash_key.size()), message, sizeof message, digest, &size);
  std::uint32_t converted = 0;
  for (unsigned int i = 0; i < size; ++i) converted ^= static_cast<std::uint32_t>(digest[i]) << ((i & 3) * 8);
  return converted;
}

// Stored entries (name, content), every one encrypted with `password`.
inline EncryptedRar5 BuildEncryptedRar5(const std::vector<std::pair<std::string, std::string>>& entries,
                                        const std::string& password, const EncryptedRar5Options& options) {
  using namespace rar_bytes;
  const std::string salt = "0123456789abcdef";
  const std::string header_iv = "fedcba9876543210";
  const Rar5TestKeys keys = MakeRar5TestKeys(password, salt, options.log2_count);
  EncryptedRar5 out;
  out.bytes.assign("Rar!\x1A\x07\x01\x00", 8);
  // A block as it goes into the archive: plain, or behind its vector and encrypted.
  const auto add_block = [&](const std::string& header) {
    const std::string block = Rar5HeaderBlock(header);
    out.bytes += options.encrypt_headers ? header_iv + AesCbcEncrypt(keys.key, header_iv, block) : block;
  };
  if (options.encrypt_headers) {
    std::string head;
    Vint(head, 4);  // encryption header
    Vint(head, 0);
    Vint(head, 0);  // version: AES-256
    Vint(head, options.check_value ? 1 : 0);
    head.push_back(static_cast<char>(options.log2_count));
    head += salt;
    if (options.check_value) head += keys.check;
    out.bytes += Rar5HeaderBlock(head);
  }
  std::string main;
  Vint(main, 1);
  Vint(main, 0);
  Vint(main, 0);
  add_block(main);
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const auto& [name, content] = entries[index];
    const std::string iv = "iv-of-entry-" + std::to_string(1000 + index);
    const std::string data = AesCbcEncrypt(keys.key, iv, content);
    std::string record;
    Vint(record, 1);  // encryption
    Vint(record, 0);  // AES-256
    Vint(record, (options.check_value ? 1 : 0) | (options.converted_crc ? 2 : 0));
    record.push_back(static_cast<char>(options.log2_count));
    record += salt + iv;
    if (options.check_value) record += keys.check;
    std::string extra;
    Vint(extra, record.size());
    extra += record;
    std::uint32_t crc = Crc(content);
    if (options.converted_crc) crc = ConvertedCrc(crc, keys.hash_key);
    std::string header;
    Vint(header, 2);
    Vint(header, 0x03);  // extra area and data
    Vint(header, extra.size());
    Vint(header, data.size());
    Vint(header, 0x04);  // data checksum present
    Vint(header, content.size());
    Vint(header, 0100644);
    Le32(header, crc);
    Vint(header, 0);  // stored
    Vint(header, 1);  // Unix
    Vint(header, name.size());
    header += name + extra;
    add_block(header);
    out.data_offsets.push_back(out.bytes.size());
    out.bytes += data;
  }
  std::string end;
  Vint(end, 5);
  Vint(end, 0);
  Vint(end, 0);
  add_block(end);
  return out;
}

}  // namespace folivant::testing
