#include "platform/twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/rounding.h"

namespace folivant::platform {

namespace {
constexpr double kDefaultTwipsPerPixel = 15.0;
}  // namespace

double TwipsPerPixel(double logical_dpi) {
  return logical_dpi > 0 ? 1440.0 / logical_dpi : kDefaultTwipsPerPixel;
}

double ScreenTwipsPerPixel(const QScreen* screen, bool horizontal) {
  if (screen == nullptr && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) return kDefaultTwipsPerPixel;
  return TwipsPerPixel(horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
}

int PixelsFromTwips(std::int64_t twips, double twips_per_pixel) {
  if (!(twips_per_pixel > 0)) twips_per_pixel = kDefaultTwipsPerPixel;
  return static_cast<int>(RoundHalfEvenToInt64(static_cast<double>(twips) / twips_per_pixel).value_or(0));
}

std::int64_t TwipsFromPixels(double pixels, double twips_per_pixel) {
  return RoundHalfEvenToInt64(pixels * twips_per_pixel).value_or(0);
}

}  // namespace folivant::platform
