#include "mainwindow/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/value_helpers.h"
#include "platform/rounding.h"
#include "platform/twips.h"

namespace folivant {
namespace {

std::int64_t WholeNumberOrZero(const std::string& text) { return ParseLong(text).value_or(0); }

// One stored dimension: at least 15 % of the screen, at most the screen.
std::int64_t ClampDimension(std::int64_t stored, std::int64_t screen) {
  std::int64_t value = stored;
  const double smallest = 0.15 * static_cast<double>(screen);
  if (smallest > static_cast<double>(value)) {
    value = platform::RoundHalfEvenToInt64(smallest).value_or(value);
  }
  if (screen < value) value = screen;
  return value;
}

}  // namespace

double TwipsPerPixelX() { return platform::ScreenTwipsPerPixel(nullptr, true); }
double TwipsPerPixelY() { return platform::ScreenTwipsPerPixel(nullptr, false); }

std::int64_t TwipsX(int pixels) { return TwipsFromPixels(pixels, TwipsPerPixelX()); }
std::int64_t TwipsY(int pixels) { return TwipsFromPixels(pixels, TwipsPerPixelY()); }
int PixelsX(double twips) {
  return PixelsFromTwips(platform::RoundHalfEvenToInt64(twips).value_or(0), TwipsPerPixelX());
}
int PixelsY(double twips) {
  return PixelsFromTwips(platform::RoundHalfEvenToInt64(twips).value_or(0), TwipsPerPixelY());
}

RestoredGeometry RestoreWindowGeometry(const ConfigLineArray& lines, std::int64_t screen_width,
                                       std::int64_t screen_height, std::int64_t design_width,
                                       std::int64_t design_height, const DesktopClamp& clamp) {
  RestoredGeometry geometry;
  if (lines[CfgWindowWidth] != "0") {
    geometry.width = ClampDimension(WholeNumberOrZero(lines[CfgWindowWidth]), screen_width);
  }
  if (lines[CfgWindowHeight] != "0") {
    geometry.height = ClampDimension(WholeNumberOrZero(lines[CfgWindowHeight]), screen_height);
  }
  const auto [left, top] = clamp(WholeNumberOrZero(lines[CfgWindowLeft]),
                                 WholeNumberOrZero(lines[CfgWindowTop]),
                                 geometry.width.value_or(design_width),
                                 geometry.height.value_or(design_height));
  geometry.left = left;
  geometry.top = top;
  geometry.maximised = lines[CfgWindowMaximised] == "1";
  return geometry;
}

}  // namespace folivant
