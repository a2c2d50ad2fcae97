#include "containers/zip/password_bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "app/code_page.h"

namespace folivant::zip {
namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The next code point of UTF-8 text; nullopt for a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return std::nullopt;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (d & 0x3F);
  }
  i += len;
  return cp;
}

const std::unordered_map<char32_t, unsigned char>& UnicodeToCp1252() {
  static const std::unordered_map<char32_t, unsigned char> map = [] {
    std::unordered_map<char32_t, unsigned char> m;
    for (int b = 0; b < 256; ++b) m.emplace(Cp1252ToUnicode(static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
    return m;
  }();
  return map;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      AppendUtf8(out, Cp1252ToUnicode(b));
    }
  }
  return out;
}

std::vector<std::string> PasswordByteForms(std::string_view utf8_password) {
  std::vector<std::string> forms;
  std::string ansi;
  bool representable = true;
  const auto& map = UnicodeToCp1252();
  for (std::size_t i = 0; i < utf8_password.size() && representable;) {
    const std::optional<char32_t> cp = NextCodePoint(utf8_password, i);
    if (!cp) {
      representable = false;
      break;
    }
    const auto it = map.find(*cp);
    if (it == map.end()) {
      representable = false;
    } else {
      ansi += static_cast<char>(it->second);
    }
  }
  if (representable) forms.push_back(ansi);
  if (!representable || ansi != utf8_password) forms.emplace_back(utf8_password);
  return forms;
}

}  // namespace folivant::zip
