#include "containers/rar/rar_crypto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace folivant::rar {
namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}
template <typename Bytes>
std::string Hex(const Bytes& bytes) {
  return Hex(bytes.data(), bytes.size());
}
std::vector<std::uint8_t> Unhex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}
const std::uint8_t* Salt(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

TEST(Pbkdf2HmacSha256Test, GivesThePublishedVectors) {
  // The PBKDF2-HMAC-SHA256 vectors published with the scrypt key derivation.
  struct Case {
    const char* password;
    const char* salt;
    std::uint32_t iterations;
    const char* key;
  };
  const Case cases[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd5"
       "09112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d078"
       "478f62b397f33c8d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(Hex(Pbkdf2HmacSha256(c.password, Salt(c.salt), std::string(c.salt).size(), c.iterations, 64)), c.key);
    // A shorter key is the start of the longer one.
    EXPECT_EQ(Hex(Pbkdf2HmacSha256(c.password, Salt(c.salt), std::string(c.salt).size(), c.iterations, 20)),
              std::string(c.key).substr(0, 40));
  }
}

TEST(Rar5KeysTest, KeyChecksumKeyAndCheckValueComeFromOneRun) {
  // Computed independently with Python's hashlib: PBKDF2 over 16, 32 and 48
  // iterations, the last folded to 8 bytes; the converted CRC is the
  // HMAC-SHA256 of the CRC's 4 bytes folded to 32 bits.
  std::uint8_t salt[kRar5SaltSize];
  for (std::uint8_t i = 0; i < sizeof salt; ++i) salt[i] = i;
  const Rar5Keys keys = DeriveRar5Keys("password", salt, 4);
  EXPECT_EQ(Hex(keys.key), "42972fbb08bb7d5c0c05b3d261eb85106b36f702c5b02f4c3605213180f63792");
  EXPECT_EQ(Hex(keys.hash_key), "d5b02b7fecb03357dcee1f17f3a1e5415f1301f4a3d7b26a6973a00966a6ec60");
  EXPECT_EQ(Hex(keys.check), "feec6fdc3ff25cb6");
  EXPECT_EQ(Rar5ConvertedCrc(0x12345678u, keys), 0xccb75be5u);
  // The cache gives the same keys, and another password other keys.
  EXPECT_EQ(Hex(DeriveRar5Keys("password", salt, 4).key), Hex(keys.key));
  EXPECT_NE(Hex(DeriveRar5Keys("passwore", salt, 4).key), Hex(keys.key));
  EXPECT_THROW(DeriveRar5Keys("password", salt, kRar5MaxKdfLog2 + 1), std::invalid_argument);
}

TEST(Rar5KeysTest, CheckValueChecksumTellsAnIntactValue) {
  // The 4-byte sum is the start of the SHA-256 of the 8-byte value.
  const std::vector<std::uint8_t> stored = Unhex("feec6fdc3ff25cb6c8a80a85");
  EXPECT_TRUE(Rar5CheckValueIntact(stored.data()));
  for (std::size_t flip : {0u, 7u, 8u, 11u}) {
    std::vector<std::uint8_t> damaged = stored;
    damaged[flip] ^= 0x10;
    EXPECT_FALSE(Rar5CheckValueIntact(damaged.data())) << flip;
  }
}

TEST(Rar3KeysTest, KeyAndVectorFromTheSha1Rounds) {
  struct Case {
    std::string password;
    std::vector<std::uint8_t> salt;
    const char* key;
    const char* iv;
  };
  // Computed independently with Python's hashlib.
  const std::vector<Case> cases = {
      {"password", {1, 2, 3, 4, 5, 6, 7, 8}, "413960312dec09cdfb250251fe1be37c", "e32ca60bca0ab1c28908804ee237a3a8"},
      {"p\xC3\xA4ss\xF0\x9F\x98\x80", {}, "de2666465e72a21c763c76247763f091", "a4028273f4d0700f7c981614d1b26aad"},
      // 36 characters: the archiver's SHA-1 changes the password buffer from
      // round to round. This key opens the first header (its CRC matches)
      // of an archive the archiver made with this password and salt.
      {"hashcatrockshashcatrockshashcatrocks",
       {0xc1, 0x48, 0xf4, 0x98, 0x0f, 0x2f, 0xb9, 0xc2},
       "b365b584d5d0a14844c9040a2999244e",
       "bfe28a84084f584eaa9540737a03136d"},
      // Long enough for two blocks in one update (same model, from Python).
      {std::string(64, 'x'), {0xc1, 0x48, 0xf4, 0x98, 0x0f, 0x2f, 0xb9, 0xc2},
       "5f4dd380f010134e450363d7487f587f", "a664a16e59f830f1884fa017c941f8f1"},
      // 29 characters and a salt: the shortest input that is changed.
      {std::string(28, 'a') + "b", {0xc1, 0x48, 0xf4, 0x98, 0x0f, 0x2f, 0xb9, 0xc2},
       "2857afa8198d31973f2d7571a821494f", "41d9173e2cc7800bcb1225458a75104a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    const Rar3Keys keys = DeriveRar3Keys(c.password, c.salt.data(), c.salt.size());
    EXPECT_EQ(Hex(keys.key), c.key);
    EXPECT_EQ(Hex(keys.iv), c.iv);
  }
}

TEST(Rar3KeysTest, PasswordsAreHashedAsUtf16) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ab", "61006200"},
      {"\xC3\xA4", "e400"},                  // two-byte sequence
      {"\xE2\x82\xAC", "ac20"},              // three-byte sequence
      {"\xF0\x9F\x98\x80", "3dd800de"},      // beyond the basic plane: a surrogate pair
      {"\xC3", "fdff"},                      // cut short
      {"\xC0\xAF", "fdfffdff"},              // overlong
      {"\xED\xA0\x80", "fdfffdfffdff"},      // an encoded surrogate
  };
  for (const auto& [utf8, utf16] : cases) EXPECT_EQ(Hex(Utf16LeBytes(utf8)), utf16) << utf16;
}

TEST(AesCbcDecryptTest, DecryptsThePublishedVectorsInPlace) {
  // The CBC examples of the block cipher modes recommendation (NIST SP 800-38A).
  const std::vector<std::uint8_t> plain = Unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  std::vector<std::uint8_t> iv(16);
  for (std::uint8_t i = 0; i < 16; ++i) iv[i] = i;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
  };
  for (const auto& [key_hex, cipher_hex] : cases) {
    const std::vector<std::uint8_t> key = Unhex(key_hex);
    std::vector<std::uint8_t> data = Unhex(cipher_hex);
    ASSERT_TRUE(AesCbcDecrypt(key.data(), key.size(), iv.data(), data.data(), data.size(), data.data()));
    EXPECT_EQ(Hex(data), Hex(plain));
  }
  std::vector<std::uint8_t> odd(17);
  EXPECT_FALSE(AesCbcDecrypt(iv.data(), 16, iv.data(), odd.data(), odd.size(), odd.data()));
  EXPECT_FALSE(AesCbcDecrypt(iv.data(), 24, iv.data(), odd.data(), 16, odd.data()));
}

}  // namespace
}  // namespace folivant::rar
