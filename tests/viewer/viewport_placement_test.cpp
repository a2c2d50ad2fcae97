/*
 * Checks how a page is placed in a scrolling viewport: the range and value of the scroll bars, the
 * page's offset and the pointer shown over it. ScrollMaximum is tested alone from a table; the
 * other tests share a fixture that sets up a fake window, runs PlaceViewport on it and reads the
 * outcome from the window, the layout state and the remembered pointer. These three carry over
 * from one placement to the next, so a loop of cases has to reset whatever the next case must not
 * inherit.
 */
#include "viewer/viewport_placement.h"

#include <gtest/gtest.h>

#include "tests/viewer/fake_layout_window.h"

namespace folivant {
namespace {

using testing::FakeLayoutWindow;
using testing::PageIcon;

// One call of ScrollMaximum with its result: extent x 100 / the larger of along and across,
// rounded half to even and held within 1 to 30000.
struct MaximumCase {
  const char* name;
  double extent;
  int along, across;
  int expected;
};

TEST(ScrollMaximumTest, CountsHundredthsOfTheLongerScreenSide) {
  const MaximumCase cases[] = {
      // A landscape screen of 28800 x 16200 twips.
      {"page height on the short side", 21600, 16200, 28800, 75},
      {"page width on the long side", 14400, 28800, 16200, 50},
      // The same screen turned to portrait.
      {"page height on the long side", 14400, 28800, 16200, 50},
      {"page width on the short side", 21600, 16200, 28800, 75},
      // 720 x 100 / 28800 = 2.5 and 1008 x 100 / 28800 = 3.5: halves to even.
      {"half down to even", 720, 28800, 16200, 2},
      {"half up to even", 1008, 28800, 16200, 4},
      {"square screen", 14400, 14400, 14400, 100},
      {"very large page", 1e9, 28800, 16200, 30000},
      {"exactly the limit", 8640000, 28800, 16200, 30000},
      {"tiny page", 100, 28800, 16200, 1},
      {"empty page", 0, 28800, 16200, 1},
  };
  for (const MaximumCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The larger side divides even when it is passed as across: 21600 x 100 / 28800 = 75, where
    // dividing by 16200 would give 133. The tiny page comes to 0.35, which is raised to 1.
    EXPECT_EQ(ScrollMaximum(c.extent, c.along, c.across), c.expected);
  }
}

class ViewportPlacementTest : public ::testing::Test {
 protected:
  ViewportPlacementTest() {
    // The window points at the same state object that Place passes to PlaceViewport. A later state
    // = {} overwrites it in place, so the pointer stays good.
    window.state = &state;
    window.viewport_width = 27000;
    window.viewport_height = 15000;
  }

  // Sets only the page size before placing. Scroll units, bar values and pointer left by an
  // earlier call are the starting point of this one.
  void Place(int page_width, int page_height) {
    window.page_width = page_width;
    window.page_height = page_height;
    PlaceViewport(window, state, remembered);
  }

