#pragma once
// Where the entries of a ZIP archive lie in its file. Each entry's local
// header, data and data descriptor must end before the next local header
// (in file order) begins, and the last one before the central directory.
// A directory that lists the same bytes more than once, under one name or
// many (the overlapping-entry "zip bomb"), or whose data runs into the
// directory, describes a damaged archive.
#include <cstdint>
#include <optional>
#include <vector>

#include "containers/zip/zip_reader.h"

namespace folivant::zip {

// Where the entry's local record ends when its data starts at `data_start`:
// after its compressed data and, when its flags announce one, the shortest
// data descriptor (CRC-32 and two 32-bit sizes, without a signature).
std::uint64_t EntryRecordEnd(const ZipEntryRecord& e, std::uint64_t data_start);

// For each entry, in directory order, the offset its local record must end
// by: the next local header in the file, else `directory_offset`. Nullopt
// when the entries overlap as far as the central directory tells. The
// local header's extra field is not known there, so each entry counts at
// its least size (local header with the central name, no extra field); the
// reader checks the exact end against the limit when it unpacks the entry.
// Sorting by offset keeps this O(n log n), and nothing is read from the file.
std::optional<std::vector<std::uint64_t>> EntryLimits(const std::vector<ZipEntryRecord>& entries,
                                                      std::uint64_t directory_offset);

}  // namespace folivant::zip
