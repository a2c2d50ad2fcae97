#pragma once
// Checks shared by the fuzz targets of the container member readers.
#include <cstddef>
#include <string>

#include "containers/member_text.h"

namespace folivant::fuzz {

// True when `text` keeps within `cap` characters: capping it again changes
// nothing.
inline bool WithinCap(const std::string& text, std::size_t cap) {
  std::string copy = text;
  CapCharacters(copy, cap);
  return copy == text;
}

}  // namespace folivant::fuzz
