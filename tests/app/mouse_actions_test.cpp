/*
 * Checks how the text of configuration lines becomes two mouse action tables, one for single and
 * one for double clicks, each indexed by button and then by side, where side 1 is fed by the
 * right-half lines. BuildMouseActionTables works in both directions: it fills the tables from the
 * lines and writes the default back into a line whose text it refuses, so the tests look at tables
 * and lines after the call. Each test builds its own lines and tables, so none depends on another.
 * The last test covers the step before a lookup, turning a Qt button into the table's button
 * number.
 */
#include "app/mouse_actions.h"

#include <gtest/gtest.h>

#include <string>

#include "app/config_lines.h"

namespace folivant {
namespace {

// Lines nobody has set stand for a first start: empty text is refused like any other invalid text,
// so the default must appear both in the table and in the line.
TEST(MouseActions, FirstStartDefaults) {
  ConfigLineArray lines;
  MouseActionTables tables;
  BuildMouseActionTables(lines, tables);
  // An unset right half does not copy the other side; it has lines and defaults of its own, which
  // happen to be equal.
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(tables.MouseClickActions[kMouseLeft][side], kActionDragImage) << side;
    EXPECT_EQ(tables.MouseClickActions[kMouseMiddle][side], kActionNextPage) << side;
    EXPECT_EQ(tables.MouseClickActions[kMouseRight][side], kActionContextMenu) << side;
    EXPECT_EQ(tables.MouseDoubleClickActions[kMouseLeft][side], kActionFullScreen) << side;
    EXPECT_EQ(tables.MouseDoubleClickActions[kMouseMiddle][side], kActionNothing) << side;
    EXPECT_EQ(tables.MouseDoubleClickActions[kMouseRight][side], kActionNothing) << side;
    EXPECT_EQ(tables.MouseClickActions[kMouseExtra5][side], kActionNextPage) << side;
    EXPECT_EQ(tables.MouseClickActions[kMouseExtra6][side], kActionPreviousPage) << side;
    EXPECT_EQ(tables.MouseDoubleClickActions[kMouseExtra5][side], kActionNothing) << side;
    EXPECT_EQ(tables.MouseDoubleClickActions[kMouseExtra6][side], kActionNothing) << side;
    // Button 3 does not exist and has no action.
    EXPECT_EQ(tables.MouseClickActions[3][side], 0);
    EXPECT_EQ(tables.MouseDoubleClickActions[3][side], 0);
  }
  // The lines were written with the defaults, both halves.
  const struct {
    int line;
    // The action number in decimal, so dragging is stored as "3" and full screen as "14".
    const char* value;
  } written[] = {
      {CfgClickLeftButton, "3"},
      {CfgClickMiddleButton, "1"},
      {CfgClickRightButton, "5"},
      {CfgDoubleClickLeftButton, "14"},
      {CfgDoubleClickMiddleButton, "8"},
      {CfgDoubleClickRightButton, "8"},
      {CfgClickButton5, "1"},
      {CfgClickButton6, "2"},
      {CfgDoubleClickButton5, "8"},
      {CfgDoubleClickButton6, "8"},
      {CfgClickLeftButtonRightHalf, "3"},
      {CfgDoubleClickRightButtonRightHalf, "8"},
      {CfgClickButton5RightHalf, "1"},
      {CfgDoubleClickButton6RightHalf, "8"},
  };
  for (const auto& w : written) EXPECT_EQ(lines[w.line], w.value) << "line " << w.line;
}

// Sets one line per case and follows it to its element. "0" and "19" fall just outside 1-18 and
// give the default, while "3" depends on the line: a middle click takes it, a left double click
// falls back to 14.
TEST(MouseActions, EachLineFeedsItsElementOrTakesItsDefault) {
  const struct {
    int line;
    bool double_click;
    int button;
    int side;
    std::string text;
    // Accepted text stays exactly as typed, so " 11 " gives action 11 and keeps its blanks;
    // refused text is replaced, so "19" for a left click becomes "3".
    std::string expected_line;
    int expected_action;
  } cases[] = {
      // Single clicks of the three main buttons accept 1-18, dragging included.
      {CfgClickLeftButton, false, kMouseLeft, 0, "0", "3", 3},
      {CfgClickLeftButton, false, kMouseLeft, 0, "19", "3", 3},
      {CfgClickLeftButton, false, kMouseLeft, 0, "abc", "3", 3},
      {CfgClickLeftButton, false, kMouseLeft, 0, "18", "18", 18},
      {CfgClickMiddleButton, false, kMouseMiddle, 0, "3", "3", 3},
      {CfgClickRightButton, false, kMouseRight, 0, "-5", "5", 5},
      {CfgClickRightButton, false, kMouseRight, 0, " 11 ", " 11 ", 11},
      // Double clicks refuse dragging.
      {CfgDoubleClickLeftButton, true, kMouseLeft, 0, "3", "14", 14},
      {CfgDoubleClickLeftButton, true, kMouseLeft, 0, "2.6", "14", 14},  // rounds to 3
      {CfgDoubleClickMiddleButton, true, kMouseMiddle, 0, "6", "6", 6},
      {CfgDoubleClickRightButton, true, kMouseRight, 0, "", "8", 8},
      // The extra buttons refuse dragging, single and double.
      {CfgDoubleClickButton5, true, kMouseExtra5, 0, "3", "8", 8},
      {CfgDoubleClickButton5, true, kMouseExtra5, 0, "14", "14", 14},
      {CfgClickButton5, false, kMouseExtra5, 0, "3", "1", 1},
      {CfgClickButton6, false, kMouseExtra6, 0, "17", "17", 17},
      {CfgClickButton6, false, kMouseExtra6, 0, "99999999999", "2", 2},
      {CfgDoubleClickButton6, true, kMouseExtra6, 0, "12", "12", 12},
      // The right half: lines 276-285.
      {CfgClickLeftButtonRightHalf, false, kMouseLeft, 1, "9", "9", 9},
      {CfgClickMiddleButtonRightHalf, false, kMouseMiddle, 1, "x", "1", 1},
      {CfgClickRightButtonRightHalf, false, kMouseRight, 1, "4", "4", 4},
      {CfgDoubleClickLeftButtonRightHalf, true, kMouseLeft, 1, "3", "14", 14},
      {CfgDoubleClickMiddleButtonRightHalf, true, kMouseMiddle, 1, "10", "10", 10},
      {CfgDoubleClickRightButtonRightHalf, true, kMouseRight, 1, "0", "8", 8},
      {CfgClickButton5RightHalf, false, kMouseExtra5, 1, "15", "15", 15},
      {CfgClickButton6RightHalf, false, kMouseExtra6, 1, "3", "2", 2},
      {CfgDoubleClickButton5RightHalf, true, kMouseExtra5, 1, "16", "16", 16},
      {CfgDoubleClickButton6RightHalf, true, kMouseExtra6, 1, "19", "8", 8},
  };
  for (const auto& c : cases) {
    ConfigLineArray lines;
    lines[c.line] = c.text;
    MouseActionTables tables;
    BuildMouseActionTables(lines, tables);
    // Button and side alone do not identify an element, as both tables have the same indexes; the
    // flag picks the table this line feeds.
    const MouseActionTable& table =
        c.double_click ? tables.MouseDoubleClickActions : tables.MouseClickActions;
    EXPECT_EQ(table[c.button][c.side], c.expected_action)
        << "line " << c.line << " '" << c.text << "'";
    EXPECT_EQ(lines[c.line], c.expected_line) << "line " << c.line << " '" << c.text << "'";
    // The other half keeps its own default.
    const MouseActionTables defaults = [] {
      // Building from empty lines yields the defaults to compare with, so the check below needs no
      // second list of expected numbers.
      ConfigLineArray empty;
      MouseActionTables t;
      BuildMouseActionTables(empty, t);
      return t;
    }();
    const MouseActionTable& default_table =
        c.double_click ? defaults.MouseDoubleClickActions : defaults.MouseClickActions;
    // 1 - side swaps 0 and 1. With "9" on the right half of the left click, side 0 must still hold
    // 3.
    EXPECT_EQ(table[c.button][1 - c.side], default_table[c.button][1 - c.side])
        << "line " << c.line;
  }
}

// Qt's button values are flags, not small indexes, so they must be mapped before a table lookup; 0
// is the answer for a button without actions, such as ExtraButton3.
TEST(MouseActions, QtButtonsBecomeTableButtons) {
  EXPECT_EQ(MouseActionButton(Qt::LeftButton), kMouseLeft);
  EXPECT_EQ(MouseActionButton(Qt::RightButton), kMouseRight);
  EXPECT_EQ(MouseActionButton(Qt::MiddleButton), kMouseMiddle);
  EXPECT_EQ(MouseActionButton(Qt::ForwardButton), 5);
  EXPECT_EQ(MouseActionButton(Qt::BackButton), 6);
  EXPECT_EQ(MouseActionButton(Qt::ExtraButton3), 0);
  EXPECT_EQ(MouseActionButton(Qt::NoButton), 0);
}

}  // namespace
}  // namespace folivant
