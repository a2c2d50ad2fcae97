// The full-screen zones of the pointer: menu bar and scroll bars, with
// their dead bands.
#include "viewer/pointer_zones.h"

#include <gtest/gtest.h>

namespace folivant {
namespace {

TEST(PointerZones, TheMenuBarBandIsOneTwipBesideTheControlBarAndReleasesBeyondItsDeadBand) {
  // Control bar right edge at 3000, menu 300 twips high, screen 16200 high:
  // released at max(600, 162) = 600.
  struct Case {
    double x, y;
    bool shown, near;
    ZoneChange change;
  };
  const Case cases[] = {
      {3299, 1, false, false, ZoneChange::Show},   // over the control bar: the topmost twip
      {3299, 2, false, false, ZoneChange::Keep},
      {3300, 300, false, false, ZoneChange::Show},  // further right: the menu height
      {3300, 301, false, false, ZoneChange::Keep},
      {5000, 100, true, false, ZoneChange::Keep},   // already shown
      {5000, 599, true, false, ZoneChange::Keep},   // the dead band
      {5000, 600, true, false, ZoneChange::Hide},
      {5000, 600, true, true, ZoneChange::Keep},    // near the control bar
      {5000, 900, false, false, ZoneChange::Keep},  // hidden already
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuBarZone(c.x, c.y, 3000, 300, 16200, c.shown, c.near), c.change) << c.x << "," << c.y;
  }
}

TEST(PointerZones, ScrollBarsShowWithinAHundredthAndHideBeyondAFiftieth) {
  // Viewport 20000 x 12000, screen 28800 x 16200: show from 19712 across or
  // 11838 down, hide up to 19424 across and 11676 down.
  struct Case {
    double x, y;
    ZoneChange change;
  };
  const Case cases[] = {
      {19712, 0, ZoneChange::Show},   {0, 11838, ZoneChange::Show},  {19711, 11837, ZoneChange::Keep},
      {19424, 11676, ZoneChange::Hide}, {19425, 0, ZoneChange::Keep}, {0, 11677, ZoneChange::Keep},
      {100, 100, ZoneChange::Hide},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScrollBarZone(c.x, c.y, 20000, 12000, 28800, 16200), c.change) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace folivant
