#include "mainwindow/neighbour_container.h"

#include <algorithm>

namespace folivant {

int NeighbourContainerRow(const std::vector<std::string>& rows, const std::string& name, bool next) {
  if (rows.empty()) return -1;
  const int last = static_cast<int>(rows.size()) - 1;
  const auto found = std::find(rows.begin(), rows.end(), name);
  int row = 0;
  if (found != rows.end()) {
    const int at = static_cast<int>(found - rows.begin());
    if (next) {
      row = at < last ? at + 1 : 0;
    } else {
      row = at > 0 ? at - 1 : last;
    }
  }
  return rows[static_cast<std::size_t>(row)] == name ? -1 : row;
}

}  // namespace folivant
