// The side page list's moves and removals, on rows and entries.
#include "mainwindow/side_page_moves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/side_page_list_text.h"

namespace folivant {
namespace {

std::vector<std::string> Entries(int count) {
  std::vector<std::string> entries;
  for (int i = 1; i <= count; ++i) entries.push_back("/c/p" + std::to_string(i) + ".jpg");
  return entries;
}

// The row a move puts its page at, -1 when refused.
int To(const std::optional<RowMove>& move) { return move ? move->to : -1; }

TEST(SidePageMoves, MoveUpAndDownByRowOrPair) {
  struct Case {
    bool up, pair;
    int row, count, to;
  };
  const Case cases[] = {
      {true, false, 0, 5, -1},  // page 1 does not move up
      {true, false, 3, 5, 2},
      {true, true, 1, 6, 0},    // pair on rows 1-2 lands on 0-1
      {true, true, 4, 6, 2},    // pair on rows 4-5 lands on 2-3
      {true, true, 0, 6, -1},
      {false, false, 4, 5, -1}, // the last page does not move down
      {false, false, 1, 5, 2},
      {false, true, 3, 6, 4},   // rows n-3, n-2 land on n-2, n-1
      {false, true, 1, 6, 3},   // two rows down
      {false, true, 4, 6, -1},  // the last two rows do not move
  };
  for (const Case& c : cases) {
    const auto move = c.up ? MoveUpTarget(c.row, c.pair) : MoveDownTarget(c.row, c.pair, c.count);
    EXPECT_EQ(To(move), c.to) << (c.up ? "up " : "down ") << c.pair << " row " << c.row;
  }
}

TEST(SidePageMoves, APairDragMovesByTwiceHalfTheDistanceHalvesToEven) {
  struct Case {
    int first, pointer, count, to;
  };
  const Case cases[] = {
      {4, 5, 12, -1},  // within the pair's neighbourhood: nothing
      {4, 3, 12, -1},
      {4, 6, 12, 6},   // two rows
      {4, 7, 12, 8},   // 1.5 -> 2: a jump of three moves four rows
      {4, 9, 12, 8},   // 2.5 -> 2
      {4, 2, 12, 2},   // two rows up
      {4, 1, 12, 0},   // -1.5 -> -2
      {4, 11, 12, -1}, // 3.5 -> 4: would pass the end
      {2, 0, 12, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(To(PairDragTarget(c.first, c.pointer, c.count)), c.to) << c.first << " -> " << c.pointer;
  }
}

TEST(SidePageMoves, DraggingRow2ToRow6MakesItPage7AndShiftsThoseBetween) {
  std::vector<std::string> entries = Entries(8);
  const auto move = SingleDragTarget(2, 6);
  ASSERT_TRUE(move);
  ApplyRowMove(entries, *move);
  EXPECT_EQ(entries[6], "/c/p3.jpg");
  EXPECT_EQ(entries[2], "/c/p4.jpg");
  EXPECT_EQ(entries[5], "/c/p7.jpg");
  EXPECT_EQ(entries[7], "/c/p8.jpg");
  EXPECT_FALSE(SingleDragTarget(3, 3));
}

TEST(SidePageMoves, APairKeepsItsOrderWhenMoved) {
  std::vector<std::string> entries = Entries(6);
  ApplyRowMove(entries, *MoveUpTarget(4, true));
  EXPECT_EQ(entries, (std::vector<std::string>{"/c/p1.jpg", "/c/p2.jpg", "/c/p5.jpg", "/c/p6.jpg", "/c/p3.jpg",
                                               "/c/p4.jpg"}));
}

TEST(SidePageMoves, RemovalKeepsAPageOrAPairAndShowsTheNextOne) {
  EXPECT_FALSE(RemovalAllowed(false, 1));
  EXPECT_TRUE(RemovalAllowed(false, 2));
  EXPECT_FALSE(RemovalAllowed(true, 2));
  EXPECT_TRUE(RemovalAllowed(true, 3));
  EXPECT_EQ(PageAfterRemoval(4, 4), 4) << "the last of five removed: the new last";
  EXPECT_EQ(PageAfterRemoval(1, 4), 2) << "page 2 of five removed: the one that was 3";
}

TEST(SidePageMoves, RowsAfterAMoveReadAsAFreshFill) {
  std::vector<std::string> entries = {"/c/001_a.jpg", "/c/002_b.jpg", "/c/003_c.jpg"};
  ApplyRowMove(entries, *MoveUpTarget(1, false));
  // The prefix of a row's own number stays hidden; a moved one shows.
  EXPECT_EQ(SidePageRowTexts(entries), (std::vector<std::string>{"1: 002_b", "2: 001_a", "3: 003_c"}));
}

}  // namespace
}  // namespace folivant
