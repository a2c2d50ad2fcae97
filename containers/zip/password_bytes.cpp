/*
 * Builds the byte strings to try as keys for a typed password. Each code point is looked up in a
 * reverse Windows-1252 table made on first use. The first one that does not decode or has no entry
 * drops that form, leaving only the input's own bytes.
 */
#include "containers/zip/password_bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "app/code_page.h"
#include "platform/utf8.h"

namespace folivant::zip {
namespace {

const std::unordered_map<char32_t, unsigned char>& UnicodeToCp1252() {
  static const std::unordered_map<char32_t, unsigned char> map = [] {
    std::unordered_map<char32_t, unsigned char> m;
    for (int b = 0; b < 256; ++b) m.emplace(Cp1252ToUnicode(static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
    return m;
  }();
  return map;
}

}  // namespace

std::vector<std::string> PasswordByteForms(std::string_view utf8_password) {
  std::vector<std::string> forms;
  std::string ansi;
  bool representable = true;
  const auto& map = UnicodeToCp1252();
  for (std::size_t i = 0; i < utf8_password.size() && representable;) {
    const std::optional<char32_t> cp = platform::DecodeUtf8(utf8_password, i);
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
  // "é" is E9 in one form and C3 A9 in the other, so both are listed; plain ASCII is the same in
  // both and is listed once.
  if (!representable || ansi != utf8_password) forms.emplace_back(utf8_password);
  return forms;
}

}  // namespace folivant::zip
