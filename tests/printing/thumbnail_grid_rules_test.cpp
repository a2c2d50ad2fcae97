// The arithmetic of the thumbnail window: page ranges and their header,
// the cell of a page, the arrow-key moves, fitting a picture into a cell
// and the shortcut rows the window answers.
#include "printing/thumbnail_grid_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace folivant {
namespace {

TEST(ThumbnailGridRulesTest, HeaderPadsBothNumbersForThePageCount) {
  struct Case {
    int screen;
    int pages;
    const char* header;
    bool next;
  };
  // Screens count from 0 and hold 20 pages: screen 7 of 150 starts at 7 * 20 + 1 = 141 and ends at
  // the page count. The padding follows the digits of the page count but stops at four, so 12345
  // pages still give 0001, while 12341 is written out in full.
  for (const Case& c : {Case{0, 9, "1 - 9", false}, Case{0, 20, "01 - 20", false}, Case{0, 21, "01 - 20", true},
                        Case{1, 21, "21 - 21", false}, Case{0, 150, "001 - 020", true},
                        Case{7, 150, "141 - 150", false}, Case{0, 1000, "0001 - 0020", true},
                        Case{2, 45, "41 - 45", false}, Case{0, 12345, "0001 - 0020", true},
                        Case{617, 12345, "12341 - 12345", false}}) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages, screen " + std::to_string(c.screen));
    EXPECT_EQ(ThumbnailHeader(c.screen, c.pages), c.header);
    // Exactly 20 pages fill screen 0 and leave no next screen; the 21st page brings one.
    EXPECT_EQ(ScreenPages(c.screen, c.pages).has_next, c.next);
  }
}

TEST(ThumbnailGridRulesTest, PagesTakeTheirScreenAndCell) {
  struct Case {
    int page, screen, cell;
  };
  // Pages count from 1, screens and cells from 0: page 45 gives 44 / 20 = screen 2, remainder 4 as
  // its cell. PageOfCell has to undo both, 2 * 20 + 4 + 1 = 45.
  for (const Case& c : {Case{1, 0, 0}, Case{20, 0, 19}, Case{21, 1, 0}, Case{40, 1, 19}, Case{45, 2, 4},
                        Case{30, 1, 9}}) {
    EXPECT_EQ(ScreenOfPage(c.page), c.screen) << c.page;
    EXPECT_EQ(CellOfPage(c.page), c.cell) << c.page;
    EXPECT_EQ(PageOfCell(c.screen, c.cell), c.page);
  }
}

TEST(ThumbnailGridRulesTest, ArrowKeysFollowTheTable) {
  struct Case {
    ArrowKey key;
    // The step is the change of screen (-1, 0 or 1), and the target is a cell on the screen
    // arrived at.
    int from, step, to;
  };
  using K = ArrowKey;
  // The rows hold 7, 7 and 6 cells, so Up and Down move by 7. Up from the top row enters the
  // previous screen's last row in the same column (0 to 14); column 6 has no cell there, so 6 goes
  // to 19. Down from 19 keeps its column and lands on 5, but 13 has no cell below it and goes to
  // the next screen's cell 0.
  for (const Case& c : {Case{K::Up, 7, 0, 0}, Case{K::Up, 19, 0, 12}, Case{K::Up, 6, -1, 19}, Case{K::Up, 0, -1, 14},
                        Case{K::Up, 5, -1, 19}, Case{K::Down, 0, 0, 7}, Case{K::Down, 12, 0, 19},
                        Case{K::Down, 13, 1, 0}, Case{K::Down, 14, 1, 0}, Case{K::Down, 19, 1, 5},
                        Case{K::Left, 1, 0, 0}, Case{K::Left, 0, -1, 19}, Case{K::Right, 18, 0, 19},
                        Case{K::Right, 19, 1, 0}}) {
    const ArrowMove move = MoveSelection(c.key, c.from);
    EXPECT_EQ(move.screen_step, c.step) << static_cast<int>(c.key) << " from " << c.from;
    EXPECT_EQ(move.cell, c.to) << static_cast<int>(c.key) << " from " << c.from;
  }
}

TEST(ThumbnailGridRulesTest, PicturesFitTheCellKeepingCentreAndBottom) {
  // A tall page fills the height, a wide one the width; halves go to the
  // even twip.
  const FittedSize tall = FitIntoBox(1000, 2000, kCellWidth, kCellHeight);
  EXPECT_EQ(tall.height, kCellHeight);
  EXPECT_EQ(tall.width, 1048);  // 1047.5 to the even neighbour
  const FittedSize wide = FitIntoBox(3000, 1000, kCellWidth, kCellHeight);
  EXPECT_EQ(wide.width, kCellWidth);
  EXPECT_EQ(wide.height, 560);
  // A picture of no width has no proportions to keep, and the result takes the cell's full width.
  const FittedSize none = FitIntoBox(0, 10, kCellWidth, kCellHeight);
  EXPECT_EQ(none.width, kCellWidth);

  const CellPlace place = PlaceFittedCell(8, wide);  // row 2, column 1
  EXPECT_EQ(place.left, 1856);
  // The spare height goes above the picture, so pictures of different heights in a row share one
  // bottom line.
  EXPECT_EQ(place.top, 2420 + kCellHeight - 560);
  EXPECT_EQ(place.top + place.height, DesignCell(8).top + kCellHeight);
  const CellPlace narrow = PlaceFittedCell(19, tall);
  // The spare width is split evenly, which keeps the picture's centre on the cell's centre.
  EXPECT_EQ(narrow.left + narrow.width / 2, DesignCell(19).left + kCellWidth / 2);
  EXPECT_EQ(DesignCell(19).left, 8640);
  EXPECT_EQ(DesignCell(19).top, 4780);
}

TEST(ThumbnailGridRulesTest, ShortcutRowsMatchTheirKeyAndExactShiftOnly) {
  ConfigLineArray lines;
  lines[ShortcutModifierLine(34)] = "0";
  lines[ShortcutKeyLine(34)] = "49";  // Delete
  lines[ShortcutModifierLine(33)] = "2";
  lines[ShortcutKeyLine(33)] = "49";  // Shift+Delete
  lines[ShortcutModifierLine(47)] = "2";
  lines[ShortcutKeyLine(47)] = "17";  // Shift+E
  lines[ShortcutModifierLine(38)] = "0";
  lines[ShortcutKeyLine(38)] = "0";  // no key
  lines[ShortcutModifierLine(7)] = "9";
  lines[ShortcutKeyLine(7)] = "17";  // no such modifier
  // The stored numbers are not the ones a key press carries: key 49 answers code 46, and modifier
  // 2 answers a Shift state of 1.
  EXPECT_TRUE(ShortcutRowMatches(lines, 34, {46, 0}));
  EXPECT_FALSE(ShortcutRowMatches(lines, 34, {46, 1}));
  EXPECT_TRUE(ShortcutRowMatches(lines, 33, {46, 1}));
  // The modifier state is compared as a whole, so Shift together with another modifier (3) does
  // not count as Shift.
  EXPECT_FALSE(ShortcutRowMatches(lines, 33, {46, 3}));
  EXPECT_TRUE(ShortcutRowMatches(lines, 47, {'E', 1}));
  // A row without a key must stay silent even for a press whose code is 0 as well.
  EXPECT_FALSE(ShortcutRowMatches(lines, 38, {0, 0}));
  EXPECT_FALSE(ShortcutRowMatches(lines, 7, {'E', 0}));
}

}  // namespace
}  // namespace folivant
