// Average background colour of a ring near the image edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "filters/imfx.h"

namespace {

using Pixels = std::vector<std::uint32_t>;
constexpr std::int32_t kGuard = FilterCallGuard;

struct Image {
  int w, h;
  Pixels px;
  Image(int w_, int h_, std::uint32_t fill) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * h_, fill) {}
  // Paints the rectangle [x0, x1) x [y0, y1).
  void Fill(int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) px[static_cast<std::size_t>(y) * w + x] = colour;
  }
  std::int32_t Average(double band, double inset, double tolerance = 1.1) const {
    return imfx_AverageBackColour(kGuard, band, inset, tolerance, w, h, px.data());
  }
};

TEST(ImfxAverageBackColour, CentralSquareRing) {
  // band = inset = 0.25 on 100 x 100: b = d = 25, the ring is the central
  // 50 x 50 square.
  Image im(100, 100, 0x0000FF);
  im.Fill(25, 25, 75, 75, 0xFF0000);
  EXPECT_EQ(im.Average(0.25, 0.25), 0xFF0000);
  EXPECT_EQ(im.Average(0.26, 0.25), 0);  // band + inset above 0.5
}

TEST(ImfxAverageBackColour, ThinRingsAtAndNearTheEdge) {
  // Edge pixels green, the pixels one in red, the rest white.
  Image im(1000, 1500, 0xFFFFFF);
  im.Fill(0, 0, 1000, 1500, 0x00FF00);
  im.Fill(1, 1, 999, 1499, 0xFF0000);
  im.Fill(2, 2, 998, 1498, 0xFFFFFF);
  // band 0 is one pixel; inset 0 is the edge itself.
  EXPECT_EQ(im.Average(0, 0), 0x00FF00);
  // inset 0.0001 x 1000 = 0.1 -> 0, raised to 1.
  EXPECT_EQ(im.Average(0, 0.0001), 0xFF0000);
  // inset 0.002 -> 2: white.
  EXPECT_EQ(im.Average(0, 0.002), 0xFFFFFF);
}

TEST(ImfxAverageBackColour, UniformRingGivesItsColourExactly) {
  for (auto [w, h] : {std::pair{7, 5}, {64, 64}, {333, 101}, {1000, 1414}}) {
    Image im(w, h, 0x11C803);
    EXPECT_EQ(im.Average(0.01, 0.008), 0x11C803) << w << " x " << h;
  }
}

TEST(ImfxAverageBackColour, FarPixelsAreDropped) {
  // 50 x 50: b and d are both raised to 1; three black pixels on the white
  // ring lie far above the mean distance x 1.1.
  Image im(50, 50, 0xFFFFFF);
  im.Fill(10, 1, 11, 2, 0x000000);
  im.Fill(1, 30, 2, 31, 0x000000);
  im.Fill(48, 20, 49, 21, 0x000000);
  EXPECT_EQ(im.Average(0.01, 0.008), 0xFFFFFF);
}

TEST(ImfxAverageBackColour, RingThatDoesNotFit) {
  // 3 x 3 with band 0.25 and inset 0.25: b and d are raised to 1, 4 > 3.
  Image small(3, 3, 0xFFFFFF);
  EXPECT_EQ(small.Average(0.25, 0.25), 0);
  // 4 x 4 samples the central 2 x 2 square.
  Image four(4, 4, 0x0000FF);
  four.Fill(1, 1, 3, 3, 0x123456);
  EXPECT_EQ(four.Average(0.25, 0.25), 0x123456);
  // Sides of 0 or less fit no ring.
  Image empty(0, 0, 0);
  EXPECT_EQ(imfx_AverageBackColour(kGuard, 0.01, 0.008, 1.1, 0, 10, empty.px.data()), 0);
  EXPECT_EQ(imfx_AverageBackColour(kGuard, 0.01, 0.008, 1.1, 10, -3, empty.px.data()), 0);
  // Sides whose product does not fit a 32-bit count are refused unread.
  EXPECT_EQ(imfx_AverageBackColour(kGuard, 0.01, 0.008, 1.1, 65536, 65536, small.px.data()), 0);
}

TEST(ImfxAverageBackColour, TopByteRule) {
  Image im(20, 20, 0x12000000);  // reads as white
  EXPECT_EQ(im.Average(0.01, 0), 0xFFFFFF);
  im.Fill(0, 0, 20, 20, 0xFF123456);  // reads as its colour
  EXPECT_EQ(im.Average(0.01, 0), 0x123456);
  im.Fill(0, 0, 20, 20, 0x80FFFFFF);  // black
  EXPECT_EQ(im.Average(0.01, 0), 0);
}

TEST(ImfxAverageBackColour, NothingAcceptedGivesTheRingMean) {
  // Half the ring black, half white: every pixel lies at the mean
  // distance, so a tolerance below 1 accepts none. The ring's mean,
  // 127.5 per channel, truncates to 127.
  Image im(10, 10, 0xFFFFFF);
  im.Fill(0, 0, 10, 5, 0x000000);
  EXPECT_EQ(im.Average(0, 0, 0.5), 0x7F7F7F);
  EXPECT_EQ(im.Average(0, 0, std::numeric_limits<double>::quiet_NaN()), 0x7F7F7F);
  // With tolerance 1 every pixel sits at the limit; accepted or not, the
  // answer is the same mean.
  EXPECT_EQ(im.Average(0, 0, 1.0), 0x7F7F7F);
}

TEST(ImfxAverageBackColour, ArgumentsThatWouldLeaveTheImage) {
  // A negative inset would put the ring outside the image: it does not fit.
  Image im(40, 40, 0x445566);
  EXPECT_EQ(im.Average(0.1, -0.2), 0);
  EXPECT_EQ(im.Average(0.1, -1e300), 0);
  // A negative or NaN band is a one-pixel ring.
  EXPECT_EQ(im.Average(-0.3, 0.1), 0x445566);
  EXPECT_EQ(im.Average(std::numeric_limits<double>::quiet_NaN(), 0.1), 0x445566);
}

}  // namespace
