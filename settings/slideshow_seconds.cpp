#include "settings/slideshow_seconds.h"

#include <string>

#include "app/value_helpers.h"

namespace folivant {

std::optional<double> ParseSlideshowSeconds(std::string_view text) {
  std::string normalised;
  normalised.reserve(text.size());
  bool separator_seen = false;
  for (const char c : text) {
    if (c == '+' || c == '-') return std::nullopt;
    if (c == '.' || c == ',') {
      if (separator_seen) return std::nullopt;
      separator_seen = true;
      // Handed to the one number grammar in the form it expects.
      normalised += DecimalSeparator();
      continue;
    }
    normalised += c;
  }
  return ParseDouble(normalised);
}

}  // namespace folivant
