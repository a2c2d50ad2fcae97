#include "library/search_patterns.h"

#include "platform/file_pattern.h"
#include "app/value_helpers.h"

namespace folivant {

SearchPatterns BuildSearchPatterns(bool filter_on, std::string_view filter_text) {
  SearchPatterns patterns;
  const std::string text(filter_text);
  const std::string lower = AsciiLower(filter_text);
  for (std::size_t i = 0; i < kContainerExtensions.size(); ++i) {
    const std::string plain = "*." + std::string(kContainerExtensions[i]);
    if (!filter_on) {
      patterns[i] = plain;
    } else if (lower.size() == 3 && lower == kContainerExtensions[i]) {
      patterns[i] = plain;
    } else if (lower.size() > 3 && lower.ends_with("." + std::string(kContainerExtensions[i]))) {
      patterns[i] = "*" + text;
    } else {
      patterns[i] = "*" + text + plain;
    }
  }
  return patterns;
}

bool MatchesSearchPattern(std::string_view name, std::string_view pattern) {
  return MatchesFileGlob(name, pattern);
}

}  // namespace folivant
