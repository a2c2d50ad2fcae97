/*
 * Checks the conversion of code page 850 bytes to UTF-8, both with accents and as plain
 * look-alikes. The two code page tables are compared with iconv first; the later tests then use
 * those tables, and the hand-written lists of kept and replaced bytes, to work out what
 * Oem850ToAnsi and OemToPlainAscii must return. Worked names and a string of all 256 byte values
 * cover display and file-name use.
 */
#include "app/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>
#include <vector>

namespace folivant {
namespace {

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// Encodes one code point independently of the code under test. Three bytes are the most it writes,
// enough up to U+FFFF. U+00E9 takes the middle branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
std::string Utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// One byte through the C library's converter; empty when it has no mapping.
std::string IconvByte(const char* from, int byte) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* in_ptr = in;
  char* out_ptr = out;
  std::size_t in_left = 1, out_left = sizeof out;
  const std::size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  // iconv returns (size_t)-1 for a byte it cannot convert. Otherwise out_ptr has moved past the
  // bytes written, so the range below is the character, and byte 0 gives a one-byte string rather
  // than an empty one.
  if (r == static_cast<std::size_t>(-1)) return {};
  return std::string(out, out_ptr);
}

// Lets a test skip when the converter is not installed; IconvByte alone returns an empty string
// both for that and for an unmapped byte.
bool IconvHas(const char* from) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// The high bytes that both conversions read as Windows-1252 instead of code page 850. Together
// with kPlain they must cover 128 to 255 without overlap: 32 kept here, 96 replaced there.
const std::vector<int> kKept = {159, 176, 177, 178, 179, 180, 185, 186, 187, 188, 191, 192, 193, 194, 195, 196,
                                197, 200, 201, 202, 203, 204, 205, 206, 213, 217, 218, 219, 220, 223, 242, 254};

// The look-alike table, written out by replacement.
const std::map<std::string, std::vector<int>> kPlain = {
    {"A", {142, 143, 181, 182, 183, 199}},
    {"a", {131, 132, 133, 134, 160, 166, 198}},
    {"AE", {146}},
    {"ae", {145}},
    {"B", {225}},
    {"b", {231, 232}},
    {"C", {128, 184}},
    {"c", {135, 189}},
    {"D", {209}},
    {"E", {144, 156, 210, 211, 212}},
    {"e", {130, 136, 137, 138}},
    {"I", {214, 215, 216, 221, 222}},
    {"i", {139, 140, 141, 161, 173}},
    {"N", {165}},
    {"n", {164}},
    {"O", {153, 157, 224, 226, 227, 229}},
    {"o", {147, 148, 149, 155, 162, 167, 208, 228, 248}},
    {"R", {169}},
    {"S", {245}},
    {"U", {154, 233, 234, 235}},
    {"u", {129, 150, 151, 163, 230}},
    {"V", {190}},
    {"x", {207, 250}},
    {"Y", {237}},
    {"y", {152, 236}},
    {" ", {158, 168, 244, 255}},
    {"+", {241}},
    {"1", {251}},
    {"2", {253}},
    {"3", {252}},
    {"12", {171}},
    {"14", {172}},
    {"34", {243}},
    {"[", {174}},
    {"]", {175}},
    {"^", {170, 239, 249}},
    {"_", {238, 240, 246, 247}},
};

TEST(CodePage, Cp850TableMatchesTheCLibrary) {
  if (!IconvHas("CP850")) GTEST_SKIP() << "no CP850 converter installed";
  for (int b = 0; b < 256; ++b) EXPECT_EQ(Utf8(Cp850ToUnicode(static_cast<unsigned char>(b))), IconvByte("CP850", b)) << b;
}

TEST(CodePage, Cp1252TableMatchesTheCLibraryAndFillsItsHoles) {
  if (!IconvHas("CP1252")) GTEST_SKIP() << "no CP1252 converter installed";
  // Windows-1252 leaves these five bytes unassigned; the table gives each the code point of its
  // own number, so 0x81 becomes U+0081.
  for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(Cp1252ToUnicode(static_cast<unsigned char>(b)), char32_t(b));
  for (int b = 0; b < 256; ++b) {
    const std::string expected = IconvByte("CP1252", b);
    if (expected.empty()) continue;  // the holes above
    EXPECT_EQ(Utf8(Cp1252ToUnicode(static_cast<unsigned char>(b))), expected) << b;
  }
}

// Checks the two lists against each other before comparing them with IsKeptOemByte. emplace
// reports false for a code already present, so a byte listed twice fails by number, and the total
// of 128 shows up a forgotten one.
TEST(CodePage, EveryHighByteIsKeptOrReplacedExactlyOnce) {
  std::map<int, std::string> plain;
  for (const auto& [replacement, codes] : kPlain) {
    for (int code : codes) EXPECT_TRUE(plain.emplace(code, replacement).second) << code;
  }
  for (int b : kKept) EXPECT_TRUE(plain.emplace(b, "kept").second) << b;
  EXPECT_EQ(plain.size(), 128u);
  for (int b = 128; b < 256; ++b) EXPECT_EQ(IsKeptOemByte(static_cast<unsigned char>(b)), plain[b] == "kept") << b;
}

TEST(CodePage, OemToPlainAsciiTable) {
  for (const auto& [replacement, codes] : kPlain) {
    for (int code : codes) EXPECT_EQ(OemToPlainAscii(Byte(code)), replacement) << code;
  }
}

// Each replaced byte must stand for a character from U+00A0 to U+00FF, the range where
// Windows-1252 and ISO 8859-1 agree. Byte 0x82, for example, is U+00E9 in code page 850 and comes
// out as é.
TEST(CodePage, Oem850ToAnsiGivesTheLatin1Character) {
  for (int b = 128; b < 256; ++b) {
    if (IsKeptOemByte(static_cast<unsigned char>(b))) continue;
    const char32_t cp = Cp850ToUnicode(static_cast<unsigned char>(b));
    EXPECT_GE(cp, 0xA0u) << b;  // an ISO 8859-1 character...
    EXPECT_LE(cp, 0xFFu) << b;
    EXPECT_EQ(Oem850ToAnsi(Byte(b)), Utf8(cp)) << b;  // ...written as itself
  }
}

// Even the plain conversion leaves ASCII for these bytes. 0xB3 is a box-drawing line in code page
// 850 but is read as the Windows-1252 ³.
TEST(CodePage, KeptBytesReadAsWindows1252InBothConversions) {
  for (int b : kKept) {
    const std::string as_1252 = Utf8(Cp1252ToUnicode(static_cast<unsigned char>(b)));
    EXPECT_EQ(Oem850ToAnsi(Byte(b)), as_1252) << b;
    EXPECT_EQ(OemToPlainAscii(Byte(b)), as_1252) << b;
  }
  EXPECT_EQ(Oem850ToAnsi("\x9F"), "Ÿ");
  EXPECT_EQ(Oem850ToAnsi("\xB3"), "³");
  EXPECT_EQ(OemToPlainAscii("\xFE"), "þ");
}

// The split literals keep a hex escape from swallowing the next letter, as e and b are hex digits
// too. In that row 0xE1 is ß, whose look-alike is B, and 0x92 is Æ, which becomes the two letters
// AE.
TEST(CodePage, WorkedExamples) {
  const struct {
    std::string in, ansi, plain;
  } cases[] = {
      {"", "", ""},
      {"Page 01.jpg", "Page 01.jpg", "Page 01.jpg"},
      {"\x82", "é", "e"},
      {"\xAB", "½", "12"},
      {"\xFF", "\u00A0", " "},
      {"\xF0", "\u00AD", "_"},
      {"Stra\xE1" "e_\x9A" "ber_\x92", "Straße_Über_Æ", "StraBe_Uber_AE"},
      {"\x01\x7F/\\", "\x01\x7F/\\", "\x01\x7F/\\"},  // shown names keep every character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Oem850ToAnsi(c.in), c.ansi) << c.in;
    EXPECT_EQ(OemToPlainAscii(c.in), c.plain) << c.in;
  }
}

// For file names, separators, NUL and control characters each become one underscore, and so does a
// whole name that is empty, "." or "..". Three dots stay as they are. The NUL row passes its
// length, since a bare literal would end at the NUL.
TEST(CodePage, FileNamesAreOneSafePathComponent) {
  const struct {
    std::string in, ansi, plain;
  } cases[] = {
      {"", "_", "_"},
      {".", "_", "_"},
      {"..", "_", "_"},
      {"...", "...", "..."},
      {"../../etc/passwd", ".._.._etc_passwd", ".._.._etc_passwd"},
      {"a\\b", "a_b", "a_b"},
      {std::string("a\0b", 3), "a_b", "a_b"},
      {"tab\there\r\n\x7F", "tab_here___", "tab_here___"},
      {"\x82t\x82.png", "été.png", "ete.png"},
      {"\xB3", "³", "³"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Oem850ToAnsi(c.in, NameUse::kFileName), c.ansi) << c.in;
    EXPECT_EQ(OemToPlainAscii(c.in, NameUse::kFileName), c.plain) << c.in;
  }
}

// Whatever the bytes, the result is valid UTF-8, and for file names has no
// separator or control character.
TEST(CodePage, AnyBytesGiveValidUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Converting UTF-8 to UTF-8 serves as a validator: iconv fails on a malformed sequence.
  iconv_t cd = iconv_open("UTF-8", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (NameUse use : {NameUse::kDisplay, NameUse::kFileName}) {
    for (const std::string& out : {Oem850ToAnsi(all, use), OemToPlainAscii(all, use)}) {
      std::string copy = out;
      char* in_ptr = copy.data();
      std::size_t in_left = copy.size();
      // Roomier than the input, so that a failure below cannot come from a full output buffer.
      std::string sink(copy.size() * 2 + 8, '\0');
      char* out_ptr = sink.data();
      std::size_t out_left = sink.size();
      EXPECT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
      EXPECT_EQ(in_left, 0u);
      if (use == NameUse::kFileName) {
        // The explicit length 5 keeps the NUL, and the two characters after it, in the set
        // searched for.
        EXPECT_EQ(out.find_first_of(std::string("/\\\0\n\x7F", 5)), std::string::npos);
      }
    }
  }
  iconv_close(cd);
}

}  // namespace
}  // namespace folivant
