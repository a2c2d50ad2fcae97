/*
 * Turns the items of the mouse action lists into text keys and action codes and back, with one
 * table serving both lists: an item number first becomes a full-list row, and a code is found by
 * scanning the rows.
 */
#include "settings/mouse_action_items.h"

namespace folivant {

const std::array<MouseActionItem, kFullActionItems> kMouseActionItems = {{
    {"FRMMOUSECONFIG_OPTION1", 1},
    {"FRMMOUSECONFIG_OPTION2", 2},
    {"FRMMOUSECONFIG_OPTION3", 3},
    {"FRMMOUSECONFIG_OPTION4", 4},
    {"FRMMOUSECONFIG_OPTION5", 5},
    {"FRM1_MENU_FULLSCREEN", 14},
    {"FRMMOUSECONFIG_OPTION9", 9},
    {"FRMMOUSECONFIG_OPTION6", 6},
    {"FRMMOUSECONFIG_OPTION7", 7},
    {"FRM1_MENU_LUPAACTIVATE", 11},
    {"FRM1_MENU_DOUBLEPAGE", 18},
    {"FRM1_MENU_DOUBLEPAGEPAIRS", 10},
    {"FRM1_MENUNEXTCBFILE2", 12},
    {"FRM1_MENUPREVCBFILE2", 13},
    {"FRM1_MENU_SEARCH", 17},
    {"FRM1_MENU_ROTATECLOCKWISE", 15},
    {"FRM1_MENU_ROTATECOUNTERCLOCKWISE", 16},
    {"FRMMOUSECONFIG_OPTION8", 8},
}};

namespace {

// The full-list row of a list item, or -1.
int RowOfItem(bool short_list, int item) {
  const int count = short_list ? kShortActionItems : kFullActionItems;
  if (item < 0 || item >= count) return -1;
  // Steps over the missing row: short item 1 stays row 1, while short item 2 becomes row 3, code
  // 4.
  return short_list && item >= kMoveImageItem ? item + 1 : item;
}

}  // namespace

const char* MouseActionItemKey(bool short_list, int item) {
  const int row = RowOfItem(short_list, item);
  return row < 0 ? "" : kMouseActionItems[row].text_key;
}

int MouseActionItemOfCode(bool short_list, int code) {
  for (int row = 0; row < kFullActionItems; ++row) {
    if (kMouseActionItems[row].code != code) continue;
    // The reverse step: code 14 sits in row 5, so it is item 5 of the full list and item 4 of the
    // short one.
    if (!short_list || row < kMoveImageItem) return row;
    return row == kMoveImageItem ? -1 : row - 1;
  }
  return -1;
}

int MouseActionCodeOfItem(bool short_list, int item) {
  const int row = RowOfItem(short_list, item);
  return row < 0 ? 0 : kMouseActionItems[row].code;
}

}  // namespace folivant
