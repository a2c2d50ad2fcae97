/*
 * Answers questions about monitor placement in twips, working from a DisplayLayout.
 * CurrentDisplayLayout reads the screens through Qt into pixel rectangles and a scale; the
 * routines that compare edges convert them through EdgesOf. An area that GetFullScreenArea returns
 * for spanning can go to MonitorsSpanned with the same layout, which finds the monitors by exact
 * edge match. The overloads without a layout read the screens anew on each call.
 */
#include "app/monitor_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/rounding.h"

namespace folivant {
namespace {

// A product for which the rounding yields no value becomes 0. At 15 twips per pixel, 1920 pixels
// give 28800.
std::int64_t ToTwips(double pixels, double twips_per_pixel) {
  return platform::RoundHalfEvenToInt64(pixels * twips_per_pixel).value_or(0);
}

struct TwipsEdges {
  std::int64_t left, top, right, bottom;
};

// Each edge is rounded by itself from its pixel value, so monitors that share a pixel edge get the
// same twips value for it. The exact comparisons in MonitorsSpanned rely on this.
TwipsEdges EdgesOf(const MonitorRect& m, const DisplayLayout& layout) {
  return {ToTwips(m.left, layout.twips_per_pixel_x), ToTwips(m.top, layout.twips_per_pixel_y),
          ToTwips(m.right, layout.twips_per_pixel_x), ToTwips(m.bottom, layout.twips_per_pixel_y)};
}

// The smallest edge that no other monitor continues within two pixels, or
// the first monitor's edge when every edge is continued.
std::int64_t FirstFreeEdge(const std::vector<TwipsEdges>& edges, bool horizontal, double two_pixels) {
  // With two monitors 1920 pixels wide side by side at 15 twips per pixel, the right edge 28800 is
  // continued by the second monitor's left edge, so the result is 57600.
  std::optional<std::int64_t> smallest;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const std::int64_t edge = horizontal ? edges[i].right : edges[i].bottom;
    bool free = true;
    for (std::size_t j = 0; j < edges.size() && free; ++j) {
      if (j == i) continue;
      const std::int64_t start = horizontal ? edges[j].left : edges[j].top;
      // Strictly less, so a gap of exactly two pixels already counts as a break.
      if (static_cast<double>(std::llabs(start - edge)) < two_pixels) free = false;
    }
    if (free && (!smallest || edge < *smallest)) smallest = edge;
  }
  if (smallest) return *smallest;
  return horizontal ? edges.front().right : edges.front().bottom;
}

}  // namespace

int CountMonitors(const DisplayLayout& layout) {
  if (!layout.enumerated) return 1;
  return static_cast<int>(layout.monitors.size());
}

TwipsRect GetFullScreenArea(const DisplayLayout& layout, std::int64_t x, std::int64_t y, bool span_all) {
  TwipsRect area{0, 0, layout.screen_width, layout.screen_height};
  if (!layout.enumerated || layout.monitors.size() < 2) return area;

  std::vector<TwipsEdges> edges;
  edges.reserve(layout.monitors.size());
  for (const MonitorRect& m : layout.monitors) edges.push_back(EdgesOf(m, layout));

  if (!span_all) {
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const TwipsEdges& e = edges[i];
      if (e.left <= x && x <= e.right && e.top <= y && y <= e.bottom) {
        const MonitorRect& m = layout.monitors[i];
        // The size is rounded from the pixel size, not taken as the difference of two rounded
        // edges, so equal monitors get equal sizes wherever they stand.
        return {e.left, e.top, ToTwips(m.right - m.left, layout.twips_per_pixel_x),
                ToTwips(m.bottom - m.top, layout.twips_per_pixel_y)};
      }
    }
    return area;
  }

  area.width = FirstFreeEdge(edges, true, 2 * layout.twips_per_pixel_x);
  area.height = FirstFreeEdge(edges, false, 2 * layout.twips_per_pixel_y);
  return area;
}

