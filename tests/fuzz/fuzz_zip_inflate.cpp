// Fuzzes the Deflate / Deflate64 decoder. The first three bytes choose the
// mode and the output size; the decoder must never write past the output
// nor report more bytes than it holds.
//   scripts/fuzz fuzz_zip_inflate 600
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "containers/zip/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool deflate64 = (data[0] & 1) != 0;
  const std::size_t capacity = (static_cast<std::size_t>(data[1]) | (static_cast<std::size_t>(data[2]) << 8)) *
                               ((data[0] & 2) ? 16 : 1);
  // Exactly `capacity` bytes, so that AddressSanitizer catches any write past them.
  std::vector<std::uint8_t> out(capacity);
  const folivant::zip::InflateResult r = folivant::zip::Inflate(data + 3, size - 3, out.data(), capacity, deflate64);
  if (r.produced > capacity) std::abort();
  std::vector<std::uint8_t> bytes(data + 3, data + size);
  folivant::zip::InflateData(bytes, capacity, deflate64);
  return 0;
}
