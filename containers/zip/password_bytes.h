#pragma once
// Byte forms of a password for traditional ZIP encryption, which keys the
// password's bytes in the Windows-1252 code page (names without the UTF-8
// flag are read with Cp1252ToUtf8 of app/code_page.h).
#include <string>
#include <string_view>
#include <vector>

namespace folivant::zip {

// The byte forms of a typed (UTF-8) password to try, in order: its
// Windows-1252 bytes when every character has one, then its UTF-8 bytes
// when those differ. Never empty (an empty password gives one empty form).
std::vector<std::string> PasswordByteForms(std::string_view utf8_password);

}  // namespace folivant::zip
