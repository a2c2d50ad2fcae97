#pragma once
// Small files whose first bytes are what the library's signature test looks
// at, for the search and cache tests.
#include <string>

#include "tests/support/test_support.h"

namespace folivant::testing {

inline void WriteZipLike(const std::string& path, std::size_t extra = 64) {
  WriteBytes(path, std::string("PK\x03\x04", 4) + std::string(extra, 'z'));
}
inline void WriteRarLike(const std::string& path) {
  WriteBytes(path, std::string("Rar!\x1a\x07\x00", 7) + std::string(64, 'r'));
}
inline void WritePdfLike(const std::string& path) { WriteBytes(path, "%PDF-1.4\n" + std::string(64, 'p')); }

}  // namespace folivant::testing
