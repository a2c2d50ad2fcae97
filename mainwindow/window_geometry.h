#pragma once
// Window geometry in twips, the unit of the window's stored position and
// size (configuration lines 111 to 114), and the restore rule of the window
// at start: a stored size is kept between 15 % and 100 % of the screen, and
// the position is moved onto the desktop.
//
// Twips per pixel = 1440 / the primary screen's logical DPI (15 at 96 DPI).
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "app/config_lines.h"
#include "platform/twips.h"

namespace folivant {

// Twips per pixel of the primary screen; 15 when there is no screen.
double TwipsPerPixelX();
double TwipsPerPixelY();

using platform::PixelsFromTwips;
using platform::TwipsFromPixels;

// The same along the primary screen's axes, rounded halves to even. Twips
// with a fraction (the layouts work in doubles) are first rounded to a
// whole twip.
std::int64_t TwipsX(int pixels);
std::int64_t TwipsY(int pixels);
int PixelsX(double twips);
int PixelsY(double twips);

// Moves a window of the given size onto the desktop: gives its left and top.
using DesktopClamp = std::function<std::pair<std::int64_t, std::int64_t>(
    std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height)>;

struct RestoredGeometry {
  // The size to give the window; none where the stored value is "0" (the
  // window keeps its designed size).
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::int64_t left = 0;
  std::int64_t top = 0;
  bool maximised = false;
};

// The start geometry from lines 110 to 114. `screen_width` and
// `screen_height` are the primary screen's size and `design_width`,
// `design_height` the window's size before the restore, all in twips. A
// stored size is raised to 15 % of the screen (rounded, halves to even) and
// capped at the screen; the position is clamped with the window's final
// size. A line that is no whole number counts as 0.
RestoredGeometry RestoreWindowGeometry(const ConfigLineArray& lines, std::int64_t screen_width,
                                       std::int64_t screen_height, std::int64_t design_width,
                                       std::int64_t design_height, const DesktopClamp& clamp);

}  // namespace folivant
