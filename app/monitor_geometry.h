#pragma once
// The monitors as the main window sees them: how many there are, which
// rectangle full screen covers, and where a window restored from saved
// settings may be placed without starting off the desktop.
//
// All coordinates going in and out are twips. The arithmetic works on a
// plain description of the monitors (DisplayLayout), so every arrangement can
// be tested; CurrentDisplayLayout() reads the real screens.
#include <cstdint>
#include <optional>
#include <vector>

namespace folivant {

// A monitor's whole area in pixels (not its work area: full screen covers
// panels and task bars too). Right and bottom are exclusive edges.
struct MonitorRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct DisplayLayout {
  // False when the monitors could not be listed; every routine then answers
  // as if only the primary monitor existed.
  bool enumerated = false;
  std::vector<MonitorRect> monitors;  // primary first
  double twips_per_pixel_x = 15.0;
  double twips_per_pixel_y = 15.0;
  // The primary monitor's size in twips.
  std::int64_t screen_width = 0;
  std::int64_t screen_height = 0;
};

struct TwipsRect {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

struct TwipsPoint {
  std::int64_t left = 0;
  std::int64_t top = 0;
  friend bool operator==(const TwipsPoint&, const TwipsPoint&) = default;
};

// The number of monitors; 1 when they could not be listed.
int CountMonitors(const DisplayLayout& layout);

// The rectangle that full screen covers. Without `span_all`: the first
// monitor (in list order) whose rectangle holds the point (x, y), edges
// included; the primary screen when none does. With `span_all`: from the
// origin as far right and down as the first row of monitors reaches without
// a gap.
TwipsRect GetFullScreenArea(const DisplayLayout& layout, std::int64_t x, std::int64_t y, bool span_all);

// The monitors a spanning full-screen area covers, by their index in the
// layout's list: the ones whose top, bottom, left and right edges are the
// area's. The window manager is asked to stretch the window over them
// (platform/full_screen_monitors.h).
struct SpannedMonitors {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  friend bool operator==(const SpannedMonitors&, const SpannedMonitors&) = default;
};

// None when the area lies on a single monitor, or when one of its edges is
// no edge of a monitor it overlaps (then only a plain window over the
// rectangle can cover it). Among monitors sharing an edge, the first listed
// is named.
std::optional<SpannedMonitors> MonitorsSpanned(const DisplayLayout& layout, const TwipsRect& area);

// Where to place a window of the given size so that it starts on the
// desktop: negative coordinates become 0, and a window reaching past the
// desktop's right or bottom extent is moved back inside it. The size is
// never changed.
TwipsPoint ClampWindowToDesktop(const DisplayLayout& layout, std::int64_t left, std::int64_t top,
                                std::int64_t width, std::int64_t height);

// The screens of the running application (needs a QGuiApplication).
DisplayLayout CurrentDisplayLayout();

// The three questions for the real screens.
int CountMonitors();
TwipsRect GetFullScreenArea(std::int64_t x, std::int64_t y, bool span_all);
TwipsPoint ClampWindowToDesktop(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height);

}  // namespace folivant
