// Colour normalisation: level stretch, contrast, brightness, saturation.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "filters/imfx.h"

namespace {

using Pixels = std::vector<std::uint32_t>;
constexpr std::int32_t kGuard = FilterCallGuard;

struct Args {
  double contrast = 1.0;
  std::int32_t brightness = 0;
  double saturation = 0.0;
  double low_cut = 0.0, high_cut = 0.0, max_gain = 1.0;
};

Pixels Normalize(const Pixels& src, const Args& a) {
  Pixels dst(src.size(), 0xDEADBEEF);
  EXPECT_EQ(imfx_NormalizeColorsBrightSaturation(kGuard, a.contrast, a.brightness, a.saturation,
                                                 a.low_cut, a.high_cut, a.max_gain,
                                                 static_cast<std::int32_t>(src.size()),
                                                 src.data(), dst.data()),
            1);
  return dst;
}

std::uint32_t Grey(std::uint32_t level) { return level * 0x010101u; }

TEST(ImfxNormalize, OneLevelImageIsCopiedUnchanged) {
  // 25 pixels of level 100 (top byte 0xFF reads as the colour): both cut
  // levels are 100, the gains 1, and the pixels are copied as they are.
  Pixels src(25, 0xFF646464);
  EXPECT_EQ(Normalize(src, {.low_cut = 0.05, .high_cut = 0.05, .max_gain = 2}), src);
}

// Levels 10 to 240, one pixel each (231 pixels): a cut of 0.005 gives the
// threshold trunc(1.155) = 1, so the cut levels are 10 and 240, the mid
// level 125, the gains 125 / 115 and 130 / 115.
Pixels Ramp() {
  Pixels src;
  for (std::uint32_t level = 10; level <= 240; ++level) src.push_back(Grey(level));
  return src;
}

TEST(ImfxNormalize, StretchSendsCutLevelsToTheEnds) {
  Pixels out = Normalize(Ramp(), {.low_cut = 0.005, .high_cut = 0.005, .max_gain = 2});
  EXPECT_EQ(out.front(), Grey(0));        // 10 -> 0
  EXPECT_EQ(out[125 - 10], Grey(125));    // mid stays
  EXPECT_EQ(out.back(), Grey(255));       // 240 -> 255
  EXPECT_EQ(out[11 - 10], Grey(1));       // 125 - 114 x 125 / 115 = 1.087
  EXPECT_EQ(out[200 - 10], Grey(209));    // 125 + 75 x 130 / 115 = 209.78
  EXPECT_EQ(out[239 - 10], Grey(253));    // 125 + 114 x 130 / 115 = 253.87
}

TEST(ImfxNormalize, GainLimitOfOneLeavesLevels) {
  // With maxGain 1 both gains are exactly 1: path A copies, and with a
  // contrast change path C applies (no stretch).
  const Pixels src = Ramp();
  EXPECT_EQ(Normalize(src, {.low_cut = 0.005, .high_cut = 0.005, .max_gain = 1}), src);
  EXPECT_EQ(Normalize(src, {.contrast = 2, .low_cut = 0.005, .high_cut = 0.005, .max_gain = 1}),
            Normalize(src, {.contrast = 2}));
}

TEST(ImfxNormalize, ContrastAboutTheMean) {
  // Red levels 150, 30, 120, 100: mean 100 exactly. Contrast 2: 150 -> 200,
  // 30 -> -40 -> 0, 120 -> 140, 100 -> 100. Green and blue are 0 with mean
  // 0 and stay 0.
  const Pixels src = {0x960000, 0x1E0000, 0x780000, 0x640000};
  EXPECT_EQ(Normalize(src, {.contrast = 2}), (Pixels{0xC80000, 0x000000, 0x8C0000, 0x640000}));
}

TEST(ImfxNormalize, BrightnessOffsets) {
  const Pixels src = {0x000000, 0x808080, 0xFFFFFF, 0x10F020};
  EXPECT_EQ(Normalize(src, {.brightness = -300}), Pixels(4, 0u));
  EXPECT_EQ(Normalize(src, {.brightness = 20}),
            (Pixels{0x141414, 0x949494, 0xFFFFFF, 0x24FF34}));
}

TEST(ImfxNormalize, TopBytesOnCopyAndComputedPaths) {
  const Pixels src = {0x12000000, 0x00102030, 0x80FFFFFF};
  // Path A without saturation copies the 32-bit values.
  EXPECT_EQ(Normalize(src, {}), src);
  // Any computed path reads them as white and black: brightness 1 adds one
  // level (white stays 255); saturation 1 on (16, 32, 48), whose L is
  // 29.584, gives 2.416, 34.416, 66.416.
  EXPECT_EQ(Normalize(src, {.brightness = 1}), (Pixels{0xFFFFFF, 0x112131, 0x010101}));
  EXPECT_EQ(Normalize(src, {.saturation = 1.0}), (Pixels{0xFFFFFF, 0x022242, 0x000000}));
}

TEST(ImfxNormalize, SaturationIsAppliedLast) {
  // Path C then saturation: (100, 50, 200) + 10 = (110, 60, 210), whose L
  // is 24.42 + 14.91 + 42.42 = 81.75; factor 0.5 gives 124.125, 49.125,
  // 274.125 -> (124, 49, 255).
  const Pixels src = {0x006432C8};
  EXPECT_EQ(Normalize(src, {.brightness = 10, .saturation = 0.5}), (Pixels{0x7C31FF}));
}

TEST(ImfxNormalize, ZeroCutIsTheIdentity) {
  // Every level of every channel present; without a cut the levels stay as
  // they are whatever the gain limit (cutting at -1 and 256 would lower
  // levels 128-255 by one).
  Pixels src;
  for (std::uint32_t i = 0; i < 256; ++i) src.push_back((i << 16) | ((255 - i) << 8) | (i * 7 % 256));
  for (double max_gain : {1.0, 1.8, 100.0}) {
    EXPECT_EQ(Normalize(src, {.max_gain = max_gain}), src) << max_gain;
    // A cut too small to reach one pixel (trunc(256 x 0.003) = 0) is the same.
    EXPECT_EQ(Normalize(src, {.low_cut = 0.003, .high_cut = 0.003, .max_gain = max_gain}), src);
  }
}

TEST(ImfxNormalize, CutFractionsOutsideTheRangeAreClamped) {
  Pixels src;
  for (std::uint32_t i = 0; i < 300; ++i) src.push_back((i * 2654435761u) & 0x00FFFFFFu);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Args one = {.contrast = 1.2, .low_cut = 1, .high_cut = 1, .max_gain = 3};
  const Args zero = {.contrast = 1.2, .low_cut = 0, .high_cut = 0, .max_gain = 3};
  EXPECT_EQ(Normalize(src, {.contrast = 1.2, .low_cut = 7, .high_cut = inf, .max_gain = 3}),
            Normalize(src, one));
  EXPECT_EQ(Normalize(src, {.contrast = 1.2, .low_cut = nan, .high_cut = -0.5, .max_gain = 3}),
            Normalize(src, zero));
}

TEST(ImfxNormalize, ThinExportsPassTheirDefaults) {
  Pixels src;
  for (std::uint32_t i = 0; i < 500; ++i) src.push_back((i * 0x9E3779B9u) & 0x00FFFFFFu);
  const auto n = static_cast<std::int32_t>(src.size());
  Pixels thin(src.size()), full(src.size());
  ASSERT_EQ(imfx_NormalizeColors(kGuard, 1.3, 0.06, 0.06, 1.2, n, src.data(), thin.data()), 1);
  ASSERT_EQ(imfx_NormalizeColorsBrightSaturation(kGuard, 1.3, 0, 0.0, 0.06, 0.06, 1.2, n,
                                                 src.data(), full.data()),
            1);
  EXPECT_EQ(thin, full);
  ASSERT_EQ(imfx_NormalizeColorsBright(kGuard, 1.3, -20, 0.06, 0.06, 1.2, n, src.data(),
                                       thin.data()),
            1);
  ASSERT_EQ(imfx_NormalizeColorsBrightSaturation(kGuard, 1.3, -20, 0.0, 0.06, 0.06, 1.2, n,
                                                 src.data(), full.data()),
            1);
  EXPECT_EQ(thin, full);
}

}  // namespace
