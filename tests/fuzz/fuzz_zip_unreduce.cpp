// Fuzzes the Reduce decoder (methods 2 to 5). The first three bytes choose
// the method and the output size.
//   scripts/fuzz fuzz_zip_unreduce 600
#include <cstdint>
#include <vector>

#include "containers/zip/unreduce.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int method = 2 + (data[0] & 3);
  const std::size_t out_size = static_cast<std::size_t>(data[1]) | (static_cast<std::size_t>(data[2]) << 8);
  std::vector<std::uint8_t> out(out_size);
  folivant::zip::Unreduce(data + 3, size - 3, method, out.data(), out_size);
  std::vector<std::uint8_t> bytes(data + 3, data + size);
  folivant::zip::UnreduceData(bytes, method, out_size);
  return 0;
}
