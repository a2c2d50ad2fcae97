#pragma once
// Where the side page list's edits put a page or a pair, without a window.
// Rows are 0-based; a pair is the target row and the row after it. Every
// function answers nothing when the edit is refused (at an end of the
// list, or when a removal would leave it too short).
#include <optional>
#include <string>
#include <vector>

namespace folivant {

// A page or pair moved from row `from` to row `to` (its first row).
struct RowMove {
  int from = 0;
  int to = 0;
  bool pair = false;
};

// Move up: a single row goes up one; a pair goes up two rows, or to the
// top when it starts on row 1.
std::optional<RowMove> MoveUpTarget(int row, bool pair);
// Move down, in a list of `count` rows: a single row goes down one; a pair
// goes down two, or one when that would pass the end; a pair whose second
// row is the last does not move.
std::optional<RowMove> MoveDownTarget(int row, bool pair, int count);
// Dragging a pair whose first row is `first` with the pointer on row
// `pointer`: it moves by twice half the distance, halves to the even
// number, and only when the pointer left the pair's own rows.
std::optional<RowMove> PairDragTarget(int first, int pointer, int count);
// Dragging a single row onto row `pointer`.
std::optional<RowMove> SingleDragTarget(int row, int pointer);

// Takes the entry (or both entries of a pair) out and puts it back at the
// move's target row, in order.
void ApplyRowMove(std::vector<std::string>& entries, const RowMove& move);

// Removing from a list of `count` rows leaves at least one row: a single
// page needs two rows, a pair three.
bool RemovalAllowed(bool pair, int count);
// The page (1-based) shown after removing the target at `row` (0-based),
// given the count left: the page that took its place, or the new last one.
int PageAfterRemoval(int row, int count_left);

}  // namespace folivant
