#pragma once
// The items of the mouse dialog's action lists and the action codes they
// stand for. The full list (single clicks of the left, middle and right
// buttons) has 18 items; the short list of every other list lacks the
// move-image item (row 2), so its items from 2 on are the full list's rows
// from 3 on.
#include <array>

namespace folivant {

inline constexpr int kFullActionItems = 18;
inline constexpr int kShortActionItems = 17;
inline constexpr int kMoveImageItem = 2;

struct MouseActionItem {
  const char* text_key;  // catalogue key of the item's text
  int code;              // the action code of the tables and lines
};

// The full list, in row order.
extern const std::array<MouseActionItem, kFullActionItems> kMouseActionItems;

// The catalogue key of item `item` of a full or short list.
const char* MouseActionItemKey(bool short_list, int item);

// The item that shows action `code`, or -1 when the list cannot show it (a
// code outside 1..18, or the move-image code 3 in a short list).
int MouseActionItemOfCode(bool short_list, int code);

// The code of item `item`, or 0 for an item the list does not have (no
// selection among them).
int MouseActionCodeOfItem(bool short_list, int item);

}  // namespace folivant
