#pragma once
// The reader's message for an unpack that does not fit on the disk, in the
// active language: where, how much is needed and how much is free.
#include <string>

#include "platform/free_space.h"

namespace folivant {

std::string FreeSpaceShortageText(const platform::FreeSpaceShortfall& shortfall);

}  // namespace folivant
