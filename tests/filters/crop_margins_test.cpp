// Margin crop.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "filters/imfx.h"

namespace {

using Pixels = std::vector<std::uint32_t>;
constexpr std::int32_t kGuard = FilterCallGuard;
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

struct Args {
  double scan_start = 0.003, scan_spread = 0.1;
  std::int32_t scan_count = 10, min_steps = 4, keep = 0;
  double step = 0.003, block = 0.035, threshold = 1600;
  std::int32_t edge_factor = 3;
};

struct Crop {
  std::int32_t result, new_width, new_height;
  Pixels destination;
};

Crop RunCrop(int w, int h, const Pixels& src, const Args& a) {
  Crop c{-1, -1, -1, Pixels(src.size(), kUntouched)};
  c.result = imfx_CropMarg(kGuard, w, h, src.data(), a.scan_start, a.scan_spread, a.scan_count,
                           a.min_steps, a.keep, a.step, a.block, a.threshold, a.edge_factor,
                           &c.new_width, &c.new_height, c.destination.data());
  return c;
}

Pixels Page(int w, int h, std::uint32_t fill) { return Pixels(static_cast<std::size_t>(w) * h, fill); }

void FillColumns(Pixels& px, int w, int h, int x0, int x1, std::uint32_t colour) {
  for (int y = 0; y < h; ++y)
    for (int x = x0; x <= x1; ++x) px[static_cast<std::size_t>(y) * w + x] = colour;
}

// The columns [x0, x1] of every row, as the cropped image should hold them.
Pixels Columns(const Pixels& px, int w, int h, int x0, int x1) {
  Pixels out;
  for (int y = 0; y < h; ++y)
    for (int x = x0; x <= x1; ++x) out.push_back(px[static_cast<std::size_t>(y) * w + x]);
  return out;
}

TEST(ImfxCropMarg, BlankPageIsNotCut) {
  for (auto [w, h] : {std::pair{1, 1}, {40, 60}, {600, 900}}) {
    Crop c = RunCrop(w, h, Page(w, h, 0xF0F0E0), {});
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.new_width, w);
    EXPECT_EQ(c.new_height, h);
    EXPECT_EQ(c.destination, Page(w, h, kUntouched));
  }
}

// 100 x 50 white, black over all rows from column 20 to 79; u = 1, v = 10,
// p0 = 1, ev = 12, eh = 25.
Pixels BlackBand() {
  Pixels px = Page(100, 50, 0xFFFFFF);
  FillColumns(px, 100, 50, 20, 79, 0x000000);
  return px;
}
const Args kBandArgs = {.scan_start = 0.01, .scan_count = 0, .step = 0, .block = 0.1};

TEST(ImfxCropMarg, WorkedExample) {
  const Pixels src = BlackBand();
  Crop c = RunCrop(100, 50, src, kBandArgs);
  // Left stops at column 20; right at Y = 80 (one white column kept); top
  // and bottom see only black between columns 25 and 74.
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.new_width, 61);
  EXPECT_EQ(c.new_height, 50);
  c.destination.resize(61 * 50);
  EXPECT_EQ(c.destination, Columns(src, 100, 50, 20, 80));
}

TEST(ImfxCropMarg, KeptPixels) {
  const Pixels src = BlackBand();
  Args a = kBandArgs;
  a.keep = 2;
  Crop c = RunCrop(100, 50, src, a);
  // Two more columns on both cropped sides; the uncut rows stay as they are.
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.new_width, 65);
  EXPECT_EQ(c.new_height, 50);
  c.destination.resize(65 * 50);
  EXPECT_EQ(c.destination, Columns(src, 100, 50, 18, 82));
  // Never past the image edge: content from column 1 leaves column 0 only.
  Pixels near = Page(100, 50, 0xFFFFFF);
  FillColumns(near, 100, 50, 3, 79, 0x000000);
  a.keep = 5;
  c = RunCrop(100, 50, near, a);
  EXPECT_EQ(c.new_width, 86);  // columns 0 .. 85
}

