// The mouse dialog's action lists: every code round-trips through its item
// in the full list and, but for moving the image, in the short list; codes
// a list cannot show select nothing, and items a list lacks store nothing.
#include "settings/mouse_action_items.h"

#include <gtest/gtest.h>

#include <string>

namespace folivant {
namespace {

TEST(MouseActionItemsTest, EveryCodeRoundTripsThroughItsItem) {
  for (const bool short_list : {false, true}) {
    for (int code = 1; code <= 18; ++code) {
      SCOPED_TRACE(std::to_string(code) + (short_list ? " short" : " full"));
      const int item = MouseActionItemOfCode(short_list, code);
      if (short_list && code == 3) {
        EXPECT_EQ(item, -1) << "the short list has no move-image item";
        continue;
      }
      ASSERT_GE(item, 0);
      EXPECT_LT(item, short_list ? kShortActionItems : kFullActionItems);
      EXPECT_EQ(MouseActionCodeOfItem(short_list, item), code);
    }
  }
}

TEST(MouseActionItemsTest, ItemsStandWhereTheListsPutThem) {
  struct Case {
    int code;
    int full_item;
    int short_item;
  };
  const Case cases[] = {
      {1, 0, 0}, {2, 1, 1}, {3, 2, -1}, {4, 3, 2},   {5, 4, 3},   {14, 5, 4},   {9, 6, 5},
      {6, 7, 6}, {7, 8, 7}, {8, 17, 16}, {10, 11, 10}, {11, 9, 8}, {15, 15, 14}, {16, 16, 15},
      {17, 14, 13}, {18, 10, 9}, {12, 12, 11}, {13, 13, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(MouseActionItemOfCode(false, c.code), c.full_item);
    EXPECT_EQ(MouseActionItemOfCode(true, c.code), c.short_item);
  }
  EXPECT_STREQ(MouseActionItemKey(true, 16), "FRMMOUSECONFIG_OPTION8");
  EXPECT_STREQ(MouseActionItemKey(false, 2), "FRMMOUSECONFIG_OPTION3");
  EXPECT_STREQ(MouseActionItemKey(true, 2), "FRMMOUSECONFIG_OPTION4");
}

TEST(MouseActionItemsTest, CodesAndItemsOutsideTheListsGiveNothing) {
  for (const int code : {-1, 0, 19, 99, 32767}) {
    EXPECT_EQ(MouseActionItemOfCode(false, code), -1) << code;
    EXPECT_EQ(MouseActionItemOfCode(true, code), -1) << code;
  }
  for (const int item : {-1, 18, 100}) EXPECT_EQ(MouseActionCodeOfItem(false, item), 0) << item;
  for (const int item : {-1, 17, 100}) EXPECT_EQ(MouseActionCodeOfItem(true, item), 0) << item;
  EXPECT_STREQ(MouseActionItemKey(true, 17), "");
}

}  // namespace
}  // namespace folivant
