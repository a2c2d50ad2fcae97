#pragma once
// UTF-8, the program's text encoding: strict decoding (no overlong forms, no
// surrogates, nothing above U+10FFFF, no cut-short sequences), validation and
// encoding, shared by every place that turns bytes into text or back.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace folivant::platform {

// The code point that starts at `pos`; on success `pos` moves past it. On a
// malformed sequence the result is empty and `pos` is unchanged.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos);

// Length of the longest prefix of `text` made of whole, valid characters.
std::size_t ValidUtf8PrefixLength(std::string_view text);

bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of `code_point` (which must be a valid scalar value).
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace folivant::platform
