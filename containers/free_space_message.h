#pragma once
// The reader's message for an unpack that does not fit on the disk, in the
// active language: where, how much is needed and how much is free.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/free_space.h"

namespace folivant {

std::string FreeSpaceShortageText(const platform::FreeSpaceShortfall& shortfall);

// After an entry of `bytes` could not be written to `folder`: when the free
// space there is short for it (FreeSpaceShortage), the reader's message,
// the archive's file name over FreeSpaceShortageText; nullopt when the space
// is not short or not known, and the failure had another cause.
std::optional<std::string> ShortSpaceExtractionText(const std::string& archive, const std::string& folder,
                                                    std::uint64_t bytes);

}  // namespace folivant
