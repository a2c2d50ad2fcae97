#pragma once
// Which container of the folder listing is the neighbour of the open one,
// for the previous- and next-container commands, and the order in which
// the folder's containers follow one another.
#include <string>
#include <vector>

namespace folivant {

// The folder's listed container names (file names without folder) in the
// order the page list gives pages: by name without regard to case, each run
// of digits by its value, so that "Issue 2" comes before "Issue 10" as
// readers expect of numbered issues.
std::vector<std::string> ContainersInNameOrder(const std::vector<std::string>& listed);

// The row of `rows` (the folder's listed containers, in list order) to open
// after `name`, the open container's file name: the row before it, wrapping
// to the last, or the row after it, wrapping to the first; the first row
// when `name` is not listed (matched as exact text, case included). -1 when
// nothing is to open: the list is empty, or its neighbour is the open
// container itself (it is the only one listed).
int NeighbourContainerRow(const std::vector<std::string>& rows, const std::string& name, bool next);

}  // namespace folivant
