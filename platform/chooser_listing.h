#pragma once
// The file dialogs' name filters, as their folder model applies them. Plain
// C++, so the rules are the same wherever they are used.
#include <string>
#include <string_view>

namespace folivant::platform {

// True when the file `name` passes the filter `patterns`: globs separated by
// ";", trimmed of blanks, matched on the whole name without regard to case
// (MatchesFilePattern); "*.*" stands for every file, also one without a dot.
bool PassesNameFilter(std::string_view name, std::string_view patterns);

}  // namespace folivant::platform
