#pragma once
// Byte forms of text for the ZIP format's legacy fields: names without the
// UTF-8 flag are Windows-1252 bytes, and traditional encryption keys the
// password's bytes in that code page.
#include <string>
#include <string_view>
#include <vector>

namespace folivant::zip {

// Windows-1252 bytes read as UTF-8 text.
std::string Cp1252ToUtf8(std::string_view bytes);

// The byte forms of a typed (UTF-8) password to try, in order: its
// Windows-1252 bytes when every character has one, then its UTF-8 bytes
// when those differ. Never empty (an empty password gives one empty form).
std::vector<std::string> PasswordByteForms(std::string_view utf8_password);

}  // namespace folivant::zip
