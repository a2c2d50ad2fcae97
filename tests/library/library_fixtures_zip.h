#pragma once
// Comic containers for the library's preview tests, written with the
// program's own ZIP writer: PNG pages of one colour each, and members given
// as text.
#include <QImage>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "containers/zip/zip_writer.h"
#include "tests/support/fixture_bytes.h"

namespace folivant::testing {

inline std::string PngBytes(int width, int height, QRgb colour) { return OneColourPicture(width, height, colour); }

// Entries in archive order: name and content.
using ZipMembers = std::vector<std::pair<std::string, std::string>>;

inline bool WriteZipMembers(const std::string& path, const ZipMembers& members) {
  zip::ZipWriter writer;
  if (!writer.Create(path)) return false;
  for (const auto& [name, content] : members) {
    if (writer.AddBytes(name, content, std::time(nullptr), 0) != zip::ZipAddResult::kAdded) return false;
  }
  return writer.Finish();
}

}  // namespace folivant::testing
