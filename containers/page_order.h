#pragma once
// Natural page order: the pages of a document sorted by folder and then by
// name, with runs of digits compared by their value so that page2 comes
// before page10.
#include <string>
#include <vector>

namespace folivant {

// Puts `source` (page entries in the order the source gave them) into
// reading order in `target`, and leaves the sort keys, in sorted order, in
// `sorting_aid`. Both outputs are emptied first; `source` is unchanged.
//
// A key is folder part & "   " & name & " * " & entry, the name part being
// the file name, or for uniformly named pages whose numbers differ in width
// the common prefix, the number padded to the widest, the common suffix and
// "." & the extension (the folder part then has "\" for "/"). Keys are
// compared without regard to case in the collation of `collation_locale`
// ("" is the user's locale from the environment), each run of digits 0-9
// by its value (natural order, so that "page 2" comes before "page 10" in
// keys that are not padded): first the folder parts, so that a folder's own
// pages come before those of its subfolders and the root's pages before
// all, then the rest of the key, then the leading zeros of the runs (fewer
// first, so "p7" comes before "p07"). Keys that compare equal keep the
// source's order. Each key's collation form is computed once.
void OrderPageList(const std::vector<std::string>& source, std::vector<std::string>& sorting_aid,
                   std::vector<std::string>& target, const char* collation_locale = "");

}  // namespace folivant
