#pragma once
// Twips (1/1440 inch) are the unit in which stored window geometry and the
// layouts of the windows are expressed. A pixel is 1440 / the screen's
// logical DPI twips: 15 at 96 DPI.
#include <cstdint>

class QScreen;

namespace folivant::platform {

// 1440 / logical_dpi; 15 (96 DPI) when the DPI is unknown (0 or less).
double TwipsPerPixel(double logical_dpi);

// Twips per pixel of `screen` (the primary screen when null) along one
// axis; 15 when there is no screen or no GUI application.
double ScreenTwipsPerPixel(const QScreen* screen, bool horizontal);

// Conversions, rounded to the nearest whole pixel or twip, halves to even.
int PixelsFromTwips(std::int64_t twips, double twips_per_pixel);
std::int64_t TwipsFromPixels(double pixels, double twips_per_pixel);

}  // namespace folivant::platform