std::optional<SpannedMonitors> MonitorsSpanned(const DisplayLayout& layout, const TwipsRect& area) {
  if (!layout.enumerated) return std::nullopt;
  const std::int64_t right = area.left + area.width;
  const std::int64_t bottom = area.top + area.height;
  std::optional<int> top_monitor, bottom_monitor, left_monitor, right_monitor;
  int overlapping = 0;
  for (std::size_t i = 0; i < layout.monitors.size(); ++i) {
    const TwipsEdges e = EdgesOf(layout.monitors[i], layout);
    // A monitor that merely touches the area does not count, since right and bottom are exclusive.
    if (e.left >= right || e.right <= area.left || e.top >= bottom || e.bottom <= area.top) continue;
    ++overlapping;
    const int index = static_cast<int>(i);
    if (!top_monitor && e.top == area.top) top_monitor = index;
    if (!bottom_monitor && e.bottom == bottom) bottom_monitor = index;
    if (!left_monitor && e.left == area.left) left_monitor = index;
    if (!right_monitor && e.right == right) right_monitor = index;
  }
  // For two 1920 x 1080 monitors side by side at 15 twips per pixel and an area of 57600 x 16200
  // at the origin, top, bottom and left are 0 and right is 1.
  if (overlapping < 2 || !top_monitor || !bottom_monitor || !left_monitor || !right_monitor) return std::nullopt;
  return SpannedMonitors{*top_monitor, *bottom_monitor, *left_monitor, *right_monitor};
}

TwipsPoint ClampWindowToDesktop(const DisplayLayout& layout, std::int64_t left, std::int64_t top,
                                std::int64_t width, std::int64_t height) {
  TwipsPoint out{std::max<std::int64_t>(left, 0), std::max<std::int64_t>(top, 0)};
  std::int64_t extent_width = layout.screen_width;
  std::int64_t extent_height = layout.screen_height;
  if (layout.enumerated && layout.monitors.size() > 1) {
    for (const MonitorRect& m : layout.monitors) {
      const TwipsEdges e = EdgesOf(m, layout);
      extent_width = std::max(extent_width, e.right);
      extent_height = std::max(extent_height, e.bottom);
    }
  }
  // Both tests use the position asked for, not the one made non-negative.
  if (left + width > extent_width) out.left = extent_width - width;
  // With an extent of 16200, a window 3000 high asked for at 15000 would end at 18000, so it moves
  // up to 13200.
  if (top + height > extent_height) out.top = extent_height - height;
  return out;
}

DisplayLayout CurrentDisplayLayout() {
  DisplayLayout layout;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return layout;  // not enumerated: 0 x 0 screen, one monitor
  const double dpi_x = primary->logicalDotsPerInchX();
  const double dpi_y = primary->logicalDotsPerInchY();
  // An inch has 1440 twips, so 96 dpi gives 15; a dpi of 0 keeps the default. The primary screen's
  // scale serves for every monitor.
  if (dpi_x > 0) layout.twips_per_pixel_x = 1440.0 / dpi_x;
  if (dpi_y > 0) layout.twips_per_pixel_y = 1440.0 / dpi_y;
  const QRect primary_rect = primary->geometry();
  layout.screen_width = ToTwips(primary_rect.width(), layout.twips_per_pixel_x);
  layout.screen_height = ToTwips(primary_rect.height(), layout.twips_per_pixel_y);

  auto add = [&layout](const QScreen* screen) {
    const QRect r = screen->geometry();
    // QRect::right() and bottom() would give the last pixel inside, one less than the exclusive
    // edges kept here.
    layout.monitors.push_back({r.x(), r.y(), r.x() + r.width(), r.y() + r.height()});
  };
  // Added first and skipped in the loop, so the primary is listed once and wins wherever the first
  // match counts.
  add(primary);
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) add(screen);
  }
  layout.enumerated = true;
  return layout;
}

int CountMonitors() { return CountMonitors(CurrentDisplayLayout()); }

TwipsRect GetFullScreenArea(std::int64_t x, std::int64_t y, bool span_all) {
  return GetFullScreenArea(CurrentDisplayLayout(), x, y, span_all);
}

TwipsPoint ClampWindowToDesktop(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
  return ClampWindowToDesktop(CurrentDisplayLayout(), left, top, width, height);
}

}  // namespace folivant
