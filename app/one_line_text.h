#pragma once
// Whether a text can be kept as one line of a line file (the configuration,
// the shared document lists, the library's result cache, any list file
// written through CReadWriteFile).
//
// Line readers end a line at a carriage return and also at a line feed, so a
// text that holds either would come back as two lines and move every line
// after it. Linux allows both characters in file and folder names: such a
// path cannot be stored, and the stores leave it out (it is simply not
// remembered) instead of writing it.
#include <string_view>

namespace folivant {

// True when `text` holds neither a carriage return nor a line feed. The
// empty text fits (it is an empty line).
constexpr bool FitsOneLine(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace folivant
