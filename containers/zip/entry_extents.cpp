#include "containers/zip/entry_extents.h"

#include <algorithm>
#include <numeric>

namespace folivant::zip {
namespace {

constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::uint64_t kShortestDataDescriptorSize = 12;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;

}  // namespace

std::uint64_t EntryRecordEnd(const ZipEntryRecord& e, std::uint64_t data_start) {
  const std::uint64_t descriptor = (e.flags & kDataDescriptorFlag) != 0 ? kShortestDataDescriptorSize : 0;
  return data_start + e.compressed_size + descriptor;
}

std::optional<std::vector<std::uint64_t>> EntryLimits(const std::vector<ZipEntryRecord>& entries,
                                                      std::uint64_t directory_offset) {
  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  const auto by_offset = [&entries](std::uint32_t a, std::uint32_t b) {
    return entries[a].local_header_offset < entries[b].local_header_offset;
  };
  // Archivers write the directory in file order; only other orders pay for
  // the sort.
  if (!std::is_sorted(order.begin(), order.end(), by_offset)) std::sort(order.begin(), order.end(), by_offset);

  std::vector<std::uint64_t> limits(entries.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const ZipEntryRecord& e = entries[order[k]];
    const std::uint64_t limit =
        k + 1 < order.size() ? std::uint64_t{entries[order[k + 1]].local_header_offset} : directory_offset;
    const std::uint64_t least_data_start = std::uint64_t{e.local_header_offset} + kLocalHeaderSize + e.raw_name.size();
    if (EntryRecordEnd(e, least_data_start) > limit) return std::nullopt;
    limits[order[k]] = limit;
  }
  return limits;
}

}  // namespace folivant::zip
