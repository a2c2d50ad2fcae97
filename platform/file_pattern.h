#pragma once
// File-name patterns: the globs that the file lists of the program and the
// folder scan match file names against. Plain text, no disk access, so both
// the widgets and the window-free scan use the same matcher.
#include <string_view>

namespace folivant {

// The pictures that a folder gives as pages.
inline constexpr std::string_view kPictureFilePattern = "*.png;*.tif;*.jpg;*.gif;*.bmp;*.jpeg;*.jpe";

// True when `name` matches one of the ";"-separated globs of `pattern`
// (empty globs are ignored, so an empty pattern matches nothing). A glob
// matches the whole name: "*" any run of characters, "?" one character (a
// UTF-8 sequence counts as one; a byte that starts none counts as one),
// letters A-Z without regard to case, every other character only itself.
// The time is bounded by name length x pattern length whatever the pattern.
bool MatchesFilePattern(std::string_view name, std::string_view pattern);

// True when `name` matches the one glob `glob` by the rules above; a ";" in
// it is an ordinary character. For globs built from text the user typed.
bool MatchesFileGlob(std::string_view name, std::string_view glob);

// The file dialogs' name filters: true when `name` passes `patterns`, globs
// separated by ";" and trimmed of blanks, each matched as MatchesFileGlob
// does; "*.*" stands for every file, also one without a dot.
bool PassesNameFilter(std::string_view name, std::string_view patterns);

}  // namespace folivant
