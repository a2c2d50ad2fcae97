// Every export against the plain reference versions, on random images and
// arguments (fixed seeds, so a failure repeats).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "filters/imfx.h"
#include "tests/filters/reference_crop.h"
#include "tests/filters/reference_filters.h"
#include "tests/support/test_support.h"

namespace {

using folivant::reference::Pixels;
constexpr std::int32_t kGuard = FilterCallGuard;

// The draws come from one engine in the order the code asks for them, so adding, removing or
// moving a draw in a test changes its later cases. The C++ standard fixes the engine's sequence
// but not that of the distributions, so a seed repeats its cases only with the same standard
// library.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
  std::uint32_t Bits() { return static_cast<std::uint32_t>(engine_()); }
  template <typename T>
  T Pick(std::initializer_list<T> values) {
    // Int includes its upper bound, hence size - 1, and the list must not be empty. A random value
    // written inside the list is drawn before the choice, so it uses up a draw even when another
    // entry wins.
    return values.begin()[Int(0, static_cast<int>(values.size()) - 1)];
  }

  // Colours with the top byte mostly 0, sometimes 0xFF or another value.
  std::uint32_t Pixel() {
    std::uint32_t rgb = Bits() & 0x00FFFFFFu;
    // Eight in ten keep top byte 0, one gets 0xFF and one a random top byte. The last kind reaches
    // the reading of other top bytes as plain white or black, which Unpack in the reference spells
    // out.
    switch (Int(0, 9)) {
      case 0: return rgb | 0xFF000000u;
      case 1: return rgb | (Bits() & 0xFF000000u);
      default: return rgb;
    }
  }
  Pixels Noise(std::size_t n) {
    Pixels px(n);
    for (auto& p : px) p = Pixel();
    return px;
  }
  // A page: a background, a few rectangles of other colours, a darker edge
  // now and then, and a little noise.
  Pixels Page(int w, int h) {
    const std::uint32_t background = Pick<std::uint32_t>({0xFFFFFF, 0xF4EEDD, 0x202020, Pixel() & 0xFFFFFF});
    Pixels px(static_cast<std::size_t>(w) * h, background);
    const int rects = Int(0, 4);
    for (int i = 0; i < rects; ++i) {
      int x0 = Int(0, w - 1), y0 = Int(0, h - 1);
      int x1 = Int(x0, w - 1), y1 = Int(y0, h - 1);
      std::uint32_t c = Pixel();
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) px[static_cast<std::size_t>(y) * w + x] = c;
    }
    if (Int(0, 3) == 0) {
      int thick = Int(1, std::max(1, w / 20));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < thick && x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = 0x101010;
    }
    const int specks = Int(0, w * h / 50);
    for (int i = 0; i < specks; ++i) px[Int(0, w * h - 1)] = Pixel();
    // On about a third of the pages each pixel gets its own step of 0 to 3, the same for the three
    // channels. The addition may carry: 0xFFFFFF plus one step is 0x01010100, which by its top
    // byte still reads as white.
    if (Int(0, 2) == 0)
      for (auto& p : px) p += static_cast<std::uint32_t>(Int(0, 3)) * 0x010101u & 0x00FFFFFFu;
    return px;
  }

 private:
  std::mt19937 engine_;
};

// The library has loops compiled for the baseline, AVX2 and AVX-512 and
// takes the widest the processor has; IMFX_VECTOR_LEVEL caps it, so each
// test runs once per variant (a cap above what the processor has simply
// repeats the widest).
class ImfxDifferential : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { level_.emplace("IMFX_VECTOR_LEVEL", GetParam()); }
  void TearDown() override { level_.reset(); }

 private:
  // Held in an optional so that the variable is set just before the test body and given up in
  // TearDown, not tied to the life of the fixture object.
  std::optional<folivant::testing::ScopedEnv> level_;
};

INSTANTIATE_TEST_SUITE_P(VectorLevels, ImfxDifferential, ::testing::Values("0", "1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("Level") + info.param;
                         });

