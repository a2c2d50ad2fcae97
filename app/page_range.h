#pragma once
// Typed page lists such as "1,3,5-9", as the print and extract dialogs take
// them.
//
// Parts are separated by ","; a part is a page number or a range "a-b".
// A part with several dashes runs from its first piece to its last ("2-3-5"
// is 2 to 5). Each number may have blanks around it and is read by the
// whole-number grammar (ParseLong: a fraction written with the user's
// decimal separator, when that is not the comma, rounds halves to even);
// both must be 1 or more. A part that is empty, not a number, reversed or starts beyond the
// last page names no page; a range running past the last page stops there.
// Parts are taken in the order typed and never merged: "3,3" gives page 3
// twice.
//
// The work is linear in the text length times the pages each part yields:
// a range's bounds never drive a loop beyond the page count.
#include <string>
#include <string_view>
#include <vector>

namespace folivant {

// The chosen pages, numbered from 1, in order, for a document of
// `page_count` pages.
std::vector<int> ParsePageRange(std::string_view text, int page_count);

// The entries of `pages` (page N is pages[N - 1]) that `text` chooses, in
// order. An empty result means no valid page was typed.
std::vector<std::string> FillPageRangeList(std::string_view text, const std::vector<std::string>& pages);

}  // namespace folivant
