/*
 * Chains key reading and formatting, so a file without a key never reaches FingerprintText.
 */
#include "containers/fingerprint_text.h"

#include "containers/container_kind.h"

namespace folivant {

std::optional<std::string> FingerprintTextOf(const std::string& path) {
  const std::optional<double> key = GetFileFingerprint(path);
  if (!key) return std::nullopt;
  return FingerprintText(*key);
}

}  // namespace folivant
