#include "mainwindow/side_page_moves.h"

#include <iterator>

#include "platform/rounding.h"

namespace folivant {

std::optional<RowMove> MoveUpTarget(int row, bool pair) {
  if (row <= 0) return std::nullopt;
  if (pair) return RowMove{row, row > 1 ? row - 2 : 0, true};
  return RowMove{row, row - 1, false};
}

std::optional<RowMove> MoveDownTarget(int row, bool pair, int count) {
  if (!pair) {
    if (row < 0 || row >= count - 1) return std::nullopt;
    return RowMove{row, row + 1, false};
  }
  if (row < 0 || row + 1 >= count - 1) return std::nullopt;
  return RowMove{row, row + 3 < count ? row + 2 : row + 1, true};
}

std::optional<RowMove> PairDragTarget(int first, int pointer, int count) {
  if (pointer >= first - 1 && pointer <= first + 1) return std::nullopt;
  const int half = static_cast<int>(platform::RoundHalfEven((pointer - first) / 2.0));
  const int target = first + 2 * half;
  if (target < 0 || target >= count - 1) return std::nullopt;
  return RowMove{first, target, true};
}

std::optional<RowMove> SingleDragTarget(int row, int pointer) {
  if (pointer == row || pointer < 0) return std::nullopt;
  return RowMove{row, pointer, false};
}

void ApplyRowMove(std::vector<std::string>& entries, const RowMove& move) {
  const int taken = move.pair ? 2 : 1;
  const auto from = entries.begin() + move.from;
  std::vector<std::string> moved(std::make_move_iterator(from), std::make_move_iterator(from + taken));
  entries.erase(from, from + taken);
  entries.insert(entries.begin() + move.to, std::make_move_iterator(moved.begin()),
                 std::make_move_iterator(moved.end()));
}

bool RemovalAllowed(bool pair, int count) { return pair ? count >= 3 : count >= 2; }

int PageAfterRemoval(int row, int count_left) { return row < count_left ? row + 1 : count_left; }

}  // namespace folivant