TEST_P(ImfxDifferential, GreyScaleAndBlackWhiteOverEveryColour) {
  // All 2^24 colours, in slices, with the top bytes 0x00 and 0xFF.
  const std::size_t slice = 1 << 20;
  Pixels src(slice), out(slice);
  for (std::uint32_t top : {0x00000000u, 0xFF000000u}) {
    for (std::uint32_t base = 0; base < (1u << 24); base += slice) {
      for (std::size_t i = 0; i < slice; ++i) src[i] = top | (base + static_cast<std::uint32_t>(i));
      ASSERT_EQ(imfx_GreyScale(kGuard, slice, src.data(), out.data()), 1);
      ASSERT_EQ(out, folivant::reference::GreyScale(src)) << std::hex << base;
      ASSERT_EQ(imfx_BlackWhite(kGuard, slice, src.data(), out.data()), 1);
      ASSERT_EQ(out, folivant::reference::BlackWhite(src)) << std::hex << base;
    }
  }
}

TEST_P(ImfxDifferential, ChangeSaturation) {
  Random rnd(11);
  for (int round = 0; round < 200; ++round) {
    // Many of these lengths are no multiple of 8 or 16, the pixels in an AVX2 or AVX-512 register,
    // so the leftover pixels at the end are compared too.
    const std::size_t n = static_cast<std::size_t>(rnd.Int(1, 3000));
    const Pixels src = rnd.Noise(n);
    // Factor 0 keeps the channels, -1 pulls them to the luminance, and 1e12 gives products near
    // 10^14 that need limiting before conversion to an integer. NaN plus the offset stays NaN, for
    // which the reference turns each channel to 0.
    const double factor = rnd.Pick<double>({0.0, -1.0, 1.0, 0.25, 1.25, -0.6, 1e12, -1e12,
                                            std::numeric_limits<double>::quiet_NaN()}) +
                          (rnd.Int(0, 1) ? rnd.Real(-2, 2) : 0.0);
    Pixels out(n);
    ASSERT_EQ(imfx_ChangeSaturation(kGuard, static_cast<std::int32_t>(n), src.data(), factor, out.data()), 1);
    ASSERT_EQ(out, folivant::reference::ChangeSaturation(src, factor)) << "factor " << factor;
  }
}

TEST_P(ImfxDifferential, Rotate) {
  Random rnd(12);
  for (int round = 0; round < 300; ++round) {
    const int w = rnd.Int(1, 150), h = rnd.Int(1, 150), kind = rnd.Int(1, 3);
    const Pixels src = rnd.Noise(static_cast<std::size_t>(w) * h);
    Pixels out(src.size());
    ASSERT_EQ(imfx_Rotate(kGuard, kind, w, h, src.data(), out.data()), 1);
    ASSERT_EQ(out, folivant::reference::Rotate(kind, w, h, src)) << w << " x " << h << " kind " << kind;
  }
}

TEST_P(ImfxDifferential, Smooth) {
  Random rnd(13);
  for (int round = 0; round < 250; ++round) {
    const int w = rnd.Int(1, 70), h = rnd.Int(1, 70);
    // Radius 1 comes up in at least two rounds of five on average, and sides up to 70 fall on both
    // sides of the 50-pixel limit above which the reference switches to SmoothMin. The range -2 to
    // 24 goes past both ends of the 0 to 20 that the radius is limited to.
    const int radius = rnd.Pick<int>({1, 1, 2, 4, rnd.Int(-2, 24)});
    const Pixels src = rnd.Int(0, 1) ? rnd.Noise(static_cast<std::size_t>(w) * h) : rnd.Page(w, h);
    Pixels out(src.size());
    ASSERT_EQ(imfx_Smooth(kGuard, radius, w, h, src.data(), out.data()), 1);
    ASSERT_EQ(out, folivant::reference::Smooth(radius, w, h, src))
        << w << " x " << h << " radius " << radius;
  }
  // A bright page at large radii, where 32-bit window sums would overflow.
  for (int radius : {10, 13, 16, 20}) {
    // A full window's weights add up to (3 x 2^r - 2)^2: 3070^2 = 9,424,900 at radius 10, and
    // times 255 that is 2,403,349,500, already above the signed 32-bit limit. The page is just
    // high enough for the full 41 x 41 window of radius 20.
    Pixels src(45 * 41, 0x00FFFFFF);
    for (std::size_t i = 0; i < src.size(); i += 13) src[i] = 0x00F0E0D0;
    Pixels out(src.size());
    ASSERT_EQ(imfx_Smooth(kGuard, radius, 45, 41, src.data(), out.data()), 1);
    ASSERT_EQ(out, folivant::reference::Smooth(radius, 45, 41, src)) << radius;
  }
}

