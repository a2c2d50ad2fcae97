// Smoothing: the weighted window mean and the five-point mean.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "filters/imfx.h"

namespace {

using Pixels = std::vector<std::uint32_t>;
constexpr std::int32_t kGuard = FilterCallGuard;
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

Pixels Smooth(int radius, int w, int h, const Pixels& src) {
  Pixels dst(src.size(), kUntouched);
  EXPECT_EQ(imfx_Smooth(kGuard, radius, w, h, src.data(), dst.data()), 1);
  return dst;
}

std::uint32_t Grey(std::uint32_t level) { return level * 0x010101u; }

TEST(ImfxSmooth, FlatImageStaysFlat) {
  // White is the hardest case for the sums: from radius 10 a 32-bit
  // weighted sum of a white window would overflow.
  for (std::uint32_t colour : {0x00FFFFFFu, 0x00405060u}) {
    for (int size : {20, 60}) {
      for (int radius : {0, 1, 2, 4, 9, 10, 15, 16, 20}) {
        SCOPED_TRACE(testing::Message() << "size " << size << " radius " << radius);
        Pixels src(size * size, colour);
        EXPECT_EQ(Smooth(radius, size, size, src), src);
      }
    }
  }
}

// One white pixel at (10, 10) on black.
Pixels Spot(int size) {
  Pixels src(size * size, 0);
  src[10 * size + 10] = 0x00FFFFFF;
  return src;
}

TEST(ImfxSmooth, SpotWithThreeByThreeWeightsOnSmallImage) {
  const int n = 20;
  Pixels out = Smooth(1, n, n, Spot(n));
  EXPECT_EQ(out[10 * n + 10], Grey(63));  // 255 x 4 / 16
  for (int d : {-1, 1}) {
    EXPECT_EQ(out[10 * n + 10 + d], Grey(31));    // 255 x 2 / 16
    EXPECT_EQ(out[(10 + d) * n + 10], Grey(31));
    EXPECT_EQ(out[(10 + d) * n + 10 + d], Grey(15));  // 255 / 16
    EXPECT_EQ(out[(10 + d) * n + 10 - d], Grey(15));
  }
  EXPECT_EQ(out[12 * n + 10], 0u);
  EXPECT_EQ(out[0], 0u);
}

TEST(ImfxSmooth, SpotWithFivePointKernelOnPageSizedImage) {
  const int n = 60;
  Pixels out = Smooth(1, n, n, Spot(n));
  EXPECT_EQ(out[10 * n + 10], Grey(127));  // 255 x 4 / 8
  for (int d : {-1, 1}) {
    EXPECT_EQ(out[10 * n + 10 + d], Grey(31));  // 255 / 8
    EXPECT_EQ(out[(10 + d) * n + 10], Grey(31));
    EXPECT_EQ(out[(10 + d) * n + 10 + d], 0u);
  }
}

TEST(ImfxSmooth, SpotWithRadiusTwo) {
  // Interior weights of radius 2 are 2^(4 - |dx| - |dy|); their sum is
  // (1 + 2 + 4 + 2 + 1)^2 = 100. The centre gets 255 x 16 / 100 = 40.8,
  // a direct neighbour 255 x 8 / 100 = 20.4, two steps right 255 x 4 / 100
  // = 10.2, the far corner 255 / 100 = 2.55.
  const int n = 20;
  Pixels out = Smooth(2, n, n, Spot(n));
  EXPECT_EQ(out[10 * n + 10], Grey(40));
  EXPECT_EQ(out[10 * n + 11], Grey(20));
  EXPECT_EQ(out[10 * n + 12], Grey(10));
  EXPECT_EQ(out[11 * n + 11], Grey(10));
  EXPECT_EQ(out[12 * n + 12], Grey(2));
  EXPECT_EQ(out[13 * n + 10], 0u);
}

TEST(ImfxSmooth, ClippedWindowAtTheCorner) {
  // White at (0, 0). The corner's window holds the weights 4, 2 / 2, 1
  // (sum 9): 255 x 4 / 9 = 113. Its right neighbour (1, 0) sees 2, 4, 2 /
  // 1, 2, 1 (sum 12) with the white pixel at weight 2: 510 / 12 = 42.
  const int n = 20;
  Pixels src(n * n, 0);
  src[0] = 0x00FFFFFF;
  Pixels out = Smooth(1, n, n, src);
  EXPECT_EQ(out[0], Grey(113));
  EXPECT_EQ(out[1], Grey(42));
  EXPECT_EQ(out[n], Grey(42));
  EXPECT_EQ(out[n + 1], Grey(15));  // a full window: 255 / 16
}

TEST(ImfxSmooth, EdgesAndTopBytes) {
  // Edge pixels carry a top byte: the five-point kernel (60 x 60) copies
  // them unchanged, the 3 x 3 window (20 x 20) filters them and writes top
  // byte 0; 0xFF102030 keeps its colour, so a flat field of it gives 0x102030.
  for (int n : {20, 60}) {
    Pixels src(n * n, 0xFF102030);
    Pixels out = Smooth(1, n, n, src);
    const std::uint32_t edge = n == 60 ? 0xFF102030 : 0x00102030;
    EXPECT_EQ(out[0], edge) << n;
    EXPECT_EQ(out[n - 1], edge) << n;
    EXPECT_EQ(out[(n - 1) * n + 5], edge) << n;
    EXPECT_EQ(out[5 * n], edge) << n;
    EXPECT_EQ(out[5 * n + 5], 0x00102030u) << n;
  }
}

TEST(ImfxSmooth, HandOverNeedsBothSidesAboveFifty) {
  // White at the corner of a 51 x 50 image: the 3 x 3 window filters the
  // corner (113); on 51 x 51 the five-point kernel copies it.
  for (int h : {50, 51}) {
    const int w = 51;
    Pixels src(w * h, 0);
    src[0] = 0x00FFFFFF;
    Pixels out = Smooth(1, w, h, src);
    EXPECT_EQ(out[0], h == 50 ? Grey(113) : 0x00FFFFFFu) << h;
  }
}

TEST(ImfxSmooth, RadiusIsClamped) {
  const int n = 30;
  Pixels src(n * n);
  for (int i = 0; i < n * n; ++i) src[i] = (static_cast<std::uint32_t>(i) * 2654435761u) & 0x80FFFFFFu;
  EXPECT_EQ(Smooth(25, n, n, src), Smooth(20, n, n, src));
  // Radius 0 and below: each pixel alone, unpacked and written with top byte 0.
  Pixels alone = Smooth(-3, n, n, src);
  EXPECT_EQ(alone, Smooth(0, n, n, src));
  for (int i = 0; i < n * n; ++i) {
    std::uint32_t top = src[i] >> 24;
    EXPECT_EQ(alone[i], top == 0 ? src[i] : 0u) << i;
  }
}

TEST(ImfxSmooth, EmptyAndRefusedSizes) {
  Pixels src(4, 0x00FFFFFF), dst(4, kUntouched);
  EXPECT_EQ(imfx_Smooth(kGuard, 2, 0, 2, src.data(), dst.data()), 1);
  EXPECT_EQ(imfx_Smooth(kGuard, 2, 2, -1, src.data(), dst.data()), 1);
  EXPECT_EQ(imfx_Smooth(kGuard, 2, 70000, 70000, src.data(), dst.data()), 0);
  EXPECT_EQ(imfx_SmoothMin(kGuard, 70000, 70000, src.data(), 4, dst.data()), 0);
  EXPECT_EQ(dst, Pixels(4, kUntouched));
}

// A work buffer that cannot be had: nothing is written and the result is
// 0. Radius 20 over a row of 2^30 pixels asks for 41 x 3 rows of sums,
// about 500 GB, which the kernel refuses unless it is set to promise any
// amount (then the test cannot show the failure and is skipped); the
// address sanitizer's allocator aborts instead of failing, so it is skipped
// there too. The allocation comes before any pixel is read, so the small
// arrays are never touched.
TEST(ImfxSmooth, FailedAllocationWritesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer allocator aborts on such a request";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer allocator aborts on such a request";
#endif
#endif
  std::ifstream policy("/proc/sys/vm/overcommit_memory");
  std::string mode;
  policy >> mode;
  if (mode == "1") GTEST_SKIP() << "the kernel grants any allocation";
  Pixels src(4, 0x00FFFFFF), dst(4, kUntouched);
  EXPECT_EQ(imfx_Smooth(kGuard, 20, 1 << 30, 1, src.data(), dst.data()), 0);
  EXPECT_EQ(dst, Pixels(4, kUntouched));
}

TEST(ImfxSmoothMin, NarrowImagesAreCopied) {
  for (auto [w, h] : {std::pair{1, 1}, {2, 5}, {5, 2}, {1, 7}, {7, 1}}) {
    Pixels src(w * h);
    for (int i = 0; i < w * h; ++i) src[i] = 0x12000000u + static_cast<std::uint32_t>(i) * 77u;
    Pixels dst(w * h, kUntouched);
    ASSERT_EQ(imfx_SmoothMin(kGuard, w, h, src.data(), 4, dst.data()), 1);
    EXPECT_EQ(dst, src) << w << " x " << h;
  }
}

TEST(ImfxSmoothMin, CentreWeights) {
  // 3 x 3, centre (10, 20, 30), neighbours above/below/left/right with red
  // 100, 0, 50, 250 (green and blue 0); top bytes of the border are kept.
  Pixels src = {0x12000000, 0x00640000, 0x12000000, 0x00320000, 0x000A141E,
                0x00FA0000, 0x12000000, 0x00000000, 0x12000000};
  struct Case {
    std::int32_t centre_weight;
    std::uint32_t centre;
  };
  const std::vector<Case> cases = {
      // (0 + 400) / 4 = 100 red; green 0 / 4; blue 0.
      {0, 0x640000},
      // (4 x 10 + 400) / 8 = 55; green 80 / 8 = 10; blue 120 / 8 = 15.
      {4, 0x370A0F},
      // Centre weights far beyond 32-bit sums: red (w x 10 + 400) / (w + 4)
      // is just above 10; green w x 20 / (w + 4) and blue w x 30 / (w + 4)
      // are just below 20 and 30, so 19 and 29.
      {1 << 30, 0x0A131D},
      {INT32_MAX, 0x0A131D},
  };
  for (const Case& c : cases) {
    Pixels dst(9, kUntouched);
    ASSERT_EQ(imfx_SmoothMin(kGuard, 3, 3, src.data(), c.centre_weight, dst.data()), 1);
    EXPECT_EQ(dst[4], c.centre) << c.centre_weight;
    dst[4] = src[4];
    EXPECT_EQ(dst, src);
  }
}

TEST(ImfxSmoothMin, NegativeCentreWeightIsRefused) {
  // -4 would divide by zero; any negative weight makes negative means.
  Pixels src(9, 0x00FFFFFF), dst(9, kUntouched);
  for (std::int32_t weight : {-1, -4, -5, INT32_MIN}) {
    EXPECT_EQ(imfx_SmoothMin(kGuard, 3, 3, src.data(), weight, dst.data()), 0);
    EXPECT_EQ(dst, Pixels(9, kUntouched));
  }
}

}  // namespace
