#include "containers/member_text.h"

#include <gtest/gtest.h>

#include <string>

namespace folivant {
namespace {

TEST(MemberTextTest, FindTextAgreesWithThePlainSearch) {
  struct Case {
    std::string text, pattern;
    std::size_t from;
  } cases[] = {
      {"abcabd", "abd", 0},   {"aaaab", "aab", 0},      {"abababc", "ababc", 0}, {"abab", "ab", 1},
      {"abab", "ab", 3},      {"abab", "ab", 4},        {"abab", "ab", 9},       {"abab", "", 2},
      {"abab", "", 4},        {"abab", "", 5},          {"", "a", 0},            {"a", "ab", 0},
      {"\r\n--\r\n-\r\n--\r\nx", "\r\n--\r\nx", 0},     {"xyzxyzxyq", "xyzxyq", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.pattern + " / " + std::to_string(c.from));
    EXPECT_EQ(FindText(c.text, c.pattern, c.from), std::string_view(c.text).find(c.pattern, c.from));
  }
}

TEST(MemberTextTest, FindTextOnASelfOverlappingPatternIsLinear) {
  // A plain search compares up to the pattern's length at every position
  // here (10^11 steps); this one passes each byte a bounded number of times.
  const std::string text(4 << 20, 'a');
  const std::string pattern = std::string(50000, 'a') + "b";
  EXPECT_EQ(FindText(text, pattern), std::string_view::npos);
  EXPECT_EQ(FindText(text + pattern, pattern), text.size());
}

TEST(MemberTextTest, CapCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t cap;
    std::string expected;
  } cases[] = {
      {"short text stays", "abc", 3, "abc"},
      {"ascii cut", "abcdef", 4, "abcd"},
      {"two-byte characters count once", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
      {"four-byte character kept whole", "a\xF0\x9F\x98\x80" "b", 2, "a\xF0\x9F\x98\x80"},
      {"stray continuation bytes count one each", "\x80\x80\x80", 2, "\x80\x80"},
      {"cut-short sequence counts as one", "\xE2\x82" "ab", 2, "\xE2\x82" "a"},
      {"zero cap", "abc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    CapCharacters(text, c.cap);
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
}  // namespace folivant