TEST(ImfxCropMarg, ContentBeyondTheCapKeepsTheSide) {
  // Content from column 45: the left walk stops at trunc(0.4 x 100) - 1 = 39
  // without finding it, so the left margin stays; the right edge is found.
  Pixels src = Page(100, 50, 0xFFFFFF);
  FillColumns(src, 100, 50, 45, 79, 0x000000);
  Crop c = RunCrop(100, 50, src, kBandArgs);
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.new_width, 81);
  c.destination.resize(81 * 50);
  EXPECT_EQ(c.destination, Columns(src, 100, 50, 0, 80));
}

TEST(ImfxCropMarg, LaterScanLineStartsPastADarkEdge) {
  // 200 x 100: a black shadow on columns 0-3, content on 60-139. Scan line
  // 0 starts at p0 = 2 inside the shadow and stops at the white (column 4);
  // scan line 1 at trunc(200 x 0.1 + 0.01) = 20 starts behind that stop,
  // finds the content at 60, more than 4 steps past its start, and wins.
  Pixels src = Page(200, 100, 0xFFFFFF);
  FillColumns(src, 200, 100, 0, 3, 0x000000);
  FillColumns(src, 200, 100, 60, 139, 0x000000);
  Args a = {.scan_start = 0.01, .scan_spread = 0.1, .scan_count = 0, .min_steps = 4,
            .step = 0, .block = 0.1};
  Crop one = RunCrop(200, 100, src, a);
  ASSERT_EQ(one.result, 1);
  EXPECT_EQ(one.new_width, 140 - 4 + 1);  // left edge 4, right edge 140
  a.scan_count = 1;
  Crop two = RunCrop(200, 100, src, a);
  ASSERT_EQ(two.result, 1);
  EXPECT_EQ(two.new_width, 140 - 60 + 1);
  // A start too close to its candidate does not replace: with minSteps 40
  // the margin at 60 is not more than 40 steps past 20.
  a.min_steps = 40;
  EXPECT_EQ(RunCrop(200, 100, src, a).new_width, 140 - 4 + 1);
}

TEST(ImfxCropMarg, LaterScanLineKeepsContentBeforeItsStart) {
  // Along the long side of 200: black lines at 10-13 and 186-189 (a frame)
  // and a black block at 60-139, across columns or across rows. Scan line
  // 0 (start 2, end 197) finds the lines: edges 10 and 190. Scan line 1
  // starts at 20 (end 179), past the lines, and finds the block at 60 (end
  // 140) more than 4 steps away; the lines between keep the edges at 10
  // and 190.
  const Args a = {.scan_start = 0.01, .scan_spread = 0.1, .scan_count = 1, .min_steps = 4,
                  .step = 0, .block = 0.1};
  for (bool columns : {true, false}) {
    SCOPED_TRACE(columns ? "columns" : "rows");
    const int w = columns ? 200 : 100, h = columns ? 100 : 200;
    Pixels src = Page(w, h, 0xFFFFFF);
    for (auto [from, to] : {std::pair{10, 13}, {186, 189}, {60, 139}})
      for (int along = from; along <= to; ++along)
        for (int across = 0; across < 100; ++across)
          src[columns ? static_cast<std::size_t>(across) * w + along
                      : static_cast<std::size_t>(along) * w + across] = 0x000000;
    Crop c = RunCrop(w, h, src, a);
    ASSERT_EQ(c.result, 1);
    EXPECT_EQ(c.new_width, columns ? 181 : 100);
    EXPECT_EQ(c.new_height, columns ? 100 : 181);
    Pixels expected;
    for (int y = columns ? 0 : 10; y <= (columns ? 99 : 190); ++y)
      for (int x = columns ? 10 : 0; x <= (columns ? 190 : 99); ++x)
        expected.push_back(src[static_cast<std::size_t>(y) * w + x]);
    c.destination.resize(expected.size());
    EXPECT_EQ(c.destination, expected);
  }
}

TEST(ImfxCropMarg, TopAndBottomMargins) {
  // 80 x 120 white with a black block on rows 30-89 over all columns.
  Pixels src = Page(80, 120, 0xFFFFFF);
  for (int y = 30; y <= 89; ++y)
    for (int x = 0; x < 80; ++x) src[static_cast<std::size_t>(y) * 80 + x] = 0;
  Crop c = RunCrop(80, 120, src, kBandArgs);
  // Top edge 30, bottom edge 90 (the row past the differing block).
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.new_width, 80);
  EXPECT_EQ(c.new_height, 61);
  Pixels expected(src.begin() + 30 * 80, src.begin() + 91 * 80);
  c.destination.resize(expected.size());
  EXPECT_EQ(c.destination, expected);
}

