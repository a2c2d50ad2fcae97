#include "mainwindow/neighbour_container.h"

#include <algorithm>

#include "containers/page_order.h"

namespace folivant {

std::vector<std::string> ContainersInNameOrder(const std::vector<std::string>& listed) {
  // The page list's own ordering, so that issues and pages follow the same
  // rule; its sort keys are not needed here.
  std::vector<std::string> sorting_aid;
  std::vector<std::string> ordered;
  OrderPageList(listed, sorting_aid, ordered);
  return ordered;
}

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