TEST_P(ImfxDifferential, SmoothMin) {
  Random rnd(14);
  for (int round = 0; round < 200; ++round) {
    const int w = rnd.Int(1, 40), h = rnd.Int(1, 40);
    // Times 255, 1 << 20 still fits 32 bits while 1 << 27 does not, and with INT32_MAX the divisor
    // centre + 4 overflows a signed 32-bit integer by itself. Centre 0 leaves the plain mean of
    // the four neighbours.
    const int centre = rnd.Pick<int>({0, 1, 4, 7, 100, 1 << 20, 1 << 27, INT32_MAX});
    const Pixels src = rnd.Noise(static_cast<std::size_t>(w) * h);
    Pixels out(src.size());
    ASSERT_EQ(imfx_SmoothMin(kGuard, w, h, src.data(), centre, out.data()), 1);
    ASSERT_EQ(out, folivant::reference::SmoothMin(w, h, src, centre))
        << w << " x " << h << " centre " << centre;
  }
}

TEST_P(ImfxDifferential, NormalizeColorsBrightSaturation) {
  Random rnd(15);
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = static_cast<std::size_t>(rnd.Pick<int>({1, 2, 20, 257, rnd.Int(1, 5000)}));
    Pixels src = rnd.Noise(n);
    if (rnd.Int(0, 2) == 0) {  // few levels, a narrow range
      const std::uint32_t lo = static_cast<std::uint32_t>(rnd.Int(0, 200));
      const std::uint32_t span = static_cast<std::uint32_t>(rnd.Int(1, 55));
      // The grey level is at most 200 + 54 = 254, and the exclusive or changes only the two low
      // bits of each channel, so nothing carries into a neighbour or the top byte.
      for (auto& p : src) p = ((lo + rnd.Bits() % span) * 0x010101u) ^ (rnd.Bits() & 0x030303u);
    }
    const double contrast = rnd.Pick<double>({1.0, 1.15, 1.35, 1.9, rnd.Real(0, 3)});
    const int brightness = rnd.Pick<int>({0, -50, 50, rnd.Int(-300, 300)});
    const double saturation = rnd.Pick<double>({0.0, -1.0, 0.25, 1.25, rnd.Real(-1, 2)});
    // With 1.0 at both ends the cut levels meet or cross, dark at the highest level present and
    // bright at the lowest, and the reference does no stretch.
    const double cut = rnd.Pick<double>({0.0, 0.06, 0.11, 0.16, 0.001, 1.0, rnd.Real(0, 0.5)});
    const double high_cut = rnd.Int(0, 3) ? cut : rnd.Real(0, 0.5);
    const double max_gain = rnd.Pick<double>({1.0, 1.2, 1.45, 1.8, rnd.Real(0.5, 5)});
    Pixels out(n);
    ASSERT_EQ(imfx_NormalizeColorsBrightSaturation(kGuard, contrast, brightness, saturation, cut,
                                                   high_cut, max_gain, static_cast<std::int32_t>(n),
                                                   src.data(), out.data()),
              1);
    ASSERT_EQ(out, folivant::reference::NormalizeColorsBrightSaturation(
                       contrast, brightness, saturation, cut, high_cut, max_gain, src))
        << "round " << round << " contrast " << contrast << " brightness " << brightness
        << " saturation " << saturation << " cuts " << cut << "/" << high_cut << " gain "
        << max_gain;
  }
}

