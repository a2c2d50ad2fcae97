#include "app/code_page.h"
#include "platform/utf8.h"

#include <array>

namespace folivant {
namespace {

// Code page 850, bytes 128..255, as Unicode code points.
constexpr std::array<char32_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Windows-1252, bytes 128..159 (160..255 are the same code points).
constexpr std::array<char32_t, 32> kCp1252C1Range = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// The look-alikes of OemToPlainAscii for bytes 128..255; nullptr marks a
// kept byte.
constexpr std::array<const char*, 128> kPlainAsciiHigh = {
    "C",  "u",  "e",     "a",     "a",     "a",     "a",     "c",      // 80 Ç ü é â ä à å ç
    "e",  "e",  "e",     "i",     "i",     "i",     "A",     "A",      // 88 ê ë è ï î ì Ä Å
    "E",  "ae", "AE",    "o",     "o",     "o",     "u",     "u",      // 90 É æ Æ ô ö ò û ù
    "y",  "O",  "U",     "o",     "E",     "O",     " ",     nullptr,  // 98 ÿ Ö Ü ø £ Ø × ƒ
    "a",  "i",  "o",     "u",     "n",     "N",     "a",     "o",      // A0 á í ó ú ñ Ñ ª º
    " ",  "R",  "^",     "12",    "14",    "i",     "[",     "]",      // A8 ¿ ® ¬ ½ ¼ ¡ « »
    nullptr, nullptr, nullptr, nullptr, nullptr, "A", "A",   "A",      // B0 ░ ▒ ▓ │ ┤ Á Â À
    "C",  nullptr, nullptr, nullptr, nullptr, "c", "V",     nullptr,  // B8 © ╣ ║ ╗ ╝ ¢ ¥ ┐
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "a", "A",    // C0 └ ┴ ┬ ├ ─ ┼ ã Ã
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "x",  // C8 ╚ ╔ ╩ ╦ ╠ ═ ╬ ¤
    "o",  "D",  "E",     "E",     "E",     nullptr, "I",     "I",      // D0 ð Ð Ê Ë È ı Í Î
    "I",  nullptr, nullptr, nullptr, nullptr, "I", "I",     nullptr,  // D8 Ï ┘ ┌ █ ▄ ¦ Ì ▀
    "O",  "B",  "O",     "O",     "o",     "O",     "u",     "b",      // E0 Ó ß Ô Ò õ Õ µ þ
    "b",  "U",  "U",     "U",     "y",     "Y",     "_",     "^",      // E8 Þ Ú Û Ù ý Ý ¯ ´
    "_",  "+",  nullptr, "34",    " ",     "S",     "_",     "_",      // F0 SHY ± ‗ ¾ ¶ § ÷ ¸
    "o",  "^",  "x",     "1",     "3",     "2",     nullptr, " ",      // F8 ° ¨ · ¹ ³ ² ■ NBSP
};

// Appends a byte below 128; for a file name, the characters that would
// split or corrupt a path component become "_".
void AppendAscii(std::string& out, unsigned char byte, NameUse use) {
  if (use == NameUse::kFileName && (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\')) {
    out += '_';
  } else {
    out += static_cast<char>(byte);
  }
}

std::string FinishName(std::string out, NameUse use) {
  if (use == NameUse::kFileName && (out.empty() || out == "." || out == "..")) return "_";
  return out;
}

}  // namespace

char32_t Cp850ToUnicode(unsigned char byte) { return byte < 0x80 ? byte : kCp850High[byte - 0x80u]; }

char32_t Cp1252ToUnicode(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252C1Range[byte - 0x80u] : byte;
}

bool IsKeptOemByte(unsigned char byte) { return byte >= 0x80 && kPlainAsciiHigh[byte - 0x80u] == nullptr; }

std::string Oem850ToAnsi(std::string_view name, NameUse use) {
  std::string out;
  out.reserve(name.size() * 2);
  for (char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      AppendAscii(out, byte, use);
    } else if (IsKeptOemByte(byte)) {
      platform::AppendUtf8(out, Cp1252ToUnicode(byte));
    } else {
      // Every byte that is not kept names an ISO 8859-1 character, whose
      // code is its Unicode code point.
      platform::AppendUtf8(out, Cp850ToUnicode(byte));
    }
  }
  return FinishName(std::move(out), use);
}

std::string OemToPlainAscii(std::string_view name, NameUse use) {
  std::string out;
  out.reserve(name.size() * 2);
  for (char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      AppendAscii(out, byte, use);
    } else if (const char* plain = kPlainAsciiHigh[byte - 0x80u]) {
      out += plain;
    } else {
      platform::AppendUtf8(out, Cp1252ToUnicode(byte));
    }
  }
  return FinishName(std::move(out), use);
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      platform::AppendUtf8(out, Cp1252ToUnicode(b));
    }
  }
  return out;
}

}  // namespace folivant
