#pragma once
// The values a content fingerprint can take. A fingerprint is L x 10000 + T
// (containers/container_kind.h): L a file's length as the system reports
// it, a signed 64-bit count of bytes, and T a tail below 10000. No file has
// a key outside that range, so the stores keyed by fingerprints refuse such
// keys where they read them: one far-off key would otherwise only skew
// their lookups.
#include <cstdint>
#include <limits>

namespace folivant {

// The key of the longest file the system can report (about 9.2 x 10^22).
inline constexpr double kLargestFingerprint =
    static_cast<double>(std::numeric_limits<std::int64_t>::max()) * 10000.0 + 9999.0;

// True when `key` lies from 0 (the stores' sentinel key) up to
// kLargestFingerprint; false for anything else, NaN and infinities included.
inline bool IsInFingerprintRange(double key) { return key >= 0 && key <= kLargestFingerprint; }

}  // namespace folivant
