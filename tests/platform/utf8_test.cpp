#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace folivant::platform {
namespace {

TEST(Utf8, AcceptsWellFormedTextAndRefusesEachHazard) {
  const struct {
    std::string text;
    std::size_t valid_prefix;
  } cases[] = {
      {"", 0},
      {"plain", 5},
      {"\xC3\xA9t\xC3\xA9", 5},                 // été
      {"\xE2\x82\xAC", 3},                      // euro sign
      {"\xF0\x9F\x98\x80", 4},                  // U+1F600
      {"\xF4\x8F\xBF\xBF", 4},                  // U+10FFFF, the last one
      {"a\x80", 1},                             // continuation byte first
      {"a\xC0\xAF", 1},                         // overlong "/"
      {"a\xC1\xBF", 1},                         // overlong
      {"a\xE0\x80\xAF", 1},                     // overlong three-byte form
      {"a\xF0\x80\x80\xAF", 1},                 // overlong four-byte form
      {"a\xED\xA0\x80", 1},                     // surrogate U+D800
      {"a\xF4\x90\x80\x80", 1},                 // U+110000
      {"a\xF5\x80\x80\x80", 1},                 // lead byte past F4
      {"ab\xC3", 2},                            // cut short at the end
      {"ab\xE2\x82", 2},                        // cut short at the end
      {"\xC3(", 0},                             // second byte not a continuation
      {std::string("a\0b", 3), 3},              // NUL is a character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidUtf8PrefixLength(c.text), c.valid_prefix) << testing::PrintToString(c.text);
    EXPECT_EQ(IsValidUtf8(c.text), c.valid_prefix == c.text.size());
  }
}

TEST(Utf8, DecodeLeavesThePositionOnFailureAndEncodeRoundTrips) {
  std::size_t pos = 1;
  EXPECT_EQ(DecodeUtf8("a\xE2\x82", pos), std::nullopt);
  EXPECT_EQ(pos, 1u);
  for (char32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
    std::string s;
    AppendUtf8(s, cp);
    std::size_t p = 0;
    EXPECT_EQ(DecodeUtf8(s, p), cp);
    EXPECT_EQ(p, s.size());
  }
}

}  // namespace
}  // namespace folivant::platform
