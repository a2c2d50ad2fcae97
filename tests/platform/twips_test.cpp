#include "platform/twips.h"

#include <gtest/gtest.h>

namespace folivant::platform {
namespace {

TEST(Twips, PerPixelFollowsTheLogicalDpi) {
  EXPECT_EQ(TwipsPerPixel(96), 15.0);
  EXPECT_EQ(TwipsPerPixel(120), 12.0);
  EXPECT_EQ(TwipsPerPixel(144), 10.0);
  EXPECT_EQ(TwipsPerPixel(0), 15.0);
  EXPECT_EQ(TwipsPerPixel(-3), 15.0);
  // The plain test program has no GUI application and so no screen.
  EXPECT_EQ(ScreenTwipsPerPixel(nullptr, true), 15.0);
}

TEST(Twips, ConversionsRoundHalvesToEven) {
  const struct {
    std::int64_t twips;
    double per_pixel;
    int pixels;
  } to_pixels[] = {{15, 15, 1}, {22, 15, 1}, {23, 15, 2}, {30, 12, 2}, {25, 10, 2}, {35, 10, 4},
                   {-25, 10, -2}, {100, 0, 7}};  // 0 twips per pixel falls back to 15
  for (const auto& c : to_pixels) EXPECT_EQ(PixelsFromTwips(c.twips, c.per_pixel), c.pixels) << c.twips;
  EXPECT_EQ(TwipsFromPixels(246, 15), 3690);
  EXPECT_EQ(TwipsFromPixels(1, 1.5), 2);
  EXPECT_EQ(TwipsFromPixels(5, 0.5), 2);
  EXPECT_EQ(TwipsFromPixels(7, 0.5), 4);
}

}  // namespace
}  // namespace folivant::platform
