#include "viewer/page_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/viewer/fake_layout_window.h"

namespace folivant {
namespace {

using testing::FakeLayoutWindow;
using testing::PageIcon;

// A portrait page of 1600 x 2400 pixels, and a second one of 1333 x 2000.
constexpr ShownPages kSingle{24000, 36000, false, 0, 0, 0};
constexpr ShownPages kPair{24000, 36000, true, 20000, 30000, 0};

class PageLayoutTest : public ::testing::Test {
 protected:
  PageLayoutTest() : layout(window) { window.state = &layout.State(); }

  // Lays out and ends the request the way the main window's commands do.
  LayoutOutcome Request(int mode) {
    const LayoutOutcome outcome = layout.LayoutPages(mode);
    window.page_visible = true;
    layout.State().LayoutBusy = false;
    return outcome;
  }

  void SetChecked(LayoutMenu item, bool value) { window.checked[item] = value; }

  FakeLayoutWindow window;
  PageLayout layout;
};

// ---- Spread geometry ------------------------------------------------------

struct SpreadCase {
  const char* name;
  ShownPages pages;
  bool double_page;
  bool side_by_side;
  bool gap;
  double divisor;
  int screen_width;
  SpreadGeometry expected;
};

TEST_F(PageLayoutTest, SpreadGeometryFollowsPairArrangementRotationAndGap) {
  ShownPages rotated_1 = kPair;
  rotated_1.first_rotation = 1;
  ShownPages rotated_2 = kPair;
  rotated_2.first_rotation = 2;
  ShownPages rotated_3 = kPair;
  rotated_3.first_rotation = 3;
  const SpreadCase cases[] = {
      {"single page", kSingle, true, true, true, 250, 28800, {24000, 36000, 0, 0}},
      {"pair, two-page view off", kPair, false, true, true, 250, 28800, {24000, 36000, 0, 0}},
      {"side by side, no gap", kPair, true, true, false, 250, 28800, {44000, 36000, 0, 0}},
      // 28800 / 250 = 115.2; 16200 / 250 = 64.8.
      {"side by side, gap", kPair, true, true, true, 250, 28800, {44000, 36000, 115, 0}},
      {"stacked, gap", kPair, true, false, true, 250, 28800, {24000, 66000, 0, 65}},
      {"margins cut double the gap", kPair, true, true, true, 125, 28800, {44000, 36000, 230, 0}},
      // 28625 / 250 = 114.5 and 28875 / 250 = 115.5: halves go to even.
      {"half down to even", kPair, true, true, true, 250, 28625, {44000, 36000, 114, 0}},
      {"half up to even", kPair, true, true, true, 250, 28875, {44000, 36000, 116, 0}},
      {"quarter turn stacks a side-by-side pair", rotated_1, true, true, true, 250, 28800, {24000, 66000, 0, 65}},
      {"quarter turn puts a stacked pair side by side", rotated_3, true, false, true, 250, 28800,
       {44000, 36000, 115, 0}},
      {"half turn keeps the arrangement", rotated_2, true, true, true, 250, 28800, {44000, 36000, 115, 0}},
  };
  for (const SpreadCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.pages = c.pages;
    window.gap_divisor = c.divisor;
    window.screen_width = c.screen_width;
    SetChecked(LayoutMenu::menuDoublePage, c.double_page);
    SetChecked(LayoutMenu::menuDoublePageH, c.side_by_side);
    SetChecked(LayoutMenu::menudoublepagseparation, c.gap);
    const SpreadGeometry g = ComputeSpreadGeometry(window);
    EXPECT_EQ(g.width, c.expected.width);
    EXPECT_EQ(g.height, c.expected.height);
    EXPECT_EQ(g.gap_x, c.expected.gap_x);
    EXPECT_EQ(g.gap_y, c.expected.gap_y);
    // At 100 % the page picture is the spread plus its gaps.
    ASSERT_EQ(Request(LayoutActualSize), LayoutOutcome::LaidOut);
    EXPECT_EQ(window.page_width, c.expected.width + c.expected.gap_x);
    EXPECT_EQ(window.page_height, c.expected.height + c.expected.gap_y);
  }
}

// ---- Fits: worked examples ------------------------------------------------
//
// Client area 27000 x 15000 twips, outer window 15600 high, control bar
// 900 x 720, side panel 3000 wide, scroll bars 240 thick.

struct FitCase {
  const char* name;
  int mode;
  ShownPages pages;
  bool side_by_side;
  bool pinned;
  const char* bar_position;
  bool full_screen;
  bool panel;
  bool enlarge;
  bool keep_aspect;
  int width;
  int height;
  double zoom_width;
  double zoom_height;
  bool room_v;
  bool room_h;
};

TEST_F(PageLayoutTest, FitsGiveTheWorkedSizes) {
  ShownPages landscape{48000, 18000, false, 0, 0, 0};
  ShownPages rotated = kPair;
  rotated.first_rotation = 1;
  const FitCase cases[] = {
      // 26760 / 24000 = 1.115 to leave room for the vertical bar; not enlarged.
      {"fit width of a tall page, no enlarging", LayoutFitWidth, kSingle, true, false, "0", false, false, false,
       true, 24000, 36000, 1, 1, true, false},
      {"fit width of a tall page, enlarging", LayoutFitWidth, kSingle, true, false, "0", false, false, true, true,
       26760, 40140, 1.115, 1.115, true, false},
      // Full screen: no room for bars; the bar on top takes 720 - 600.
      {"fit width in full screen", LayoutFitWidth, kSingle, true, true, "2", true, false, true, true, 27000, 40500,
       1.125, 1.125, false, false},
      // 27000 - 900 - 3000 across; 15000 / 36000 down.
      {"fit height, bar at the side, panel", LayoutFitHeight, kSingle, true, true, "1", false, true, true, true,
       10000, 15000, 15000.0 / 36000, 15000.0 / 36000, false, false},
      // 44000 x 15000 / 36000 + 115 = 18448.33.
      {"fit height of a pair with a gap", LayoutFitHeight, kPair, true, false, "0", false, false, true, true, 18448,
       15000, 15000.0 / 36000, 15000.0 / 36000, false, false},
      // Wider than the window: (15000 - 240) / 18000 = 0.82.
      {"fit height of a wide page", LayoutFitHeight, landscape, true, false, "0", false, false, true, true, 39360,
       14760, 0.82, 0.82, false, true},
      // 14935 / 66000 of 24000 wide = 5430.9; 14935 + 65 high.
      {"fit both, stacked pair with a gap", LayoutFitBoth, kPair, false, false, "0", false, false, true, true, 5431,
       15000, 14935.0 / 66000, 14935.0 / 66000, false, false},
      {"fit both without the aspect ratio", LayoutFitBoth, kSingle, true, false, "0", false, false, true, false,
       27000, 15000, 1.125, 15000.0 / 36000, false, false},
      {"fit both without the aspect ratio, no enlarging", LayoutFitBoth, kSingle, true, false, "0", false, false,
       false, false, 24000, 15000, 1, 15000.0 / 36000, false, false},
      {"100 % of a pair with a gap", LayoutActualSize, kPair, true, false, "0", false, false, true, true, 44115,
       36000, 1, 1, false, false},
      // The quarter turn stacks the pair: 24000 x 66000 + 65, fitted to 1.
      {"fit width of a turned pair", LayoutFitWidth, rotated, true, false, "0", false, false, false, true, 24000,
       66065, 1, 1, true, false},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.pages = c.pages;
    SetChecked(LayoutMenu::menuDoublePage, true);
    SetChecked(LayoutMenu::menuDoublePageH, c.side_by_side);
    SetChecked(LayoutMenu::menudoublepagseparation, true);
    window.bar_pinned = c.pinned;
    window.bar_position = c.bar_position;
    window.full_screen = c.full_screen;
    window.panel_visible = c.panel;
    SetChecked(LayoutMenu::menuPermitirAmpliarAlAjustar, c.enlarge);
    SetChecked(LayoutMenu::menuPermitirDeformarAlAjustar, c.keep_aspect);
    ASSERT_EQ(Request(c.mode), LayoutOutcome::LaidOut);
    EXPECT_EQ(window.page_width, c.width);
    EXPECT_EQ(window.page_height, c.height);
    EXPECT_DOUBLE_EQ(layout.State().ZoomFactorWidth, c.zoom_width);
    EXPECT_DOUBLE_EQ(layout.State().ZoomFactorHeight, c.zoom_height);
    EXPECT_EQ(layout.State().FitLeftRoomForVScroll, c.room_v);
    EXPECT_EQ(layout.State().FitLeftRoomForHScroll, c.room_h);
  }
}

// ---- Fits: every mode x spread x bar x full screen x side panel -----------
//
// The fitted side must fill exactly the room the window leaves: the client
// area less the pinned bar, the menu in full screen, the side panel, the
// gap and, outside full screen, the scroll bar a fit leaves room for.

struct Spread {
  const char* name;
  ShownPages pages;
  bool side_by_side;
  double width, height;
  int gap_x, gap_y;
};

struct Bar {
  const char* name;
  bool pinned;
  const char* position;
  int across, down;
};

TEST_F(PageLayoutTest, EveryFitFillsTheRoomTheWindowLeaves) {
  ShownPages rotated = kPair;
  rotated.first_rotation = 1;
  ShownPages wide_pair{48000, 18000, true, 40000, 15000, 0};
  const Spread spreads[] = {
      {"single", kSingle, true, 24000, 36000, 0, 0},
      {"side by side", kPair, true, 44000, 36000, 115, 0},
      {"wide side by side", wide_pair, true, 88000, 18000, 115, 0},
      {"stacked", kPair, false, 24000, 66000, 0, 65},
      {"turned", rotated, true, 24000, 66000, 0, 65},
  };
  const Bar bars[] = {
      {"bar slides away", false, "2", 0, 0},
      {"bar on the left", true, "0", 900, 0},
      {"bar on the right", true, "1", 900, 0},
      {"bar on top", true, "2", 0, 720},
  };
  const int modes[] = {LayoutFitWidth, LayoutFitHeight, LayoutFitBoth, LayoutActualSize};
  for (const Spread& s : spreads) {
    for (const Bar& b : bars) {
      for (bool full_screen : {false, true}) {
        for (bool panel : {false, true}) {
          for (int mode : modes) {
            for (bool keep_aspect : {true, false}) {
              if (mode != LayoutFitBoth && !keep_aspect) continue;
              SCOPED_TRACE(std::string(s.name) + ", " + b.name + (full_screen ? ", full screen" : "") +
                           (panel ? ", panel" : "") + ", mode " + std::to_string(mode) +
                           (keep_aspect ? "" : ", aspect not kept"));
              window.pages = s.pages;
              SetChecked(LayoutMenu::menuDoublePage, true);
              SetChecked(LayoutMenu::menuDoublePageH, s.side_by_side);
              SetChecked(LayoutMenu::menudoublepagseparation, true);
              SetChecked(LayoutMenu::menuPermitirAmpliarAlAjustar, true);
              SetChecked(LayoutMenu::menuPermitirDeformarAlAjustar, keep_aspect);
              window.bar_pinned = b.pinned;
              window.bar_position = b.position;
              window.full_screen = full_screen;
              window.panel_visible = panel;

              const int menu = full_screen ? 600 : 0;
              const double room_across = 27000 - b.across - (panel ? 3000 : 0) - s.gap_x;
              const double room_down = 15000 - (b.down - menu) - s.gap_y;
              const bool taller = room_down / s.height < room_across / s.width;
              const bool wider = room_across / s.width < room_down / s.height;

              // Each run starts from 100 %, so mode 4 below re-applies
              // the fit it has just made, not a leftover.
              ASSERT_EQ(Request(mode), LayoutOutcome::LaidOut);
              const int width = window.page_width;
              const int height = window.page_height;
              switch (mode) {
                case LayoutFitWidth:
                  EXPECT_EQ(width, room_across - (!full_screen && taller ? 240 : 0) + s.gap_x);
                  EXPECT_EQ(layout.State().FitLeftRoomForVScroll, !full_screen && taller);
                  EXPECT_TRUE(window.IsChecked(LayoutMenu::MenuVerAncho));
                  break;
                case LayoutFitHeight:
                  EXPECT_EQ(height, room_down - (!full_screen && wider ? 240 : 0) + s.gap_y);
                  EXPECT_EQ(layout.State().FitLeftRoomForHScroll, !full_screen && wider);
                  EXPECT_TRUE(window.IsChecked(LayoutMenu::MenuVerAlto));
                  break;
                case LayoutFitBoth:
                  if (keep_aspect) {
                    EXPECT_TRUE(width == room_across + s.gap_x || height == room_down + s.gap_y);
                    EXPECT_LE(width, room_across + s.gap_x);
                    EXPECT_LE(height, room_down + s.gap_y);
                  } else {
                    EXPECT_EQ(width, room_across + s.gap_x);
                    EXPECT_EQ(height, room_down + s.gap_y);
                  }
                  EXPECT_TRUE(window.IsChecked(LayoutMenu::menuVerAmbos));
                  break;
                case LayoutActualSize:
                  EXPECT_EQ(width, s.width + s.gap_x);
                  EXPECT_EQ(height, s.height + s.gap_y);
                  EXPECT_TRUE(window.IsChecked(LayoutMenu::MenuVista100));
                  break;
              }
              // Re-applying the chosen mode gives the same picture.
              ASSERT_EQ(Request(LayoutCurrentMode), LayoutOutcome::LaidOut);
              EXPECT_EQ(window.page_width, width);
              EXPECT_EQ(window.page_height, height);
              ASSERT_EQ(Request(LayoutActualSize), LayoutOutcome::LaidOut);
            }
          }
        }
      }
    }
  }
}

TEST_F(PageLayoutTest, FitMarksOnlyItsOwnMenuItemAndButton) {
  struct MarkCase {
    int mode;
    LayoutMenu item;
    bool has_button;
    LayoutButton button;
  };
  const MarkCase cases[] = {
      {LayoutFitWidth, LayoutMenu::MenuVerAncho, true, LayoutButton::cmdAjustar},
      {LayoutFitHeight, LayoutMenu::MenuVerAlto, false, LayoutButton::cmdAjustar},
      {LayoutFitBoth, LayoutMenu::menuVerAmbos, true, LayoutButton::cmdAjustarAmbos},
      {LayoutActualSize, LayoutMenu::MenuVista100, true, LayoutButton::cmd100},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // Start with every mark set, so each must be taken away.
    for (LayoutMenu item : {LayoutMenu::menuVerAmbos, LayoutMenu::MenuVerAncho, LayoutMenu::MenuVerAlto,
                            LayoutMenu::MenuVista100}) {
      window.checked[item] = true;
    }
    for (LayoutButton button : {LayoutButton::cmdAjustar, LayoutButton::cmdAjustarAmbos, LayoutButton::cmd100}) {
      window.highlighted[button] = true;
    }
    Request(c.mode);
    for (LayoutMenu item : {LayoutMenu::menuVerAmbos, LayoutMenu::MenuVerAncho, LayoutMenu::MenuVerAlto,
                            LayoutMenu::MenuVista100}) {
      EXPECT_EQ(window.IsChecked(item), item == c.item);
    }
    for (LayoutButton button : {LayoutButton::cmdAjustar, LayoutButton::cmdAjustarAmbos, LayoutButton::cmd100}) {
      EXPECT_EQ(window.IsHighlighted(button), c.has_button && button == c.button);
    }
  }
}

TEST_F(PageLayoutTest, FitsStayAboveTheSmallestScale) {
  window.pages = {24000, 36000000, false, 0, 0, 0};
  SetChecked(LayoutMenu::menuPermitirDeformarAlAjustar, false);
  Request(LayoutFitBoth);
  EXPECT_DOUBLE_EQ(layout.State().ZoomFactorWidth, 1);
  EXPECT_DOUBLE_EQ(layout.State().ZoomFactorHeight, 0.01);
  Request(LayoutFitHeight);
  EXPECT_DOUBLE_EQ(layout.State().ZoomFactorHeight, 0.01);
  EXPECT_EQ(window.page_height, 360000);
}

// ---- Zoom steps ----------------------------------------------------------

TEST_F(PageLayoutTest, ZoomingInAndOutComesBackToExactlyActualSize) {
  Request(LayoutActualSize);
  int steps = 0;
  while (steps < 40) {
    const double before = layout.State().ZoomFactorWidth;
    Request(LayoutZoomIn);
    if (layout.State().ZoomFactorWidth == before) break;
    ++steps;
    EXPECT_FALSE(window.IsChecked(LayoutMenu::MenuVista100));
    EXPECT_FALSE(window.IsHighlighted(LayoutButton::cmd100));
  }
  // 1.2^30 is about 237, below 250, so a 31st step is taken to about 285;
  // no more after it, and zoom in is then unavailable.
  EXPECT_EQ(steps, 31);
  EXPECT_NEAR(layout.State().ZoomFactorWidth, std::pow(1.2, 31), 1e-9);
  EXPECT_FALSE(window.menu_enabled[LayoutMenu::MenuAumentar]);
  EXPECT_FALSE(window.button_enabled[LayoutButton::cmdZoomMas]);
  for (int i = 0; i < steps; ++i) Request(LayoutZoomOut);
  EXPECT_EQ(layout.State().ZoomFactorWidth, 1.0);
  EXPECT_EQ(layout.State().ZoomFactorHeight, 1.0);
  EXPECT_EQ(window.page_width, 24000);
  EXPECT_EQ(window.page_height, 36000);
  EXPECT_TRUE(window.IsChecked(LayoutMenu::MenuVista100));
  EXPECT_TRUE(window.IsHighlighted(LayoutButton::cmd100));
  EXPECT_TRUE(window.menu_enabled[LayoutMenu::MenuAumentar]);
}

TEST_F(PageLayoutTest, ZoomStepScalesTheSpreadButNotTheGap) {
  window.pages = kPair;
  SetChecked(LayoutMenu::menuDoublePage, true);
  SetChecked(LayoutMenu::menuDoublePageH, true);
  SetChecked(LayoutMenu::menudoublepagseparation, true);
  Request(LayoutActualSize);
  Request(LayoutZoomIn);
  EXPECT_EQ(window.page_width, 44000 * 1.2 + 115);
  EXPECT_EQ(window.page_height, 36000 * 1.2);
  // A step away from a fit drops the fit's marks.
  Request(LayoutFitWidth);
  Request(LayoutZoomOut);
  EXPECT_FALSE(window.IsChecked(LayoutMenu::MenuVerAncho));
  EXPECT_FALSE(window.IsHighlighted(LayoutButton::cmdAjustar));
  EXPECT_FALSE(window.IsChecked(LayoutMenu::MenuVista100));
}

TEST_F(PageLayoutTest, ZoomInStopsBelowTheLargestPagePicture) {
  // 6000 x 4000 pixels: the picture limit is reached before the factor one.
  window.pages = {90000, 60000, false, 0, 0, 0};
  Request(LayoutActualSize);
  int steps = 0;
  for (;;) {
    const double before = layout.State().ZoomFactorWidth;
    Request(LayoutZoomIn);
    if (layout.State().ZoomFactorWidth == before) break;
    ++steps;
  }
  // 90000 x 1.2^27 is below 16777215 / 1.2, 90000 x 1.2^28 above it.
  EXPECT_EQ(steps, 28);
  EXPECT_GT(window.page_width, MaxImageWidth / 1.2);
  EXPECT_LE(window.page_width, MaxImageWidth);
  EXPECT_FALSE(window.menu_enabled[LayoutMenu::MenuAumentar]);
  EXPECT_TRUE(window.menu_enabled[LayoutMenu::MenuReducir]);
}

struct AvailabilityCase {
  const char* name;
  double zoom_width, zoom_height;
  int width, height;
  int mode;
  bool step_taken;
  bool can_zoom_in, can_zoom_out;
};

TEST_F(PageLayoutTest, ZoomCommandsAreAvailableByInclusiveRulesStepsByStrictOnes) {
  const AvailabilityCase cases[] = {
      // At exactly 250 a step in is refused, yet zoom in stays enabled.
      {"zoom in at 250", 250, 250, 6000, 9000, LayoutZoomIn, false, true, true},
      {"zoom in just below 250", 249.9, 249.9, 6000, 9000, LayoutZoomIn, true, false, true},
      // The height factor counts for availability only.
      {"height factor above 250", 1, 251, 6000, 9000, 7, false, false, true},
      // At exactly 0.0012 a step out is refused, yet zoom out stays enabled.
      {"zoom out at 0.0012", 0.0012, 0.0012, 5000, 5000, LayoutZoomOut, false, true, true},
      {"zoom out below 0.0012", 0.001, 0.001, 5000, 5000, LayoutZoomOut, false, true, false},
      // At 100 % and a 200-twip-wide picture: enabled, and still no step.
      {"zoom out at 100 % on a narrow picture", 1, 1, 200, 9000, LayoutZoomOut, false, true, true},
      {"zoom out at 240 twips", 0.5, 0.5, 240, 9000, LayoutZoomOut, false, true, true},
      {"zoom out below 240 twips", 0.5, 0.5, 239, 9000, LayoutZoomOut, false, true, false},
      {"zoom out above 100 % on a small picture", 1.2, 1.2, 200, 200, LayoutZoomOut, true, true, true},
  };
  for (const AvailabilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    layout.State().ZoomFactorWidth = c.zoom_width;
    layout.State().ZoomFactorHeight = c.zoom_height;
    window.page_width = c.width;
    window.page_height = c.height;
    Request(c.mode);
    const bool taken = layout.State().ZoomFactorWidth != c.zoom_width;
    EXPECT_EQ(taken, c.step_taken);
    if (!taken) {
      EXPECT_EQ(window.page_width, c.width);
      EXPECT_EQ(window.page_height, c.height);
    }
    EXPECT_EQ(window.menu_enabled[LayoutMenu::MenuAumentar], c.can_zoom_in);
    EXPECT_EQ(window.button_enabled[LayoutButton::cmdZoomMas], c.can_zoom_in);
    EXPECT_EQ(window.menu_enabled[LayoutMenu::MenuReducir], c.can_zoom_out);
    EXPECT_EQ(window.button_enabled[LayoutButton::cmdZoomMenos], c.can_zoom_out);
  }
}

// ---- Re-applying the chosen mode -----------------------------------------

TEST_F(PageLayoutTest, CurrentModeKeepsAFreeZoomWithinTheLimits) {
  Request(LayoutActualSize);
  for (int i = 0; i < 20; ++i) Request(LayoutZoomIn);
  const double zoom = layout.State().ZoomFactorWidth;  // 1.2^20, about 38
  ASSERT_NEAR(zoom, std::pow(1.2, 20), 1e-9);
  // A much larger next page: divided by 1.2 until it fits the limits.
  window.pages = {900000, 600000, false, 0, 0, 0};
  Request(LayoutCurrentMode);
  EXPECT_LE(900000 * layout.State().ZoomFactorWidth, MaxImageWidth);
  EXPECT_GT(900000 * layout.State().ZoomFactorWidth * 1.2, MaxImageWidth);
  EXPECT_NEAR(layout.State().ZoomFactorWidth, zoom / std::pow(1.2, 4), 1e-9);
  EXPECT_EQ(window.page_width, WholeTwips(900000 * layout.State().ZoomFactorWidth));

  // A tiny page after zooming out grows by steps of 1.2 back to exactly
  // 100 %, no further.
  window.pages = kSingle;
  Request(LayoutActualSize);
  for (int i = 0; i < 10; ++i) Request(LayoutZoomOut);
  window.pages = {150, 150, false, 0, 0, 0};
  Request(LayoutCurrentMode);
  EXPECT_EQ(layout.State().ZoomFactorWidth, 1.0);
  EXPECT_EQ(window.page_width, 150);

  // From any other factor the last step stops at 100 % instead of passing
  // it (0.1 x 1.2^13 would be about 1.07).
  layout.State().ZoomFactorWidth = 0.1;
  layout.State().ZoomFactorHeight = 0.1;
  Request(LayoutCurrentMode);
  EXPECT_EQ(layout.State().ZoomFactorWidth, 1.0);
  EXPECT_EQ(layout.State().ZoomFactorHeight, 1.0);
  EXPECT_EQ(window.page_width, 150);
}

TEST_F(PageLayoutTest, CurrentModeFollowsTheMarksAndChangesNoMarkNorPlacement) {
  SetChecked(LayoutMenu::menuPermitirAmpliarAlAjustar, true);
  Request(LayoutFitWidth);
  const auto marks = window.checked;
  const auto highlights = window.highlighted;
  window.vbar = {77, 33, true, true};
  window.hbar = {5, 2, false, false};
  window.page_left = 123;
  window.page_top = -456;
  const int scrolls = window.vertical_scrolls + window.horizontal_scrolls;

  window.pages = {12000, 36000, false, 0, 0, 0};  // the next page, half as wide
  Request(LayoutCurrentMode);
  EXPECT_EQ(window.page_width, 27000 - 240);  // fitted again, room for the bar
  EXPECT_EQ(window.checked, marks);
  EXPECT_EQ(window.highlighted, highlights);
  EXPECT_EQ(window.vbar.max, 77);
  EXPECT_EQ(window.vbar.value, 33);
  EXPECT_EQ(window.hbar.max, 5);
  EXPECT_EQ(window.page_left, 123);
  EXPECT_EQ(window.page_top, -456);
  EXPECT_EQ(window.vertical_scrolls + window.horizontal_scrolls, scrolls);
  EXPECT_EQ(window.refreshes, 2);
  EXPECT_EQ(window.magnifier_reloads, 2);

  // Fit both is looked at first, then fit height.
  SetChecked(LayoutMenu::MenuVerAlto, true);
  Request(LayoutCurrentMode);
  EXPECT_EQ(window.page_height, 15000);
  SetChecked(LayoutMenu::menuVerAmbos, true);
  SetChecked(LayoutMenu::menuPermitirDeformarAlAjustar, false);
  Request(LayoutCurrentMode);
  EXPECT_EQ(window.page_width, 27000);
  EXPECT_EQ(window.page_height, 15000);
}

TEST_F(PageLayoutTest, UnknownCodeOnlyReevaluatesPlacesAndRepaints) {
  Request(LayoutActualSize);
  const auto marks = window.checked;
  for (int code : {-1, 7, 1000}) {
    SCOPED_TRACE(code);
    const int refreshes = window.refreshes;
    const int placements = window.media_strip_placements;
    window.menu_enabled.clear();
    window.page_width = 5000;  // changed behind the layout's back: kept
    Request(code);
    EXPECT_EQ(window.page_width, 5000);
    EXPECT_EQ(layout.State().ZoomFactorWidth, 1);
    EXPECT_EQ(window.checked, marks);
    EXPECT_TRUE(window.menu_enabled.count(LayoutMenu::MenuAumentar));
    EXPECT_EQ(window.media_strip_placements, placements + 1);
    EXPECT_EQ(window.refreshes, refreshes + 1);
  }
}

// ---- Calling protocol, guard and failures --------------------------------

TEST_F(PageLayoutTest, LayoutLeavesTheViewBusyAndHiddenForItsCaller) {
  window.main_pointer = PointerShape::Arrow;
  window.page_pointer = PointerShape::Default;
  EXPECT_EQ(layout.LayoutPages(LayoutFitWidth), LayoutOutcome::LaidOut);
  EXPECT_TRUE(layout.State().LayoutBusy);
  EXPECT_FALSE(window.page_visible);
  EXPECT_EQ(window.page_cleared, 1);
  // The hourglass during the repaint, the pointers back afterwards.
  EXPECT_EQ(window.pointer_while_refreshing, PointerShape::Hourglass);
  EXPECT_EQ(window.main_pointer, PointerShape::Arrow);
  EXPECT_EQ(window.page_pointer, PointerShape::Default);
  EXPECT_TRUE(window.timer_enabled);
}

TEST_F(PageLayoutTest, HiddenPointerStaysHiddenDuringTheLayout) {
  window.page_pointer = PointerShape::Custom;
  window.page_icon = PageIcon::EmptyCursor;
  Request(LayoutFitWidth);
  EXPECT_EQ(window.pointer_while_refreshing, PointerShape::Custom);
  EXPECT_EQ(window.page_pointer, PointerShape::Custom);
}

TEST_F(PageLayoutTest, RequestWhileBusyChangesNothing) {
  Request(LayoutFitWidth);
  layout.State().LayoutBusy = true;
  layout.State().FitLeftRoomForVScroll = true;
  const PageLayoutState before = layout.State();
  const int changes = window.changes;
  for (int mode = -1; mode <= 7; ++mode) {
    EXPECT_EQ(layout.LayoutPages(mode), LayoutOutcome::Busy);
  }
  EXPECT_EQ(window.changes, changes);
  EXPECT_TRUE(layout.State().LayoutBusy);
  EXPECT_TRUE(layout.State().FitLeftRoomForVScroll);
  EXPECT_EQ(layout.State().ZoomFactorWidth, before.ZoomFactorWidth);
}

TEST_F(PageLayoutTest, RequestFromInsideTheRepaintIsDropped) {
  LayoutOutcome inner = LayoutOutcome::LaidOut;
  int changes_inside = -1;
  bool entered = false;
  window.on_refresh = [&] {
    if (entered) return;
    entered = true;
    const int changes = window.changes;
    inner = layout.LayoutPages(LayoutZoomIn);
    changes_inside = window.changes - changes;
  };
  EXPECT_EQ(layout.LayoutPages(LayoutActualSize), LayoutOutcome::LaidOut);
  EXPECT_EQ(inner, LayoutOutcome::Busy);
  EXPECT_EQ(changes_inside, 0);
  EXPECT_EQ(layout.State().ZoomFactorWidth, 1);
}

TEST_F(PageLayoutTest, MinimisedWindowOnlySetsTheGuardAndClearsTheRoomFlags) {
  layout.State().FitLeftRoomForVScroll = true;
  layout.State().FitLeftRoomForHScroll = true;
  window.minimised = true;
  const int changes = window.changes;
  EXPECT_EQ(layout.LayoutPages(LayoutFitWidth), LayoutOutcome::Minimised);
  EXPECT_TRUE(layout.State().LayoutBusy);
  EXPECT_FALSE(layout.State().FitLeftRoomForVScroll);
  EXPECT_FALSE(layout.State().FitLeftRoomForHScroll);
  EXPECT_EQ(window.changes, changes);
}

TEST_F(PageLayoutTest, FailureInsideTheLayoutLeavesAUsableView) {
  struct FailureCase {
    const char* name;
    const char* failing_call;  // nullptr: the repaint fails
  };
  const FailureCase cases[] = {
      {"repaint fails", nullptr},
      {"marking the fit fails", "SetMenuChecked"},
      {"placing fails", "SetScrollBarMax"},
      {"magnifier fails", "RecargarLupa"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    window.main_pointer = PointerShape::Arrow;
    window.page_pointer = PointerShape::Default;
    window.page_visible = true;
    window.timer_enabled = true;
    const std::string failing = c.failing_call == nullptr ? "" : c.failing_call;
    if (c.failing_call == nullptr) {
      window.on_refresh = [] { throw std::runtime_error("no filter library"); };
    } else {
      window.on_change = [failing](const char* what) {
        if (failing == what) throw std::runtime_error("window call failed");
      };
    }
    EXPECT_EQ(layout.LayoutPages(LayoutFitWidth), LayoutOutcome::Failed);
    EXPECT_FALSE(layout.State().LayoutBusy);
    EXPECT_FALSE(layout.State().ScrollChangedByProgram);
    EXPECT_TRUE(window.page_visible);
    EXPECT_EQ(window.main_pointer, PointerShape::Arrow);
    EXPECT_EQ(window.page_pointer, PointerShape::Default);
    EXPECT_TRUE(window.timer_enabled);

    // The next request runs normally.
    window.on_refresh = nullptr;
    window.on_change = nullptr;
    EXPECT_EQ(Request(LayoutActualSize), LayoutOutcome::LaidOut);
    EXPECT_EQ(window.page_width, 24000);
  }
}

TEST_F(PageLayoutTest, FailureBeforeTheGuardLeavesAnOuterLayoutBusy) {
  // A layout in progress is not released by a nested request that fails
  // while it reads the window.
  struct ThrowingPages : FakeLayoutWindow {
    ShownPages Pages() const override { throw std::runtime_error("no pages"); }
  } throwing;
  PageLayout nested(throwing);
  nested.State().LayoutBusy = true;
  EXPECT_EQ(nested.LayoutPages(LayoutFitWidth), LayoutOutcome::Failed);
  EXPECT_TRUE(nested.State().LayoutBusy);
}

}  // namespace
}  // namespace folivant

namespace folivant {
namespace {

// A window and its layout of their own, for tables of cases.
struct LaidOutWindow {
  FakeLayoutWindow window;
  PageLayout layout{window};
  LaidOutWindow() { window.state = &layout.State(); }
  void Check(LayoutMenu item, bool value) { window.checked[item] = value; }
  void Request(int mode) {
    layout.LayoutPages(mode);
    window.page_visible = true;
    layout.State().LayoutBusy = false;
  }
};

// What re-applying the chosen mode would make of other pages is worked out
// without changing anything, and is exactly what the layout then makes of
// them: in every mode and with every part of the window that takes room.
TEST(PageLayoutWorkedOut, TheCurrentModeForOtherPagesIsWhatTheLayoutThenGives) {
  struct Case {
    const char* name;
    LayoutMenu mode;
    bool enlarge = false;
    bool keep_ratio = true;
    std::function<void(LaidOutWindow&)> also = nullptr;  // nothing more to set up
  };
  const Case cases[] = {
      {"fit width", LayoutMenu::MenuVerAncho},
      {"fit height", LayoutMenu::MenuVerAlto},
      {"fit both", LayoutMenu::menuVerAmbos},
      {"fit both, ratio not kept", LayoutMenu::menuVerAmbos, false, false},
      {"fit width, enlarging", LayoutMenu::MenuVerAncho, true},
      {"fit height, full screen", LayoutMenu::MenuVerAlto, false, true,
       [](LaidOutWindow& w) { w.window.full_screen = true; }},
      {"fit both, control bar and side panel", LayoutMenu::menuVerAmbos, false, true,
       [](LaidOutWindow& w) {
         w.window.bar_pinned = true;
         w.window.panel_visible = true;
       }},
      {"free zoom", LayoutMenu::MenuVista100, false, true,
       [](LaidOutWindow& w) {
         w.layout.State().ZoomFactorWidth = 0.37;
         w.layout.State().ZoomFactorHeight = 0.37;
       }},
  };
  ShownPages wide = kPair;
  wide.second_width = 60000;
  const ShownPages changes[][2] = {{kSingle, kPair}, {kPair, kSingle}, {kSingle, wide}};
  for (const Case& c : cases) {
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(c.name) + (change[0].second_shown ? ", pair to " : ", page to ") +
                   (change[1].second_shown ? "pair" : "page"));
      LaidOutWindow w;
      w.Check(LayoutMenu::menuDoublePage, true);
      for (LayoutMenu m : {LayoutMenu::menuVerAmbos, LayoutMenu::MenuVerAncho, LayoutMenu::MenuVerAlto})
        w.Check(m, m == c.mode);
      w.Check(LayoutMenu::menuPermitirAmpliarAlAjustar, c.enlarge);
      w.Check(LayoutMenu::menuPermitirDeformarAlAjustar, c.keep_ratio);
      if (c.also) c.also(w);
      w.window.pages = change[0];
      w.Request(LayoutCurrentMode);
      const PageLayoutState before = w.layout.State();
      const int width = w.window.page_width, height = w.window.page_height, refreshes = w.window.refreshes;

      const std::optional<LaidOutSize> worked_out = w.layout.CurrentModeFor(change[1]);
      ASSERT_TRUE(worked_out.has_value());
      // Nothing changed.
      EXPECT_EQ(w.layout.State().ZoomFactorWidth, before.ZoomFactorWidth);
      EXPECT_EQ(w.layout.State().ZoomFactorHeight, before.ZoomFactorHeight);
      EXPECT_EQ(w.layout.State().FitLeftRoomForVScroll, before.FitLeftRoomForVScroll);
      EXPECT_EQ(w.window.page_width, width);
      EXPECT_EQ(w.window.page_height, height);
      EXPECT_EQ(w.window.refreshes, refreshes);

      w.window.pages = change[1];
      w.Request(LayoutCurrentMode);
      EXPECT_EQ(worked_out->zoom_x, w.layout.State().ZoomFactorWidth);
      EXPECT_EQ(worked_out->zoom_y, w.layout.State().ZoomFactorHeight);
      EXPECT_EQ(worked_out->width, w.window.page_width);
      EXPECT_EQ(worked_out->height, w.window.page_height);
      // The other pages are laid out otherwise than the first ones.
      EXPECT_TRUE(worked_out->width != width || worked_out->height != height ||
                  worked_out->zoom_x != before.ZoomFactorWidth || worked_out->zoom_y != before.ZoomFactorHeight);
    }
  }
  // A minimised window is not laid out at all.
  LaidOutWindow minimised;
  minimised.window.minimised = true;
  EXPECT_FALSE(minimised.layout.CurrentModeFor(kPair).has_value());
}

}  // namespace
}  // namespace folivant
