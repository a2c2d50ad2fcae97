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

// Names by their numbers' values and without regard to case; the names
// come back as listed.
TEST(ContainersInNameOrder, RunsOfDigitsCountByValue) {
  EXPECT_EQ(ContainersInNameOrder({"Issue 10.cbz", "Issue 2.cbz", "issue 1.cbr", "Issue 9.cba", "Annual.cbz"}),
            (std::vector<std::string>{"Annual.cbz", "issue 1.cbr", "Issue 2.cbz", "Issue 9.cba", "Issue 10.cbz"}));
  EXPECT_EQ(ContainersInNameOrder({"v2 c10.cbz", "v10 c1.cbz", "v2 c9.cbz"}),
            (std::vector<std::string>{"v2 c9.cbz", "v2 c10.cbz", "v10 c1.cbz"}));
  EXPECT_TRUE(ContainersInNameOrder({}).empty());
}

}  // namespace
}  // namespace folivant