TEST_P(ImfxDifferential, AverageBackColour) {
  Random rnd(16);
  for (int round = 0; round < 400; ++round) {
    const int w = rnd.Int(1, 300), h = rnd.Int(1, 300);
    const Pixels src = rnd.Int(0, 3) ? rnd.Page(w, h) : rnd.Noise(static_cast<std::size_t>(w) * h);
    // The two fractions can add up to more than 0.5, and small pages may not hold the ring; the
    // reference returns 0 for both, so these cases are compared as well.
    const double band = rnd.Pick<double>({0.0, 0.01, 0.05, rnd.Real(0, 0.4)});
    const double inset = rnd.Pick<double>({0.0, 0.008, 0.0001, rnd.Real(0, 0.3)});
    const double tolerance = rnd.Pick<double>({1.1, 1.0, 2.0, rnd.Real(0, 3)});
    ASSERT_EQ(static_cast<std::uint32_t>(imfx_AverageBackColour(kGuard, band, inset, tolerance, w, h, src.data())),
              folivant::reference::AverageBackColour(band, inset, tolerance, w, h, src))
        << w << " x " << h << " band " << band << " inset " << inset << " tolerance " << tolerance;
  }
}

TEST_P(ImfxDifferential, CropMarg) {
  Random rnd(17);
  int cropped = 0;
  for (int round = 0; round < 400; ++round) {
    const int w = rnd.Int(1, 260), h = rnd.Int(1, 260);
    const Pixels src = rnd.Page(w, h);
    folivant::reference::CropArgs a;
    if (rnd.Int(0, 1)) {  // around the viewer's values, coarser for small pages
      a.scan_start = rnd.Pick<double>({0.003, 0.01, 0.02});
      a.step = rnd.Pick<double>({0.003, 0.01, 0.02});
      a.block = rnd.Pick<double>({0.035, 0.1});
    } else {
      a.scan_start = rnd.Real(0, 0.05);
      a.scan_spread = rnd.Real(0, 0.3);
      a.step = rnd.Real(0, 0.05);
      a.block = rnd.Real(0, 0.2);
      a.threshold = rnd.Pick<double>({1600, 400, 5000});
      a.edge_factor = rnd.Int(1, 4);
      a.min_steps = rnd.Int(0, 6);
    }
    a.scan_count = rnd.Pick<int>({10, 0, 1, 3});
    a.keep = rnd.Pick<int>({0, 2});
    const folivant::reference::CropResult expected = folivant::reference::CropMarg(w, h, src, a);
    // The cut page is never larger than the source, so a buffer of the source's size is enough.
    // The fill value shows whether the library left the buffer alone when it cut nothing.
    Pixels out(src.size(), 0xDEADBEEF);
    std::int32_t nw = -1, nh = -1;
    const std::int32_t result =
        imfx_CropMarg(kGuard, w, h, src.data(), a.scan_start, a.scan_spread, a.scan_count,
                      a.min_steps, a.keep, a.step, a.block, a.threshold, a.edge_factor, &nw, &nh,
                      out.data());
    SCOPED_TRACE(testing::Message() << "round " << round << ": " << w << " x " << h);
    ASSERT_EQ(result, expected.result);
    ASSERT_EQ(nw, expected.new_width);
    ASSERT_EQ(nh, expected.new_height);
    if (result == 1) {
      ++cropped;
      // The cut page is expected at the front of the buffer, row after row without gaps; what lies
      // behind it is dropped before comparing.
      out.resize(expected.destination.size());
      ASSERT_EQ(out, expected.destination);
    } else {
      ASSERT_EQ(out, Pixels(src.size(), 0xDEADBEEF));
    }
  }
  // The pages must exercise the cutting path, not only the blank one.
  EXPECT_GT(cropped, 50);
}

}  // namespace
