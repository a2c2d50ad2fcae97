#include "mainwindow/neighbour_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folivant {
namespace {

TEST(NeighbourContainerRow, StepsWrapsAndSkipsTheOpenContainerItself) {
  const std::vector<std::string> three = {"a.cbz", "B.cbr", "c.cba"};
  struct Case {
    std::vector<std::string> rows;
    const char* open;
    bool next;
    int row;
  };
  for (const Case& c : {
           Case{three, "B.cbr", false, 0},
           Case{three, "B.cbr", true, 2},
           Case{three, "c.cba", true, 0},   // wraps to the start
           Case{three, "a.cbz", false, 2},  // wraps to the end
           Case{three, "x.cb7", true, 0},   // not listed: the first row
           Case{three, "x.cb7", false, 0},
           Case{three, "b.cbr", true, 0},  // names compare exactly: another case is not listed
           Case{{"only.cbz"}, "only.cbz", true, -1},
           Case{{"only.cbz"}, "only.cbz", false, -1},
           Case{{}, "x.cbz", true, -1},
           Case{{"a.cbz"}, "x.cb7", true, 0},
       }) {
    SCOPED_TRACE(std::string(c.open) + (c.next ? " next" : " previous"));
    EXPECT_EQ(NeighbourContainerRow(c.rows, c.open, c.next), c.row);
  }
}

}  // namespace
}  // namespace folivant
