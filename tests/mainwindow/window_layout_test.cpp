#include "mainwindow/window_layout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace folivant {

void PrintTo(const LayoutRect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}

namespace {

using Pos = ControlBarPosition;

// A client area of 12000 x 9000 twips; a column bar 600 wide, a row bar 540
// high; the side list 3000 wide from 9000; scroll bars 255 thick; a badge of
// 900 x 300.
WindowLayoutInput Base(Pos position, bool pinned, bool list, std::int64_t menu_offset) {
  WindowLayoutInput in;
  in.client_width = 12000;
  in.client_height = 9000;
  in.menu_offset = menu_offset;
  in.bar_position = position;
  in.bar_pinned = pinned;
  in.bar_width = position == Pos::Top ? 32000 : 600;
  in.bar_height = position == Pos::Top ? 540 : 32000;
  in.bar_left = position == Pos::Left && !pinned ? -600 : 0;
  in.list_shown = list;
  in.list_left = 9000;
  in.list_width = 3000;
  in.vscroll_width = 255;
  in.hscroll_height = 255;
  in.badge_width = 900;
  in.badge_height = 300;
  return in;
}

TEST(WindowLayout, ViewportScrollBarsBadgeAndBarForEachArrangement) {
  struct Case {
    Pos position;
    bool pinned;
    bool list;
    std::int64_t menu_offset;
    LayoutRect viewport;
    std::int64_t vscroll_left;
    std::int64_t bar_left;
    std::int64_t badge_left;
    std::int64_t badge_top;
  };
  const Case cases[] = {
      // Pinned at the left: the viewport starts after the bar.
      {Pos::Left, true, false, 0, {600, 0, 11400, 9000}, 11745, 0, 11745 - 900 - 600, 8745 - 300},
      {Pos::Left, true, true, 0, {600, 0, 8400, 9000}, 8745, 0, 8745 - 900 - 600, 8445},
      {Pos::Left, true, false, 300, {600, -300, 11400, 9300}, 11745, 0, 10245, 8745},
      // Pinned at the right: the bar stands against the edge and the badge
      // a tenth of its width left of the bar.
      {Pos::Right, true, false, 0, {0, 0, 11400, 9000}, 11745, 11400, 11400 - 990, 8445},
      {Pos::Right, true, true, 0, {0, 0, 8400, 9000}, 8745, 8400, 8400 - 990, 8445},
      {Pos::Right, true, true, 300, {0, -300, 8400, 9300}, 8745, 8400, 7410, 8745},
      // Pinned at the top: the viewport starts under the bar.
      {Pos::Top, true, false, 0, {0, 540, 12000, 8460}, 11745, 0, 10845, 8445 - 540},
      {Pos::Top, true, true, 300, {0, 240, 9000, 8760}, 8745, 0, 7845, 8205},
      // Unpinned: the viewport takes the whole client area; a right bar
      // rests just out of view at the list's or the window's edge.
      {Pos::Left, false, false, 0, {0, 0, 12000, 9000}, 11745, -600, 10845, 8445},
      {Pos::Right, false, false, 0, {0, 0, 12000, 9000}, 11745, 12000, 10845, 8445},
      {Pos::Right, false, true, 0, {0, 0, 9000, 9000}, 8745, 9000, 7845, 8445},
      {Pos::Top, false, true, 300, {0, -300, 9000, 9300}, 8745, 0, 7845, 8745},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << static_cast<int>(c.position) << " pinned " << c.pinned
                                    << " list " << c.list << " menu " << c.menu_offset);
    const WindowLayout out = LayOutWindow(Base(c.position, c.pinned, c.list, c.menu_offset));
    EXPECT_EQ(out.viewport, c.viewport);
    EXPECT_EQ(out.vscroll, (LayoutRect{c.vscroll_left, 0, 255, 9000}));
    EXPECT_EQ(out.hscroll, (LayoutRect{0, 8745, c.vscroll_left, 255}));
    EXPECT_EQ(out.bar_left, c.bar_left);
    EXPECT_EQ(out.badge_left, c.badge_left);
    EXPECT_EQ(out.badge_top, c.badge_top);
  }
}

TEST(WindowLayout, RightBarCalledIntoViewStandsAgainstTheEdge) {
  WindowLayoutInput in = Base(Pos::Right, false, true, 0);
  in.pointer_near_bar = true;
  const WindowLayout out = LayOutWindow(in);
  EXPECT_EQ(out.bar_left, 8400);
  // Laid over the page: the viewport does not make room for it, and the
  // badge keeps to the scroll bar's place.
  EXPECT_EQ(out.viewport, (LayoutRect{0, 0, 9000, 9000}));
  EXPECT_EQ(out.badge_left, 8745 - 900);
}

TEST(WindowLayout, TinyWindowKeepsAViewportOfOneTwip) {
  WindowLayoutInput in = Base(Pos::Top, true, false, 0);
  in.client_width = 0;
  in.client_height = 300;
  in.vscroll_height = 77;
  in.hscroll_top = 44;
  const WindowLayout out = LayOutWindow(in);
  EXPECT_EQ(out.viewport, (LayoutRect{0, 540, 1, 1}));
  // A viewport no taller than the horizontal bar leaves the bars' lengths.
  EXPECT_EQ(out.vscroll.height, 77);
  EXPECT_EQ(out.hscroll.top, 44);

  in = Base(Pos::Left, true, true, 0);
  in.client_width = 3500;  // list 3000 + bar 600 leave -100
  const WindowLayout narrow = LayOutWindow(in);
  EXPECT_EQ(narrow.viewport.width, 1);
}

TEST(WindowLayout, MenuOffsetOnlyForTheMenuBarOverFullScreen) {
  EXPECT_EQ(MenuOffset(true, true, 16200.0, 15899.6), 300);
  EXPECT_EQ(MenuOffset(true, true, 16200.0, 15899.5), 300);  // 300.5 -> 300, halves to even
  EXPECT_EQ(MenuOffset(true, false, 16200.0, 15900.0), 0);
  EXPECT_EQ(MenuOffset(false, true, 16200.0, 15900.0), 0);
}

TEST(WindowLayout, PositionLine) {
  EXPECT_EQ(ControlBarPositionFromLine("0"), Pos::Left);
  EXPECT_EQ(ControlBarPositionFromLine("1"), Pos::Right);
  EXPECT_EQ(ControlBarPositionFromLine("2"), Pos::Top);
  EXPECT_EQ(ControlBarPositionFromLine("3"), Pos::Left);
  EXPECT_EQ(ControlBarPositionFromLine(""), Pos::Left);
}

TEST(ControlBarProximity, OneThicknessAroundTheBarBordersOutside) {
  const LayoutRect column{0, 0, 600, 32000};  // thickness 600
  EXPECT_TRUE(IsCloseToControlBar(column, 1199, 500));
  EXPECT_FALSE(IsCloseToControlBar(column, 1200, 500));
  EXPECT_TRUE(IsCloseToControlBar(column, -599, 500));
  EXPECT_FALSE(IsCloseToControlBar(column, -600, 500));
  const LayoutRect row{0, 0, 32000, 540};  // thickness 540
  EXPECT_TRUE(IsCloseToControlBar(row, 5000, 1079));
  EXPECT_FALSE(IsCloseToControlBar(row, 5000, 1080));
  const LayoutRect hidden_right{12000, 0, 600, 32000};
  EXPECT_TRUE(IsCloseToControlBar(hidden_right, 11401, 10));
  EXPECT_FALSE(IsCloseToControlBar(hidden_right, 11400, 10));
}

}  // namespace
}  // namespace folivant
