// The constant exports, the call guard, the channel rule and the simple
// filters (rotation, grey scale, black and white, saturation).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "filters/imfx.h"

namespace {

using Pixels = std::vector<std::uint32_t>;
constexpr std::int32_t kGuard = FilterCallGuard;
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

TEST(ImfxConstants, AnswerWithoutGuard) {
  EXPECT_EQ(imfx_GetVersion(), 107);
  EXPECT_EQ(imfx_TestLibrary(), 1);
  EXPECT_EQ(LibMain(0, 0, 0, 0), 1);
}

// Every pixel export refuses a wrong guard before it writes anything.
TEST(ImfxGuard, WrongGuardWritesNothingAndReturnsZero) {
  const int w = 60, h = 60;
  Pixels src(w * h, 0x00808080);
  struct Case {
    std::string name;
    std::function<std::int32_t(std::int32_t, Pixels&, std::int32_t*, std::int32_t*)> call;
  };
  const std::vector<Case> cases = {
      {"Rotate", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_Rotate(g, 1, w, h, src.data(), d.data()); }},
      {"GreyScale", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_GreyScale(g, w * h, src.data(), d.data()); }},
      {"BlackWhite", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_BlackWhite(g, w * h, src.data(), d.data()); }},
      {"ChangeSaturation", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_ChangeSaturation(g, w * h, src.data(), 0.5, d.data()); }},
      {"Smooth r2", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_Smooth(g, 2, w, h, src.data(), d.data()); }},
      {"Smooth r1 hand-over", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_Smooth(g, 1, w, h, src.data(), d.data()); }},
      {"SmoothMin", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_SmoothMin(g, w, h, src.data(), 4, d.data()); }},
      {"NormalizeColorsBrightSaturation", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_NormalizeColorsBrightSaturation(g, 1.3, 10, 0.5, 0.05, 0.05, 2, w * h, src.data(), d.data()); }},
      {"NormalizeColors", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_NormalizeColors(g, 1.3, 0.05, 0.05, 2, w * h, src.data(), d.data()); }},
      {"NormalizeColorsBright", [&](std::int32_t g, Pixels& d, auto*, auto*) { return imfx_NormalizeColorsBright(g, 1.3, 10, 0.05, 0.05, 2, w * h, src.data(), d.data()); }},
      {"CropMarg", [&](std::int32_t g, Pixels& d, std::int32_t* nw, std::int32_t* nh) { return imfx_CropMarg(g, w, h, src.data(), 0.003, 0.1, 10, 4, 0, 0.003, 0.035, 1600, 3, nw, nh, d.data()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels dst(w * h, kUntouched);
    std::int32_t nw = -7, nh = -7;
    EXPECT_EQ(c.call(kGuard + 1, dst, &nw, &nh), 0);
    EXPECT_EQ(dst, Pixels(w * h, kUntouched));
    EXPECT_EQ(nw, -7);
    EXPECT_EQ(nh, -7);
  }
  // The background colour only reads; a wrong guard gives 0, not the grey.
  EXPECT_EQ(imfx_AverageBackColour(kGuard + 1, 0.01, 0.008, 1.1, w, h, src.data()), 0);
  EXPECT_EQ(imfx_AverageBackColour(kGuard, 0.01, 0.008, 1.1, w, h, src.data()), 0x808080);
}

// The top byte decides: 0x00 and 0xFF keep the colour, 0x01-0x7F read as
// white, 0x80-0xFE as black. Grey scale shows the channels the filters see.
TEST(ImfxChannels, TopByteRuleSeenThroughGreyScale) {
  struct Case {
    std::uint32_t pixel, grey;
  };
  // Grey levels from L = 0.222 R + 0.071 B + 0.707 G in double precision:
  // (16, 32, 48) gives 29.584 -> 29; white 255; (15, 15, 15) sums to
  // 14.999999999999998 in that order and truncates to 14.
  const std::vector<Case> cases = {
      {0x00102030, 0x1D1D1D}, {0xFF102030, 0x1D1D1D}, {0x12102030, 0xFFFFFF},
      {0x01000000, 0xFFFFFF}, {0x7F000000, 0xFFFFFF}, {0x80FFFFFF, 0x000000},
      {0xFEFFFFFF, 0x000000}, {0x00FFFFFF, 0xFFFFFF}, {0x000F0F0F, 0x0E0E0E},
      {0x00646464, 0x646464},
  };
  for (const Case& c : cases) {
    Pixels dst(1, kUntouched);
    ASSERT_EQ(imfx_GreyScale(kGuard, 1, &c.pixel, dst.data()), 1);
    EXPECT_EQ(dst[0], c.grey) << std::hex << c.pixel;
  }
}

TEST(ImfxRotate, WorkedExampleAndHalfTurn) {
  // 3 x 2: 1 2 3 / 4 5 6
  const Pixels src = {1, 2, 3, 4, 5, 6};
  Pixels dst(6, kUntouched);
  ASSERT_EQ(imfx_Rotate(kGuard, 1, 3, 2, src.data(), dst.data()), 1);
  EXPECT_EQ(dst, (Pixels{3, 6, 2, 5, 1, 4}));
  ASSERT_EQ(imfx_Rotate(kGuard, 2, 3, 2, src.data(), dst.data()), 1);
  EXPECT_EQ(dst, (Pixels{4, 1, 5, 2, 6, 3}));
  ASSERT_EQ(imfx_Rotate(kGuard, 3, 3, 2, src.data(), dst.data()), 1);
  EXPECT_EQ(dst, (Pixels{6, 5, 4, 3, 2, 1}));
}

TEST(ImfxRotate, CopiesTopByteAndQuarterTurnsCompose) {
  // Odd sides that do not fill whole tiles; values carry every top byte.
  const int w = 67, h = 45;
  Pixels src(w * h);
  for (int i = 0; i < w * h; ++i) src[i] = static_cast<std::uint32_t>(i) * 2654435761u;
  Pixels once(w * h), twice(w * h), back(w * h);
  // Two half turns give the source back.
  ASSERT_EQ(imfx_Rotate(kGuard, 3, w, h, src.data(), once.data()), 1);
  ASSERT_EQ(imfx_Rotate(kGuard, 3, w, h, once.data(), twice.data()), 1);
  EXPECT_EQ(twice, src);
  // Clockwise then anticlockwise gives the source back; the turned image is h wide.
  ASSERT_EQ(imfx_Rotate(kGuard, 2, w, h, src.data(), once.data()), 1);
  ASSERT_EQ(imfx_Rotate(kGuard, 1, h, w, once.data(), back.data()), 1);
  EXPECT_EQ(back, src);
  // Two anticlockwise quarter turns are a half turn.
  ASSERT_EQ(imfx_Rotate(kGuard, 1, w, h, src.data(), once.data()), 1);
  ASSERT_EQ(imfx_Rotate(kGuard, 1, h, w, once.data(), twice.data()), 1);
  Pixels half(w * h);
  ASSERT_EQ(imfx_Rotate(kGuard, 3, w, h, src.data(), half.data()), 1);
  EXPECT_EQ(twice, half);
  // Corner check straight from the mapping: destination row 0 of a
  // clockwise turn is source column 0 read from the bottom.
  ASSERT_EQ(imfx_Rotate(kGuard, 2, w, h, src.data(), once.data()), 1);
  EXPECT_EQ(once[0], src[(h - 1) * w]);
  EXPECT_EQ(once[h - 1], src[0]);
}

TEST(ImfxRotate, RefusedKindsAndSizes) {
  const Pixels src = {1, 2, 3, 4, 5, 6};
  for (int kind : {0, 4, -1, 1000}) {
    Pixels dst(6, kUntouched);
    EXPECT_EQ(imfx_Rotate(kGuard, kind, 3, 2, src.data(), dst.data()), 0) << kind;
    EXPECT_EQ(dst, Pixels(6, kUntouched));
  }
  Pixels dst(6, kUntouched);
  // Empty sides: nothing to write, still success.
  EXPECT_EQ(imfx_Rotate(kGuard, 1, 0, 2, src.data(), dst.data()), 1);
  EXPECT_EQ(imfx_Rotate(kGuard, 3, 3, -2, src.data(), dst.data()), 1);
  // Sides whose product does not fit a 32-bit count are refused untouched
  // (the arrays here are far too small; nothing may be read or written).
  EXPECT_EQ(imfx_Rotate(kGuard, 1, 65536, 65536, src.data(), dst.data()), 0);
  EXPECT_EQ(imfx_Rotate(kGuard, 3, 46341, 46341, src.data(), dst.data()), 0);
  EXPECT_EQ(dst, Pixels(6, kUntouched));
}

TEST(ImfxBlackWhite, ThresholdAtLuminance128) {
  struct Case {
    std::uint32_t pixel, expected;
  };
  // (0, 170, 110): 0 + 7.81 + 120.19 = 128.0 exactly -> white.
  // (0, 156, 248): 127.9 -> black. Pure green: 180.285 -> white.
  const std::vector<Case> cases = {
      {0x0000AA6E, 0xFFFFFF}, {0x00009CF8, 0x000000}, {0x0000FF00, 0xFFFFFF},
      {0x00FF0000, 0x000000}, {0x12000000, 0xFFFFFF}, {0x80FFFFFF, 0x000000},
  };
  for (const Case& c : cases) {
    std::uint32_t out = kUntouched;
    ASSERT_EQ(imfx_BlackWhite(kGuard, 1, &c.pixel, &out), 1);
    EXPECT_EQ(out, c.expected) << std::hex << c.pixel;
  }
}

TEST(ImfxChangeSaturation, WorkedExamples) {
  struct Case {
    std::uint32_t pixel;
    double factor;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      // Pure red, factor 1: L = 56.61, red 453.39 -> 255, green and blue
      // -56.61 -> -56 -> 0.
      {0x00FF0000, 1.0, 0xFF0000},
      // Factor 0 keeps the channels and clears the top byte.
      {0xFF102030, 0.0, 0x102030},
      {0x12102030, 0.0, 0xFFFFFF},
      // (100, 50, 200): L = 22.2 + 14.2 + 35.35 = 71.75; factor 0.5:
      // 100 + 14.125 = 114.125, 50 - 10.875 = 39.125, 200 + 64.125 = 264.125.
      {0x006432C8, 0.5, 0x7227FF},
      // Factor -0.5 pulls toward L: 85.875, 60.875, 135.875.
      {0x006432C8, -0.5, 0x553C87},
  };
  for (const Case& c : cases) {
    std::uint32_t out = kUntouched;
    ASSERT_EQ(imfx_ChangeSaturation(kGuard, 1, &c.pixel, c.factor, &out), 1);
    EXPECT_EQ(out, c.expected) << std::hex << c.pixel << " factor " << c.factor;
  }
}

TEST(ImfxChangeSaturation, ExtremeFactorsStayInRange) {
  const Pixels src = {0x006432C8, 0x00FFFFFF, 0x00000000, 0x00808080, 0x00FF00FF};
  for (double factor : {1e300, -1e300, 1e18, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
    Pixels dst(src.size(), kUntouched);
    ASSERT_EQ(imfx_ChangeSaturation(kGuard, 5, src.data(), factor, dst.data()), 1);
    for (std::uint32_t p : dst) EXPECT_EQ(p >> 24, 0u) << factor;
  }
  // A huge factor sends each channel to the end of the scale on its side
  // of L (L of (100, 50, 200) is 71.75).
  std::uint32_t out = 0;
  imfx_ChangeSaturation(kGuard, 1, &src[0], 1e300, &out);
  EXPECT_EQ(out, 0xFF00FFu);
}

// The per-pixel filters may work in place.
TEST(ImfxPerPixel, SameArrayAsSourceAndDestination) {
  Pixels src(1000);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint32_t>(i * 0x9E3779B9u);
  using Filter = std::function<void(const std::uint32_t*, std::uint32_t*)>;
  const std::vector<Filter> filters = {
      [](const std::uint32_t* s, std::uint32_t* d) { imfx_GreyScale(kGuard, 1000, s, d); },
      [](const std::uint32_t* s, std::uint32_t* d) { imfx_BlackWhite(kGuard, 1000, s, d); },
      [](const std::uint32_t* s, std::uint32_t* d) { imfx_ChangeSaturation(kGuard, 1000, s, 0.7, d); },
      [](const std::uint32_t* s, std::uint32_t* d) { imfx_NormalizeColorsBrightSaturation(kGuard, 1.2, 5, 0.3, 0.05, 0.05, 1.8, 1000, s, d); },
  };
  for (const Filter& f : filters) {
    Pixels apart(src.size()), inplace = src;
    f(src.data(), apart.data());
    f(inplace.data(), inplace.data());
    EXPECT_EQ(inplace, apart);
  }
}

TEST(ImfxPerPixel, EmptyCountWritesNothing) {
  const Pixels src = {0x00123456};
  for (std::int32_t count : {0, -5}) {
    std::uint32_t out = kUntouched;
    EXPECT_EQ(imfx_GreyScale(kGuard, count, src.data(), &out), 1);
    EXPECT_EQ(imfx_BlackWhite(kGuard, count, src.data(), &out), 1);
    EXPECT_EQ(imfx_ChangeSaturation(kGuard, count, src.data(), 1.0, &out), 1);
    EXPECT_EQ(imfx_NormalizeColorsBrightSaturation(kGuard, 2, 0, 0, 0, 0, 1, count, src.data(), &out), 1);
    EXPECT_EQ(out, kUntouched);
  }
}

}  // namespace