TEST(ImfxCropMarg, CopiesTopBytesAndWorksInPlace) {
  Pixels src = BlackBand();
  for (std::size_t i = 0; i < src.size(); i += 7) src[i] |= 0xFF000000u;  // same colours
  Crop c = RunCrop(100, 50, src, kBandArgs);
  ASSERT_EQ(c.result, 1);
  c.destination.resize(61 * 50);
  EXPECT_EQ(c.destination, Columns(src, 100, 50, 20, 80));
  Pixels same = src;
  std::int32_t nw = 0, nh = 0;
  ASSERT_EQ(imfx_CropMarg(kGuard, 100, 50, same.data(), 0.01, 0.1, 0, 4, 0, 0, 0.1, 1600, 3, &nw,
                          &nh, same.data()),
            1);
  same.resize(61 * 50);
  EXPECT_EQ(same, c.destination);
}

TEST(ImfxCropMarg, ArgumentsOutsideTheRangesStayInsideThePicture) {
  // Under the sanitizers any read past the exact-sized array fails the test.
  const Pixels src = BlackBand();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Args> cases = {
      {.scan_start = -0.5},
      {.scan_start = -0.01, .scan_spread = -3, .scan_count = 5, .step = 0, .block = 0.1},
      {.scan_start = 0.01, .scan_count = -4, .step = 0, .block = 0.1},
      {.scan_start = 0.01, .scan_count = 0, .keep = -10, .step = 0, .block = 0.1},
      {.scan_start = 5, .scan_spread = 50},
      {.step = 1e300, .block = -1e300},
      {.step = nan, .block = nan, .threshold = nan},
      {.scan_start = nan, .scan_spread = nan},
      {.scan_start = inf, .scan_spread = -inf, .step = inf, .block = inf},
      {.scan_start = 0.01, .scan_count = 1000, .min_steps = INT32_MAX, .keep = INT32_MAX,
       .step = 0, .block = 0.1, .edge_factor = INT32_MIN},
      {.scan_start = 0.01, .min_steps = INT32_MIN, .step = 0, .block = 0, .threshold = -1},
      {.scan_start = 5, .scan_spread = 50, .scan_count = 3, .min_steps = INT32_MIN, .step = 0,
       .block = 0.1},
      {.scan_start = 0.001, .scan_spread = 5, .scan_count = 2, .min_steps = INT32_MIN, .step = 0,
       .block = 0.1},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Crop c = RunCrop(100, 50, src, cases[i]);
    EXPECT_GE(c.new_width, 1);
    EXPECT_LE(c.new_width, 100);
    EXPECT_GE(c.new_height, 1);
    EXPECT_LE(c.new_height, 50);
    EXPECT_EQ(c.result, c.new_width < 100 || c.new_height < 50 ? 1 : 0);
  }
  // Negative kept pixels count as none.
  Args a = kBandArgs;
  a.keep = -10;
  EXPECT_EQ(RunCrop(100, 50, src, a).new_width, 61);
}

TEST(ImfxCropMarg, EmptyAndRefusedSizes) {
  Pixels src(4, 0), dst(4, kUntouched);
  std::int32_t nw = -7, nh = -7;
  EXPECT_EQ(imfx_CropMarg(kGuard, 0, 5, src.data(), 0.003, 0.1, 10, 4, 0, 0.003, 0.035, 1600, 3,
                          &nw, &nh, dst.data()),
            0);
  EXPECT_EQ(nw, 0);
  EXPECT_EQ(nh, 5);
  nw = nh = -7;
  EXPECT_EQ(imfx_CropMarg(kGuard, 65536, 65536, src.data(), 0.003, 0.1, 10, 4, 0, 0.003, 0.035,
                          1600, 3, &nw, &nh, dst.data()),
            0);
  EXPECT_EQ(nw, -7);
  EXPECT_EQ(dst, Pixels(4, kUntouched));
}

}  // namespace
