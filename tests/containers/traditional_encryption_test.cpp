#include "containers/zip/traditional_encryption.h"

#include <gtest/gtest.h>

#include "app/code_page.h"
#include "containers/zip/password_bytes.h"
#include "tests/containers/zip_fixtures.h"

namespace folivant::zip {
namespace {

std::uint8_t* U8(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

TEST(TraditionalEncryptionTest, DecryptsWhatWasEncryptedWithTheSamePassword) {
  const std::string plain = "0123456789AB" + folivant::testing::SampleText(5000);
  std::string data = plain;
  CEncrypt enc;
  enc.InitKeys("secret");
  enc.ZipEncryptArray(U8(data), data.size());
  EXPECT_NE(data, plain);

  CEncrypt dec;
  dec.ZipPrepareKey(U8(data), data.size(), "secret");  // the first 12 bytes
  EXPECT_EQ(data.substr(0, 12), plain.substr(0, 12));
  EXPECT_NE(data.substr(12), plain.substr(12));
  dec.ZipDecryptArray(U8(data) + 12, data.size() - 12);
  EXPECT_EQ(data, plain);
}

TEST(TraditionalEncryptionTest, WrongPasswordsFailTheCheckByteAboutOnceIn256) {
  std::string header = folivant::testing::RandomBytes(11, 3) + '\x9C';
  CEncrypt enc;
  enc.InitKeys("right");
  enc.ZipEncryptArray(U8(header), header.size());
  int passes = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string h = header;
    CEncrypt dec;
    dec.ZipPrepareKey(U8(h), h.size(), "wrong" + std::to_string(i));
    if (static_cast<std::uint8_t>(h[11]) == 0x9C) ++passes;
  }
  // Expect about 5000 / 256 = 19.5.
  EXPECT_GT(passes, 3);
  EXPECT_LT(passes, 45);
  std::string h = header;
  CEncrypt dec;
  dec.ZipPrepareKey(U8(h), h.size(), "right");
  EXPECT_EQ(static_cast<std::uint8_t>(h[11]), 0x9C);
}

TEST(TraditionalEncryptionTest, PasswordByteForms) {
  struct Case {
    const char* typed;
    std::vector<std::string> forms;
  } cases[] = {
      {"abc", {"abc"}},
      {"", {""}},
      {"\xC3\xA9t\xC3\xA9", {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"}},     // é: 1252 byte first, then UTF-8
      {"\xE2\x82\xAC", {"\x80", "\xE2\x82\xAC"}},                    // € is 0x80 in Windows-1252
      {"\xE4\xB8\xAD", {"\xE4\xB8\xAD"}},                            // no Windows-1252 byte: UTF-8 only
      {"bad\xFF", {"bad\xFF"}},                                      // not UTF-8: the bytes as typed
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordByteForms(c.typed), c.forms) << c.typed;
}

TEST(TraditionalEncryptionTest, Cp1252NamesBecomeUtf8) {
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80 \x9F"), "caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8");
  EXPECT_EQ(Cp1252ToUtf8("plain/ascii.jpg"), "plain/ascii.jpg");
}

}  // namespace
}  // namespace folivant::zip
