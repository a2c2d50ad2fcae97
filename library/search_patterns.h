#pragma once
// The name patterns of a library search: one per container extension, in
// the order the walk takes them (cbr, cbz, cba, cb7), built from the name
// filter the user typed.
#include <array>
#include <string>
#include <string_view>

namespace folivant {

inline constexpr std::array<std::string_view, 4> kContainerExtensions = {"cbr", "cbz", "cba", "cb7"};

using SearchPatterns = std::array<std::string, 4>;

// Without the filter (or `filter_on` false): "*.cbr", "*.cbz", "*.cba",
// "*.cb7". With filter text t: "*" + t + "*.ext" for each extension, except
// that t equal to an extension (any case) gives that extension its plain
// pattern, and t longer than three characters ending in ".ext" (any case)
// gives that extension "*" + t. An empty t gives "**.ext".
SearchPatterns BuildSearchPatterns(bool filter_on, std::string_view filter_text);

// Whether a file name matches one pattern: "*" any run of characters, "?"
// one character, letters A-Z without regard to case; every other character,
// "[", "]" and ";" among them, only itself.
bool MatchesSearchPattern(std::string_view name, std::string_view pattern);

}  // namespace folivant
