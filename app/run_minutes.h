#pragma once
// Minutes of use: the minute boundaries crossed between two times.
#include <chrono>

namespace folivant {

// Minute boundaries crossed between two times (both truncated to the
// minute): 10:00:59 to 10:01:01 is one minute.
long long MinutesBetween(std::chrono::system_clock::time_point start,
                         std::chrono::system_clock::time_point end);

}  // namespace folivant
