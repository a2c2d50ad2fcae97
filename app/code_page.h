#pragma once
// Entry names stored in code page 850 (RAR containers, and ZIP containers
// that keep OEM names) turned into UTF-8 text.
//
// The input is the stored bytes as they are. Bytes below 128 pass unchanged.
// Of the bytes 128..255, 32 are "kept" by both conversions: 159 (the florin
// sign), the box-drawing and block characters, the dotless i, the double low
// line and the black square. A kept byte is read as a Windows-1252 byte, so
// it comes out as that character (159 becomes "Ÿ", 179 becomes "³"). The
// output is always valid UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace folivant {

// What the converted name is for.
enum class NameUse {
  kDisplay,   // shown to the user: every character is kept
  kFileName,  // becomes one path component: "/", "\", NUL and other control
              // characters become "_", and "", "." and ".." become "_"
};

// Every code-page-850 character that ISO 8859-1 also has becomes that
// character (é stays é, 0xFF becomes the no-break space); kept bytes become
// their Windows-1252 characters.
std::string Oem850ToAnsi(std::string_view name, NameUse use = NameUse::kDisplay);

// Every byte from 128 up becomes a plain look-alike ("é" -> "e", "½" ->
// "12", "ß" -> "B"); kept bytes become their Windows-1252 characters.
std::string OemToPlainAscii(std::string_view name, NameUse use = NameUse::kDisplay);

// The Unicode code point of a code-page-850 byte.
char32_t Cp850ToUnicode(unsigned char byte);

// The Unicode code point of a Windows-1252 byte. The five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control with the same number,
// as the desktop's own converters do.
char32_t Cp1252ToUnicode(unsigned char byte);

// Windows-1252 bytes (names stored without the UTF-8 flag) as UTF-8 text.
std::string Cp1252ToUtf8(std::string_view bytes);

// Whether both conversions keep `byte` unchanged.
bool IsKeptOemByte(unsigned char byte);

}  // namespace folivant
