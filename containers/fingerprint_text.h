#pragma once
// The stored form of a file's content key, for the callers that key lists
// by the file at a path.
#include <optional>
#include <string>

namespace folivant {

// FingerprintText of GetFileFingerprint(path); nullopt when the file has no
// key.
std::optional<std::string> FingerprintTextOf(const std::string& path);

}  // namespace folivant
