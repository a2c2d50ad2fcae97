#include <gtest/gtest.h>

#include <ostream>

#include "app/monitor_geometry.h"

namespace folivant {

void PrintTo(const TwipsRect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}
void PrintTo(const TwipsPoint& p, std::ostream* os) { *os << "{" << p.left << ", " << p.top << "}"; }
void PrintTo(const SpannedMonitors& m, std::ostream* os) {
  *os << "{top " << m.top << ", bottom " << m.bottom << ", left " << m.left << ", right " << m.right << "}";
}

namespace {

// 15 twips per pixel; the primary monitor is 1920 x 1080 pixels.
DisplayLayout Layout(std::vector<MonitorRect> monitors, bool enumerated = true) {
  DisplayLayout layout;
  layout.enumerated = enumerated;
  layout.monitors = std::move(monitors);
  layout.screen_width = 28800;
  layout.screen_height = 16200;
  return layout;
}

const MonitorRect kPrimary{0, 0, 1920, 1080};
const MonitorRect kRight{1920, 0, 3840, 1080};
const MonitorRect kRightTaller{1920, 0, 3840, 1200};
const MonitorRect kLeft{-1920, 0, 0, 1080};

TEST(FullScreenArea, CoversTheWindowsMonitorOrTheFirstRowOfMonitors) {
  struct Case {
    const char* what;
    DisplayLayout layout;
    std::int64_t x, y;
    bool span_all;
    TwipsRect expected;
  };
  const Case cases[] = {
      {"one monitor", Layout({kPrimary}), 30000, 1000, false, {0, 0, 28800, 16200}},
      {"one monitor, span all", Layout({kPrimary}), -5000, 99999, true, {0, 0, 28800, 16200}},
      {"window on the right monitor", Layout({kPrimary, kRight}), 30000, 1000, false, {28800, 0, 28800, 16200}},
      {"window on the primary", Layout({kPrimary, kRight}), 100, 100, false, {0, 0, 28800, 16200}},
      {"side by side, span all", Layout({kPrimary, kRight}), 30000, 1000, true, {0, 0, 57600, 16200}},
      {"taller right monitor: the smaller bottom", Layout({kPrimary, kRightTaller}), 0, 0, true,
       {0, 0, 57600, 16200}},
      {"taller right monitor alone", Layout({kPrimary, kRightTaller}), 30000, 0, false, {28800, 0, 28800, 18000}},
      {"monitor to the left is not covered", Layout({kPrimary, kLeft}), 0, 0, true, {0, 0, 28800, 16200}},
      {"window on the left monitor", Layout({kPrimary, kLeft}), -100, 0, false, {-28800, 0, 28800, 16200}},
      // The shared edge x = 28800 belongs to both; the first listed wins.
      {"shared edge goes to the first listed", Layout({kRight, kPrimary}), 28800, 0, false,
       {28800, 0, 28800, 16200}},
      {"bottom-right corner is inside", Layout({kPrimary, kRight}), 57600, 16200, false, {28800, 0, 28800, 16200}},
      {"point in no monitor: the primary screen", Layout({kPrimary, {1930, 0, 3850, 1080}}), 28900, 100, false,
       {0, 0, 28800, 16200}},
      {"below all monitors", Layout({kPrimary, kRight}), 100, 20000, false, {0, 0, 28800, 16200}},
      {"monitors not listed", Layout({kPrimary, kRight}, false), 30000, 1000, true, {0, 0, 28800, 16200}},
      // A one-pixel gap still counts as continued; a two-pixel one does not.
      {"one-pixel gap is no gap", Layout({kPrimary, {1921, 0, 3841, 1080}}), 0, 0, true, {0, 0, 57615, 16200}},
      {"two-pixel gap stops the row", Layout({kPrimary, {1922, 0, 3842, 1080}}), 0, 0, true, {0, 0, 28800, 16200}},
      // Stacked vertically: the bottom monitor continues the primary's bottom.
      {"stacked, span all", Layout({kPrimary, {0, 1080, 1920, 2160}}), 0, 0, true, {0, 0, 28800, 32400}},
      // Every edge continued by another (a ring): the first monitor's edges.
      {"no free edge", Layout({{0, 0, 100, 100}, {100, 100, 0, 0}}), 0, 0, true, {0, 0, 1500, 1500}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFullScreenArea(c.layout, c.x, c.y, c.span_all), c.expected) << c.what;
  }
}

TEST(FullScreenArea, ConvertsPixelsWithTheScreensTwipsPerPixel) {
  // 120 DPI: 12 twips per pixel. 110 DPI: 13.0909..., so edges are rounded
  // halves to even.
  DisplayLayout layout = Layout({kPrimary, kRight});
  layout.twips_per_pixel_x = layout.twips_per_pixel_y = 12;
  EXPECT_EQ(GetFullScreenArea(layout, 23041, 0, false), (TwipsRect{23040, 0, 23040, 12960}));
  layout.twips_per_pixel_x = layout.twips_per_pixel_y = 1440.0 / 110;  // 1 px = 13.0909
  layout.monitors = {{11, 0, 21, 10}, kPrimary};
  // Left 11 px = 144.0 twips exactly; right 21 px = 274.9 -> 275; width 10 px = 130.9 -> 131.
  EXPECT_EQ(GetFullScreenArea(layout, 144, 0, false), (TwipsRect{144, 0, 131, 131}));
}

// The area full screen spans over all monitors, and the monitors the window
// manager is asked to stretch the window over to cover it.
TEST(FullScreenArea, SpanningAreaNamesTheMonitorsAtItsFourEdges) {
  const MonitorRect below{0, 1080, 1920, 2160};
  const MonitorRect below_right{1920, 1080, 3840, 2160};
  struct Case {
    const char* what;
    DisplayLayout layout;
    std::optional<SpannedMonitors> expected;  // top, bottom, left, right
  };
  const Case cases[] = {
      {"one monitor", Layout({kPrimary}), std::nullopt},
      {"side by side", Layout({kPrimary, kRight}), SpannedMonitors{0, 0, 0, 1}},
      {"primary listed second", Layout({kRight, kPrimary}), SpannedMonitors{0, 0, 1, 0}},
      {"taller right monitor: the primary's bottom", Layout({kPrimary, kRightTaller}), SpannedMonitors{0, 0, 0, 1}},
      {"stacked", Layout({kPrimary, below}), SpannedMonitors{0, 1, 0, 0}},
      {"two by two", Layout({kPrimary, kRight, below, below_right}), SpannedMonitors{0, 2, 0, 1}},
      {"one-pixel gap", Layout({kPrimary, {1921, 0, 3841, 1080}}), SpannedMonitors{0, 0, 0, 1}},
      {"two-pixel gap: the primary alone", Layout({kPrimary, {1922, 0, 3842, 1080}}), std::nullopt},
      {"monitor to the left is left out", Layout({kPrimary, kLeft}), std::nullopt},
      {"monitors not listed", Layout({kPrimary, kRight}, false), std::nullopt},
  };
  for (const Case& c : cases) {
    const TwipsRect area = GetFullScreenArea(c.layout, 0, 0, true);
    EXPECT_EQ(MonitorsSpanned(c.layout, area), c.expected) << c.what;
  }
  // An area whose edge is no monitor's edge cannot be asked for by monitors.
  EXPECT_EQ(MonitorsSpanned(Layout({kPrimary, kRight}), TwipsRect{0, 0, 40000, 16200}), std::nullopt);
  // The area of one monitor among several spans nothing.
  const DisplayLayout two = Layout({kPrimary, kRight});
  EXPECT_EQ(MonitorsSpanned(two, GetFullScreenArea(two, 30000, 0, false)), std::nullopt);
}

TEST(ClampWindowToDesktop, KeepsTheWindowOnTheDesktopWithoutResizingIt) {
  struct Case {
    const char* what;
    DisplayLayout layout;
    std::int64_t left, top, width, height;
    TwipsPoint expected;
  };
  const Case cases[] = {
      {"inside", Layout({kPrimary}), 1000, 2000, 5000, 5000, {1000, 2000}},
      {"negative left and top", Layout({kPrimary}), -500, -1, 5000, 5000, {0, 0}},
      {"past the right edge", Layout({kPrimary}), 20000, 0, 10000, 5000, {18800, 0}},
      {"past the bottom edge", Layout({kPrimary}), 0, 15000, 5000, 5000, {0, 11200}},
      {"second monitor widens the desktop", Layout({kPrimary, kRight}), 40000, 0, 10000, 5000, {40000, 0}},
      {"past the second monitor", Layout({kPrimary, kRight}), 50000, 0, 10000, 5000, {47600, 0}},
      {"taller second monitor lowers the bottom", Layout({kPrimary, kRightTaller}), 0, 15000, 5000, 3000,
       {0, 15000}},
      {"monitors not listed: the primary only", Layout({kPrimary, kRight}, false), 40000, 0, 10000, 5000,
       {18800, 0}},
      // Both tests use the position asked for, so a window wider than the
      // desktop is placed left of the origin.
      {"wider than the desktop", Layout({kPrimary}), -500, 0, 30000, 5000, {-1200, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampWindowToDesktop(c.layout, c.left, c.top, c.width, c.height), c.expected) << c.what;
  }
}

TEST(CountMonitors, CountsListedMonitorsAndOneWhenUnlisted) {
  EXPECT_EQ(CountMonitors(Layout({kPrimary})), 1);
  EXPECT_EQ(CountMonitors(Layout({kPrimary, kRight, kLeft})), 3);
  EXPECT_EQ(CountMonitors(Layout({kPrimary, kRight}, false)), 1);
}

}  // namespace
}  // namespace folivant