  FakeLayoutWindow window;
  PageLayoutState state;
  PointerShape remembered = PointerShape::Hourglass;
};

TEST_F(ViewportPlacementTest, PageSmallerThanTheViewportIsCentredWithoutBars) {
  // Both bars start shown and enabled, so the checks below prove that the placement switches them
  // off.
  window.vbar = {50, 10, true, true};
  window.hbar = {50, 10, true, true};
  Place(10001, 5000);
  // A unit of zero or less marks a direction that does not scroll.
  EXPECT_LE(state.VerticalScrollUnit, 0);
  EXPECT_LE(state.HorizontalScrollUnit, 0);
  EXPECT_FALSE(window.vbar.visible);
  EXPECT_FALSE(window.vbar.enabled);
  EXPECT_FALSE(window.hbar.visible);
  EXPECT_FALSE(window.hbar.enabled);
  // (15000 - 5000) / 2; that it equals the page height is a coincidence of the numbers.
  EXPECT_EQ(window.page_top, 5000);
  // (27000 - 10001) / 2 = 8499.5: halves to even.
  EXPECT_EQ(window.page_left, 8500);
  EXPECT_EQ(remembered, PointerShape::Default);
  EXPECT_EQ(window.media_strip_placements, 1);
}

TEST_F(ViewportPlacementTest, TallNarrowPageScrollsDownAndCentresAcross) {
  for (bool room_left : {false, true}) {
    SCOPED_TRACE(room_left);
    // Clears the scroll units of the pass before, so that each pass is a first placement and not a
    // further zoom.
    state = {};
    state.FitLeftRoomForVScroll = room_left;
    Place(20000, 40000);
    EXPECT_GT(state.VerticalScrollUnit, 0);
    EXPECT_TRUE(window.vbar.visible);
    EXPECT_TRUE(window.vbar.enabled);
    EXPECT_FALSE(window.hbar.visible);
    EXPECT_FALSE(window.hbar.enabled);
    // 40000 x 56.25 / 16200 = 138.9; (40000 - 15000) / 139 twips a unit.
    EXPECT_EQ(window.vbar.max, 139);
    EXPECT_DOUBLE_EQ(state.VerticalScrollUnit, 25000.0 / 139);
    // Room kept for the bar takes 240 twips off the width before centring: 3380 instead of 3500.
    EXPECT_EQ(window.page_left, room_left ? (27000 - 240 - 20000) / 2 : (27000 - 20000) / 2);
    EXPECT_EQ(window.page_top, 0);
    // The window's record stays set, while the state's own flag must be down again once the
    // placement returns.
    EXPECT_TRUE(window.scrolled_by_program);
    EXPECT_FALSE(state.ScrollChangedByProgram);
  }
}

TEST_F(ViewportPlacementTest, WideShortPageCentresDownLeavingRoomForTheBar) {
  for (bool room_left : {false, true}) {
    SCOPED_TRACE(room_left);
    state = {};
    state.FitLeftRoomForHScroll = room_left;
    Place(60000, 10000);
    EXPECT_TRUE(window.hbar.visible);
    EXPECT_FALSE(window.vbar.visible);
    // The same 240 twips, now off the height: 2380 with room kept, 2500 without.
    EXPECT_EQ(window.page_top, room_left ? (15000 - 240 - 10000) / 2 : (15000 - 10000) / 2);
    EXPECT_EQ(window.horizontal_scrolls, room_left ? 2 : 1);
  }
}

TEST_F(ViewportPlacementTest, FirstScrollableZoomStartsInTheMiddleOrAtTheTop) {
  struct CentreCase {
    const char* name;
    LayoutMenu centring;
    int vertical, horizontal;
  };
  // 43200 high: 150 units, middle 75; 107424 wide: 373 units, 186.5 -> 186.
  const CentreCase cases[] = {
      {"no centring", LayoutMenu::menuDoublePage, 0, 0},
      {"centre down", LayoutMenu::menuVCentrarZoom, 75, 0},
      {"centre across", LayoutMenu::menuHCentrarZoom, 0, 186},
      {"centre both", LayoutMenu::menuHVCentrarZoom, 75, 186},
  };
  for (const CentreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // With zero units the page counts as not scrollable before, which is what lets the centring
    // menus decide the start.
    state = {};
    window.checked.clear();
    window.checked[c.centring] = true;
    // The old value 7 of 10 must not be scaled into the new range: without centring the bars are
    // expected at 0.
    window.vbar = {10, 7, false, false};
    window.hbar = {10, 7, false, false};
    Place(107424, 43200);
    EXPECT_EQ(window.vbar.max, 150);
    EXPECT_EQ(window.hbar.max, 373);
    EXPECT_EQ(window.vbar.value, c.vertical);
    EXPECT_EQ(window.hbar.value, c.horizontal);
    // The offset is the bar value times the unit, upwards: (43200 - 15000) / 150 = 188 twips a
    // unit, so value 75 puts the top at -14100.
    EXPECT_DOUBLE_EQ(window.page_top, -c.vertical * state.VerticalScrollUnit);
  }
}

TEST_F(ViewportPlacementTest, FurtherZoomKeepsTheRelativePosition) {
  // Scrollable already: value 50 of 100 becomes 60 of 120.
  state.VerticalScrollUnit = 10;
  state.HorizontalScrollUnit = 10;
  window.vbar = {100, 50, true, true};
  window.hbar = {100, 50, true, true};
  // 34560 x 56.25 / 16200 = 120 down; 17280 x 100 / 28800 = 60 across.
  window.viewport_width = 10000;
  window.checked[LayoutMenu::menuHVCentrarZoom] = true;  // not for a page that scrolled before
  // The page is wider than the 10000 set above, so it scrolls across too; in the fixture's 27000
  // it would fit.
  Place(17280, 34560);
  EXPECT_EQ(window.vbar.max, 120);
  EXPECT_EQ(window.vbar.value, 60);
  EXPECT_EQ(window.hbar.max, 60);
  EXPECT_EQ(window.hbar.value, 30);

  // Shrinking the range below the value: the value is first brought within
  // the new maximum, then scaled.
  window.vbar = {100, 90, true, true};
  Place(17280, 17280);  // 60 units down
  EXPECT_EQ(window.vbar.max, 60);
  // The order shows in the result: scaling 90 without limiting it first would give 54.
  EXPECT_EQ(window.vbar.value, 36);  // 60 / 100 x 60
}

TEST_F(ViewportPlacementTest, FullScreenSetsTheBarsButDoesNotShowThem) {
  window.full_screen = true;
  Place(60000, 40000);
  EXPECT_TRUE(window.vbar.enabled);
  EXPECT_TRUE(window.hbar.enabled);
  // The bars are enabled with a real range, yet stay hidden in full screen.
  EXPECT_FALSE(window.vbar.visible);
  EXPECT_FALSE(window.hbar.visible);
  EXPECT_GT(window.vbar.max, 1);
  // A hidden vertical bar takes no width, although it is enabled.
  EXPECT_EQ(window.hbar_width, 27000);
}

TEST_F(ViewportPlacementTest, HorizontalBarSpansTheClientLessTheVerticalBarAndPanel) {
  window.panel_visible = true;
  Place(60000, 40000);
  EXPECT_EQ(window.hbar_width, 27000 - 240 - 3000);
  window.panel_visible = false;
  Place(60000, 10000);  // no vertical bar now
  EXPECT_EQ(window.hbar_width, 27000);
}

TEST_F(ViewportPlacementTest, DraggablePageShowsTheOpenHandUnlessThePointerIsHidden) {
  struct HandCase {
    const char* name;
    int action;
    PageIcon icon;
    int width, height;
    PointerShape remembered;
    PageIcon icon_after;
  };
  // The hand needs click action 3 and a page that scrolls in at least one direction: 60000 x 1000
  // exceeds the viewport in width only and still gets it. Where the icon is EmptyCursor, both icon
  // and remembered shape stay as they were.
  const HandCase cases[] = {
      {"drag action, scrollable", 3, PageIcon::Ordinary, 60000, 40000, PointerShape::Custom, PageIcon::OpenHand},
      {"drag action, scrolls across only", 3, PageIcon::Ordinary, 60000, 1000, PointerShape::Custom,
       PageIcon::OpenHand},
      {"other action", 1, PageIcon::Ordinary, 60000, 40000, PointerShape::Hourglass, PageIcon::Ordinary},
      {"pointer hidden", 3, PageIcon::EmptyCursor, 60000, 40000, PointerShape::Hourglass, PageIcon::EmptyCursor},
      {"page fits", 3, PageIcon::Ordinary, 1000, 1000, PointerShape::Default, PageIcon::Ordinary},
      {"page fits, pointer hidden", 3, PageIcon::EmptyCursor, 1000, 1000, PointerShape::Hourglass,
       PageIcon::EmptyCursor},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    state = {};
    // A starting shape that differs from Custom and Default, so that an untouched value can be
    // told from a written one.
    remembered = PointerShape::Hourglass;
    window.left_click_action = c.action;
    window.page_icon = c.icon;
    Place(c.width, c.height);
    EXPECT_EQ(remembered, c.remembered);
    EXPECT_EQ(window.page_icon, c.icon_after);
  }
}

}  // namespace
}  // namespace folivant
